// The controller's pages: loading a page in the background and applying the answer only while it
// is still wanted, the page's remembered state (query, filters, "more"), page actions from
// cards, row menus and filter values, and card activation.
#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "artwork/artwork_loader.hpp"
#include "content/core/convert.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/log/log.hpp"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

constexpr const char* kSignInToSee = "Sign in to see this page.";
constexpr const char* kNoGameLauncher = "This game can't be played: no installed module supports it.";
// What a page shows before any scrolling, as far as pictures go: the first regions' first cards
// (a row at full HD shows 13 posters).
constexpr std::size_t kPicturesOnScreenRegions = 4;
constexpr std::size_t kPicturesOnScreenCards = 14;

bool on_first_screen(const ArtworkRequest& request) {
    return request.region < kPicturesOnScreenRegions && (!request.card || *request.card < kPicturesOnScreenCards);
}


std::shared_ptr<PageService> page_service(const ModuleHost& host, std::size_t index) {
    auto key = parse_capability_key(page_info(index).service);
    if (!key) return nullptr;
    auto found = require_service<PageService>(*host.capabilities(), *key);
    return found ? std::move(*found) : nullptr;
}

// The background halves: each owns the service handle and its arguments for its whole run.
Task<ServiceOutcome<PageContent>> fetch_page(std::shared_ptr<PageService> service, PageRequest request) {
    co_return co_await service->page_content(std::move(request));
}

Task<ServiceResult<void>> send_page_action(std::shared_ptr<PageService> service, PageRequest request,
                                           std::string action_id) {
    co_return co_await service->page_action(std::move(request), std::move(action_id));
}

} // namespace

PageState& Controller::page_state(std::string_view page_id) {
    auto found = state_.page_states.find(page_id);
    if (found == state_.page_states.end()) found = state_.page_states.emplace(std::string(page_id), PageState{}).first;
    return found->second;
}

// ---------------------------------------------------------------- loading

void Controller::load_page(std::size_t index) {
    std::shared_ptr<PageService> service = page_service(*host_, index);
    if (!service) {
        show_page(index); // shows why the page is not available
        return;
    }
    const IdentityState identity = host_->current_session();
    const std::uint64_t generation = ++state_.page_generation;
    // The older load's reads stop; what it wrote stays written.
    state_.page_reads.cancel();
    state_.page_reads = CancelSource();
    const auto known = state_.page_states.find(page_info(index).id);
    PageRequest request = page_request(identity, known == state_.page_states.end() ? nullptr : &known->second);
    set_root("pageLoading", true);
    set_root("pageMessage", QString());

    QPointer<Controller> self(this);
    run_ui_task_outcome<ServiceOutcome<PageContent>>(
        fetch_page(std::move(service), std::move(request)), state_.page_reads,
        [self, generation, index](TaskOutcome<ServiceOutcome<PageContent>> outcome) {
            if (self) self->apply_page_answer(generation, index, std::move(outcome));
        });
}

void Controller::apply_page_answer(std::uint64_t generation, std::size_t index,
                                   TaskOutcome<ServiceOutcome<PageContent>> outcome) {
    // The posted step: on the UI thread with the window, for the newest load of the page shown.
    if (!ui_ready()) return;
    if (generation != state_.page_generation || route().page_index() != index) return;
    set_root("pageLoading", false);
    if (!outcome) {
        // Not an endless spinner: the error page with its Retry.
        const QString text = utf8_text(kTaskFailedText) + QString::fromStdString(outcome.error().text);
        set_root("pageMessage", text);
        show_notice(text);
        return;
    }
    const ServiceOutcome<PageContent>& answer = *outcome;
    if (answer.is_ready()) {
        apply_page_content(answer.value());
    } else if (answer.is_empty()) {
        // The built-in page: titled with the page's name, one notice.
        apply_page_content(empty_page_content(page_title(index)));
    } else if (answer.is_signed_out()) {
        set_root("pageMessage", QString::fromUtf8(kSignInToSee));
    } else if (answer.is_missing()) {
        const UnavailableReason reason = host_->capability_status(answer.missing().key);
        set_root("pageMessage", QString::fromStdString(unavailable_text(page_title(index), module_status(reason))));
    } else {
        set_root("pageMessage", QString::fromStdString(answer.error().message));
    }
}

