// The browse page's lists: the pictures the page host's card delegates ask for as they are made
// (a 2,000-title grid makes only those near the screen), and the focus that "Load more" moves to
// the first card it adds.
#include "screens/browse/browse_screen.hpp"

#include "app/controller.hpp"
#include "artwork/artwork_loader.hpp"
#include "focus/focus_engine.hpp"
#include "kit/core/cards.hpp"
#include "screens/browse/core/page_layout.hpp"

#include <QQuickWindow>

#include <cmath>

namespace nortavine::desktop {

void BrowseScreen::bind_lists_signals() {
    if (!app_.root()) return;
    // The first row after the page's own handler has started the load.
    static const Controller::RootSignalBinding kListBindings[] = {
        {SIGNAL(reloadCurrentPage(int)), SLOT(on_load_more_focus(int))},
        {SIGNAL(pageRegionsChanged()), SLOT(on_page_regions_changed())},
    };
    app_.connect_root_signals(this, kListBindings);
    on_page_regions_changed();
}

void BrowseScreen::on_load_more_focus(int region) { focus_first_new_card(region); }

void BrowseScreen::on_item_wanted(int region, int item) { picture_wanted(region, item); }

// The root's `pageRegions` holds a new model: its cards' requests are heard from now on.
void BrowseScreen::on_page_regions_changed() {
    hear_wanted_pictures(qobject_cast<PageRegionModel*>(app_.root_value("pageRegions").value<QObject*>()));
}

// Called with a fresh model before the root shows it: the window may make card delegates (which
// ask for their pictures) while the model is being set, before any handler of the change runs.
void BrowseScreen::hear_wanted_pictures(PageRegionModel* shown) {
    if (shown == wanted_from_) return;
    if (wanted_from_) disconnect(wanted_from_, &PageRegionModel::itemWanted, this, &BrowseScreen::on_item_wanted);
    wanted_from_ = shown;
    if (shown) connect(shown, &PageRegionModel::itemWanted, this, &BrowseScreen::on_item_wanted);
}

// The pixels a grid card's picture is shown at: a grid's cards are posters at the window's card
// scale, their artwork asked for at its whole pixels (CardArtwork) on the window's screen. Empty
// when the window or its look is not there.
QSize BrowseScreen::grid_poster_pixels() const {
    const QObject* theme = app_.global("Theme");
    QQuickWindow* window = app_.root();
    if (!theme || !window) return {};
    const cards::CardSize size = cards::card_size(theme->property("cardScale").toDouble(), cards::CardShape::Poster);
    const double ratio = window->effectiveDevicePixelRatio();
    return {static_cast<int>(std::ceil(std::ceil(size.art_width) * ratio)),
            static_cast<int>(std::ceil(std::ceil(size.art_height) * ratio))};
}

void BrowseScreen::picture_wanted(int region, int item) {
    if (!app_.artwork() || !page_.regions || region < 0 || item < 0) return;
    const TitleCardModel* cards = page_.regions->cards(static_cast<std::size_t>(region));
    if (!cards || static_cast<std::size_t>(item) >= cards->rows().size()) return;
    const TitleCardData& card = cards->rows()[static_cast<std::size_t>(item)];
    if (card.has_image || card.image_source.empty()) return;
    // A grid card asks for its poster at one size, its resting one (it has no featured form):
    // decoded straight at that size, a poster costs a fraction of a whole decode and needs no
    // second scaling when the card asks, a cost a long grid scrolled pays for every card it passes.
    if (page_.regions->kind(static_cast<std::size_t>(region)) == "grid")
        app_.artwork()->note_shown(card.image_source, ArtworkSize::Portrait, grid_poster_pixels());
    const std::uint64_t generation = page_.generation;
    app_.artwork()->request_artwork(
        card.image_source, ArtworkSize::Portrait, generation,
        [this, region, item, source = card.image_source](const ArtworkPicture& picture) {
            if (picture.generation != page_.generation || !page_.regions) return;
            const QString url = picture.url.toString();
            // The card where it was asked for, else wherever the page shows that picture now.
            const TitleCardModel* now = page_.regions->cards(static_cast<std::size_t>(region));
            if (now && static_cast<std::size_t>(item) < now->rows().size() &&
                now->rows()[static_cast<std::size_t>(item)].image_source == source)
                page_.regions->set_picture(static_cast<std::size_t>(region), static_cast<std::size_t>(item), url);
            else
                page_.regions->set_pictures_for_source(source, url);
        },
        ArtworkPriority::Visible);
}

void BrowseScreen::focus_first_new_card(int region) {
    if (!app_.ui_ready() || !page_.regions || region < 0) return;
    if (!app_.route().page_index()) return;
    const PageRegionData shown = page_.regions->record(static_cast<std::size_t>(region));
    if (shown.kind != "grid" || !shown.has_more) return;
    const TitleCardModel* cards = page_.regions->cards(static_cast<std::size_t>(region));
    const std::size_t before = cards ? cards->rows().size() : 0;
    const int columns = std::max(app_.root_value("gridColumns").toInt(), 1);
    app_.focus().set_focus(QStringLiteral("content"), focus_after_load_more(region, before, columns));
}

} // namespace nortavine::desktop
