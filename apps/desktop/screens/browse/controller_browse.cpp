// The controller's part in the browse page's lists: the pictures the page host's card delegates
// ask for as they are made (a 2,000-title grid makes only those near the screen), and the focus
// that "Load more" moves to the first card it adds.
#include "app/controller.hpp"
#include "artwork/artwork_loader.hpp"
#include "screens/browse/core/page_layout.hpp"

#include <QQuickWindow>

namespace nortavine::desktop {

void Controller::bind_browse_signals() {
    if (!root_) return;
    // After the page's own handler has started the load.
    connect(root_, SIGNAL(reloadCurrentPage(int)), this, SLOT(on_load_more_focus(int)));
    connect(root_, SIGNAL(pageRegionsChanged()), this, SLOT(on_page_regions_changed()));
    on_page_regions_changed();
}

void Controller::on_load_more_focus(int region) { focus_first_new_card(region); }

void Controller::on_item_wanted(int region, int item) { picture_wanted(region, item); }

// The root's `pageRegions` holds a new model: its cards' requests are heard from now on.
void Controller::on_page_regions_changed() {
    hear_wanted_pictures(qobject_cast<PageRegionModel*>(root_value("pageRegions").value<QObject*>()));
}

// Called with a fresh model before the root shows it: the window may make card delegates (which
// ask for their pictures) while the model is being set, before any handler of the change runs.
void Controller::hear_wanted_pictures(PageRegionModel* shown) {
    if (shown == wanted_from_) return;
    if (wanted_from_) disconnect(wanted_from_, &PageRegionModel::itemWanted, this, &Controller::on_item_wanted);
    wanted_from_ = shown;
    if (shown) connect(shown, &PageRegionModel::itemWanted, this, &Controller::on_item_wanted);
}

void Controller::picture_wanted(int region, int item) {
    if (!artwork_ || !state_.page_regions || region < 0 || item < 0) return;
    const TitleCardModel* cards = state_.page_regions->cards(static_cast<std::size_t>(region));
    if (!cards || static_cast<std::size_t>(item) >= cards->rows().size()) return;
    const TitleCardData& card = cards->rows()[static_cast<std::size_t>(item)];
    if (card.has_image || card.image_source.empty()) return;
    const std::uint64_t generation = state_.page_regions_generation;
    artwork_->request_artwork(
        card.image_source, ArtworkSize::Portrait, generation,
        [this, region, item, source = card.image_source](const ArtworkPicture& picture) {
            if (picture.generation != state_.page_regions_generation || !state_.page_regions) return;
            const QString url = picture.url.toString();
            // The card where it was asked for, else wherever the page shows that picture now.
            const TitleCardModel* now = state_.page_regions->cards(static_cast<std::size_t>(region));
            if (now && static_cast<std::size_t>(item) < now->rows().size() &&
                now->rows()[static_cast<std::size_t>(item)].image_source == source)
                state_.page_regions->set_picture(static_cast<std::size_t>(region), static_cast<std::size_t>(item), url);
            else
                state_.page_regions->set_pictures_for_source(source, url);
        },
        ArtworkPriority::Visible);
}

void Controller::focus_first_new_card(int region) {
    if (!ui_ready() || !state_.page_regions || region < 0) return;
    if (!route().page_index()) return;
    const PageRegionData shown = state_.page_regions->record(static_cast<std::size_t>(region));
    if (shown.kind != "grid" || !shown.has_more) return;
    const TitleCardModel* cards = state_.page_regions->cards(static_cast<std::size_t>(region));
    const std::size_t before = cards ? cards->rows().size() : 0;
    const int columns = std::max(root_value("gridColumns").toInt(), 1);
    set_focus(QStringLiteral("content"), focus_after_load_more(region, before, columns));
}

} // namespace nortavine::desktop