void Controller::apply_page_content(const PageContent& content) {
    if (!ui_ready()) return;
    emit pageContentArrived();
    // Hero work of the page shown before ends; the new page shows its own heroes.
    hero_page_applied();
    // The one conversion: the region records and every table the later operations read.
    ConvertedPage page = convert_page_content(content);
    std::vector<PageRegionData> regions = std::exchange(page.regions, {});
    state_.first_region_kind = regions.empty() ? std::string() : regions.front().kind;
    state_.filter_options = filter_options_of(content);
    state_.cards = std::move(page);
    state_.page_regions_generation = state_.page_generation;
    // The first screen's pictures already held are in its cards as they are made (they are asked
    // for below all the same); the others come as their cards are made and ask.
    if (artwork_) {
        const std::uint64_t generation = state_.page_regions_generation;
        std::vector<ArtworkRequest> first_screen;
        std::ranges::copy_if(state_.cards.artwork, std::back_inserter(first_screen), on_first_screen);
        fill_held_pictures(regions, first_screen,
                           [this, generation](const std::string& address, bool wide) -> std::optional<std::string> {
                               auto picture = artwork_->held_artwork(
                                   address, wide ? ArtworkSize::Wide : ArtworkSize::Portrait, generation);
                               if (!picture) return std::nullopt;
                               return picture->url.toString().toStdString();
                           });
    }
    publish_page_regions(std::move(regions));
    set_root("pageTitle", QString::fromStdString(state_.cards.title));
    set_root("pageSubtitle", QString::fromStdString(state_.cards.subtitle));
    request_page_artwork();
    // Back onto a calendar: its day is chosen first, so the focus is placed on that day's panel.
    restore_calendar_day();
    // Last, the focus: kept where it was on a reload, the page's first place otherwise.
    focus_in_region("content");
}

// The regions reach `pageRegions`. The page shown loaded again (a reload, a filter, a query,
// "Load more", an action's reload) updates the model it already shows: a region that keeps its
// kind and id keeps its row, its inner models and the pictures already shown, so focus and
// scroll stay where they were. A page shown anew gets a fresh model; the old one goes once the
// root window has let go of it.
void Controller::publish_page_regions(std::vector<PageRegionData> regions) {
    if (state_.page_regions_shown && state_.page_regions) {
        state_.page_regions->apply(std::move(regions));
        return;
    }
    auto* fresh = new PageRegionModel(this);
    QQmlEngine::setObjectOwnership(fresh, QQmlEngine::CppOwnership);
    fresh->apply(std::move(regions));
    QPointer<PageRegionModel> old = std::exchange(state_.page_regions, fresh);
    state_.page_regions_shown = true;
    hear_wanted_pictures(fresh);
    set_root("pageRegions", QVariant::fromValue<QObject*>(fresh));
    if (old) retire_once_drawn(old);
}

// The old page's model goes once the window has drawn the new page (two frames on, as the frame
// under way when the page came may be the old one), or after a second in a window that draws
// nothing: taking a large page apart before that frame would hold it up.
void Controller::retire_once_drawn(QObject* old) {
    QTimer::singleShot(std::chrono::seconds(1), old, &QObject::deleteLater);
    if (!root_) return;
    auto frames = std::make_shared<int>(0);
    connect(root_, &QQuickWindow::frameSwapped, old, [old, frames] {
        if (++*frames == 2) old->deleteLater();
    }, Qt::QueuedConnection);
}

// The page's pictures, in region and card order: the first regions' first cards (what a page
// shows before any scrolling) and every picture outside a card list as visible ones. The other
// cards of rows and grids are asked for by their delegates as the lists make them
// (`picture_wanted`), so a 2,000-title grid loads what is near the screen, not all of it; on a
// page loaded again in place, also the cards whose delegates were made before. Each
// lands in its one row through `PageRegionModel::set_picture` while the page applied is still
// the one it was asked for; a picture already cached lands before this returns.
void Controller::request_page_artwork() {
    if (!artwork_ || !state_.page_regions) return;
    const std::uint64_t generation = state_.page_regions_generation;
    for (const ArtworkRequest& request : state_.cards.artwork) {
        const bool on_screen = on_first_screen(request);
        const TitleCardModel* list = request.card ? state_.page_regions->cards(request.region) : nullptr;
        // A card whose delegate was made before (a page loaded again in place keeps its lists)
        // is asked for again: its delegate stays and will not ask.
        const bool made = list && std::ranges::binary_search(list->wanted_rows(), static_cast<int>(*request.card));
        if (list && !on_screen && !made) continue;
        artwork_->request_artwork(
            request.address, request.wide ? ArtworkSize::Wide : ArtworkSize::Portrait, generation,
            [this, region = request.region, card = request.card, by_source = request.by_source,
             source = request.address](const ArtworkPicture& picture) {
                if (picture.generation != state_.page_regions_generation || !state_.page_regions) return;
                if (by_source) state_.page_regions->set_pictures_for_source(source, picture.url.toString());
                else state_.page_regions->set_picture(region, card, picture.url.toString());
            },
            on_screen ? ArtworkPriority::Visible : ArtworkPriority::Soon);
    }
}

// The search field of the shown search region takes the typed text at once.
void Controller::write_search_text(const QString& text) {
    if (!state_.page_regions) return;
    const std::string typed = text.toStdString();
    state_.page_regions->update_values(0, [&typed](PageRegionData& region) { region.query = typed; });
}

// The hook where a title that plays at once (a channel, a trailer) starts playing.
void Controller::play_title_now(const MediaRef& title) { kLog.debug("play at once: {}", title.title); }

void Controller::reload_page() {
    if (!ui_ready()) return;
    if (route().kind == Route::Kind::Player) return;
    if (root_value("sourcePickerOpen").toBool() || root_value("titleMenuOpen").toBool()) return;
    const std::optional<std::size_t> index = route().page_index();
    if (!index) return;
    state_.page_refresh_pending = true;
    load_page(*index);
}

void Controller::load_more() {
    const std::optional<std::size_t> index = route().page_index();
    if (!index) return;
    desktop::load_more(page_state(page_info(*index).id));
    state_.page_refresh_pending = true;
    load_page(*index);
}

// ---------------------------------------------------------------- queries

void Controller::submit_page_query(const QString& text) {
    const std::optional<std::size_t> index = route().page_index();
    if (index) {
        submit_query(page_state(page_info(*index).id), text.toStdString());
        state_.page_refresh_pending = true;
        load_page(*index);
    }
    if (route() == Route::page(1)) remember_search();
}

void Controller::type_search_key(const QString& key) {
    const PageState& search = page_state("search");
    const std::string typed = desktop::type_search_key(search.query.value_or(std::string()), key.toStdString());
    apply_search_query(QString::fromStdString(typed));
}

void Controller::apply_search_query(const QString& text) {
    if (!(route() == Route::page(1))) return; // typed elsewhere: dropped
    type_query(page_state("search"), text.toStdString());
    if (state_.page_regions_shown && state_.first_region_kind == "search") write_search_text(text);
    QPointer<Controller> self(this);
    state_.search_timer.start(this, kSearchTypingDelay, [self] {
        // Only the search page reloads, and only while it is still shown.
        if (!self || !(self->route() == Route::page(1))) return;
        self->state_.page_refresh_pending = true;
        self->load_page(1);
    });
}

void Controller::remember_search() {
    auto found = require_service(*host_->capabilities(), capability_search_page());
    if (!found) return;
    const auto search = state_.page_states.find(std::string_view("search"));
    if (search == state_.page_states.end() || !search->second.query) return;
    PageRequest request = page_request(host_->current_session(), &search->second);
    std::shared_ptr<PageService> service = std::move(*found);
    run_ui_task<ServiceResult<void>>(send_page_action(std::move(service), std::move(request), "remember"),
                                     [](ServiceResult<void> done) {
                                         if (!done) kLog.warning("search not remembered: {}", done.error().message);
                                     });
}

// ---------------------------------------------------------------- filters and actions

void Controller::set_page_filter(const QString& key, const QString& value) {
    const std::optional<std::size_t> index = route().page_index();
    const std::string key_text = key.toStdString();
    const std::string value_text = value.toStdString();
    const FilterChoice choice = classify_page_filter(key_text, value_text, state_.filter_options);
    if (!index) return;
    if (choice.kind == FilterChoice::Kind::RunAction) {
        run_page_action(*index, choice.action_id);
        return;
    }
    apply_page_filter(page_state(page_info(*index).id), key_text, value_text);
    state_.page_refresh_pending = true;
    load_page(*index);
}

void Controller::run_page_action(std::size_t index, std::string action_id) {
    std::shared_ptr<PageService> service = page_service(*host_, index);
    if (!service) return; // dropped without a word
    const auto known = state_.page_states.find(page_info(index).id);
    PageRequest request =
        page_request(host_->current_session(), known == state_.page_states.end() ? nullptr : &known->second);
    QPointer<Controller> self(this);
    // A write: it runs to its end whatever page loads start meanwhile.
    run_ui_task<ServiceResult<void>>(send_page_action(std::move(service), std::move(request), std::move(action_id)),
                                     [self, index](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->show_notice(QString::fromStdString(done.error().message));
                                             return;
                                         }
                                         // The page the user went to meanwhile keeps its own load.
                                         if (self->route().page_index() != index) return;
                                         self->state_.page_refresh_pending = true;
                                         self->load_page(index);
                                     });
}

void Controller::run_card_action(int row, int column) {
    const std::optional<std::size_t> index = route().page_index();
    if (!index) return;
    if (auto action = card_action_at(state_.cards, row, column)) run_page_action(*index, std::move(*action));
}

void Controller::run_row_action(int row, const QString& action) {
    const std::optional<std::size_t> index = route().page_index();
    if (!index) return;
    std::optional<std::string> action_id = row_action_id(state_.cards, row, action.toStdString());
    if (!action_id) return;
    std::shared_ptr<PageService> service = page_service(*host_, *index);
    if (!service) return;
    const auto known = state_.page_states.find(page_info(*index).id);
    PageRequest request =
        page_request(host_->current_session(), known == state_.page_states.end() ? nullptr : &known->second);
    QPointer<Controller> self(this);
    const std::size_t page = *index;
    run_ui_task<ServiceResult<void>>(send_page_action(std::move(service), std::move(request), std::move(*action_id)),
                                     [self, page](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->show_notice(QString::fromStdString(done.error().message));
                                             return;
                                         }
                                         if (self->route().page_index() == page) self->load_page(page);
                                     });
}

// ---------------------------------------------------------------- cards

void Controller::activate_card(int row, int column) {
    CardActivation decision = desktop::activate_card(state_.cards, route(), row, column);
    using Kind = CardActivation::Kind;
    switch (decision.kind) {
    case Kind::Nothing: return;
    case Kind::SelectHere: {
        const std::optional<std::size_t> index = route().page_index();
        if (!index || !decision.selection) return;
        // The filter joins the page shown; how far it was scrolled ("more") stays.
        page_state(page_info(*index).id).selections[decision.selection->first] = decision.selection->second;
        state_.page_refresh_pending = true;
        load_page(*index);
        return;
    }
    case Kind::OpenPage:
        if (decision.selection) page_state(decision.page_id).selections[decision.selection->first] = decision.selection->second;
        else state_.page_states.erase(decision.page_id); // a plain link opens the page fresh
        open_page(QString::fromStdString(decision.page_id));
        return;
    case Kind::LaunchGame:
    case Kind::PlayNow:
    case Kind::OpenDetails: break;
    }
    if (!decision.title) return;
    if (decision.remember_search) remember_search();
    switch (decision.kind) {
    case Kind::LaunchGame:
        // No module of this build starts games.
        show_notice(QString::fromUtf8(kNoGameLauncher));
        return;
    case Kind::PlayNow: play_title_now(*decision.title); return;
    default: push_route(Route::details(std::move(*decision.title)), true); return;
    }
}

} // namespace nortavine::desktop
