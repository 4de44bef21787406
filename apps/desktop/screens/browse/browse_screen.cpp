// The browse screen's pages: a page shown when its route is, loaded in the background and
// applied only while it is still wanted; the page's remembered state (query, filters, "more");
// page actions from cards, row menus and filter values; card activation.
#include "screens/browse/browse_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "app/queued_call.hpp"
#include "app/thread_marks.hpp"
#include "artwork/artwork_loader.hpp"
#include "content/core/convert.hpp"
#include "focus/core/focus_back.hpp"
#include "focus/core/focus_shapes.hpp"
#include "focus/focus_engine.hpp"
#include "kit/core/failure_texts.hpp"
#include "screens/browse/core/card_activation.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/log/log.hpp"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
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

std::optional<GuideRegion> first_guide_region(const PageContent& content) {
    for (const PageRegion& region : content.regions)
        if (const auto* guide = std::get_if<GuideRegion>(&region)) return *guide;
    return std::nullopt;
}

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

BrowseScreen::BrowseScreen(Controller& app) : Screen(app), page_(app.shown_page()) {
    ScreenAsks& asks = app.serve();
    asks.run_page_action = [this](std::size_t page, std::string action_id) { run_page_action(page, std::move(action_id)); };
    asks.reload_page_keeping_focus = [this] { reload_page_keeping_focus(); };
    asks.retry_page_in_place = [this] { return retry_page_in_place(); };
    asks.type_search_key = [this](const std::string& key) { type_search_key(QString::fromStdString(key)); };
}

void BrowseScreen::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(reloadCurrentPage(int)), SLOT(on_reload_current_page(int))},
        {SIGNAL(activateCard(int, int)), SLOT(on_activate_card(int, int))},
        {SIGNAL(refreshPageAt(int, int)), SLOT(on_refresh_page_at(int, int))},
        {SIGNAL(choosePageOption(QString, QString)), SLOT(on_choose_page_option(QString, QString))},
        {SIGNAL(loadHome(int, QString)), SLOT(on_load_home(int, QString))},
        {SIGNAL(applySearchQuery(QString)), SLOT(on_apply_search_query(QString))},
        {SIGNAL(openSearchPage(QString)), SLOT(on_open_search_page(QString))},
        {SIGNAL(pageForRoute(QString)), SLOT(on_page_for_route(QString))},
        {SIGNAL(pageForRoute2(QString)), SLOT(on_page_for_route(QString))},
        {SIGNAL(openMenuEntry(int)), SLOT(on_open_menu_entry(int))},
        {SIGNAL(openNoticeTarget(int)), SLOT(on_open_notice_target(int))},
    };
    app_.connect_root_signals(this, kBindings);
    bind_hero_signals();
    bind_lists_signals();
}

// A notice that leads somewhere: Settings on the section (and the card) it names, or the page it
// names.
void BrowseScreen::on_open_notice_target(int region) {
    if (!page_.regions || region < 0 || region >= page_.regions->rowCount()) return;
    const PageRegionData notice = page_.regions->record(static_cast<std::size_t>(region));
    if (notice.kind != "notice") return;
    const std::optional<PageLink> link = page_link_from_target(notice.target);
    if (!link) return;
    if (const std::optional<SettingsPlace> place = settings_place_of(*link)) {
        if (app_.serve().open_settings) app_.serve().open_settings(*place);
        return;
    }
    app_.open_page(QString::fromStdString(link->page_id));
}

// A query typed and filters chosen belong to the account and profile that chose them: another
// identity starts its pages afresh, so one profile's search never shows in the next one's field.
void BrowseScreen::identity_changed() {
    state_.search_timer.stop();
    state_.page_states.clear();
    state_.search_field.reset();
    state_.followed.clear();
    state_.back_card.reset();
}

// ---------------------------------------------------------------- what the whole window does

void BrowseScreen::route_leaving(bool record) {
    // A route opened anew: the card a Back was to find again belongs to the page left.
    if (record) state_.back_card.reset();
    // Any change of route ends the typing delay: its reload belongs to the search page alone.
    state_.search_timer.stop();
    state_.progress_timer.stop();
    // And all hero work: a card focused just before must not load into the next page.
    clear_hero_preview();
}

void BrowseScreen::route_shown(const Route& route) {
    if (auto index = route.page_index()) show_page(*index);
}

void BrowseScreen::going_back(const BackPlan& plan) {
    // Any change of route ends the search typing delay.
    state_.search_timer.stop();
    if (plan.clear_hero_preview) clear_hero_preview();
    // The page Back shows again looks for the card its focus was on.
    state_.back_card = plan.restore ? plan.restore->card : std::nullopt;
}

void BrowseScreen::remember(FocusSnapshot& snapshot) const {
    if (!app_.route().page_index() || !page_.shown || snapshot.zone != "content") return;
    snapshot.card = focused_card(state_.followed, {snapshot.region, snapshot.row, snapshot.column},
                                 focus_columns(app_.root_value("gridColumns").toInt()));
}

void BrowseScreen::menu_opening() {
    if (state_.hero_preview) clear_hero_preview();
}

// A trailer playing behind the hero stops first: its Stop must not reach the title.
void BrowseScreen::playback_starting() { stop_hero_trailer(); }

void BrowseScreen::progress_recorded(const MediaId&) {
    if (!app_.route().page_index() || !page_.shown) return;
    // The writes of one ending (its last position, then its end) are read once.
    QPointer<BrowseScreen> self(this);
    state_.progress_timer.start(this, kPageProgressReadDelay, [self] {
        if (self) self->reload_page_keeping_focus();
    });
}

// ---------------------------------------------------------------- showing a page

void BrowseScreen::show_page(std::size_t index) {
    if (!app_.ui_ready()) return;
    ModuleHost& host = app_.host();
    const PageInfo& page = page_info(index);
    std::optional<std::string> text;
    const SurfaceStatus surface = host.surface_status(page.id);
    if (!surface.ready) {
        text = unavailable_text(page.display_name, module_status(surface.reason), surface.failure);
    } else if (auto key = parse_capability_key(page.service); !key || !host.capabilities()->get(*key)) {
        const UnavailableReason reason = key ? host.capability_status(*key) : UnavailableReason::NotInstalled;
        text = unavailable_text(page.display_name, module_status(reason));
    }
    if (!text) {
        app_.set_root("pageIsHome", index == 0);
        app_.set_root("pageTitle", utf8_text(page.display_name));
        app_.set_root("pageSubtitle", QString());
        app_.set_root("view", QStringLiteral("page"));
        // The page is shown anew: its regions and the links and card lists that point into them go.
        app_.set_root("pageRegions", QVariantList());
        page_.shown = false;
        state_.followed.clear();
        page_.first_region_kind.clear();
        page_.cards.card_links.clear();
        page_.cards.row_cards.clear();
        load_page(index);
        return;
    }
    const QString name = utf8_text(page.display_name);
    app_.set_root("unavailableTitle", name + QStringLiteral(" isn't available"));
    app_.set_root("unavailableMessage", QString::fromStdString(*text));
    app_.set_root("unavailableHint", QStringLiteral("Other sections still work."));
    app_.set_root("view", QStringLiteral("unavailable"));
}

PageState& BrowseScreen::page_state(std::string_view page_id) {
    auto found = state_.page_states.find(page_id);
    if (found == state_.page_states.end()) found = state_.page_states.emplace(std::string(page_id), PageState{}).first;
    return found->second;
}

// ---------------------------------------------------------------- loading

void BrowseScreen::load_page(std::size_t index) {
    std::shared_ptr<PageService> service = page_service(app_.host(), index);
    if (!service) {
        show_page(index); // shows why the page is not available
        return;
    }
    const IdentityState identity = app_.host().current_session();
    // The older load's reads stop; what it wrote stays written.
    const std::uint64_t generation = app_.start_view_load();
    const auto known = state_.page_states.find(page_info(index).id);
    PageRequest request = page_request(identity, known == state_.page_states.end() ? nullptr : &known->second);
    app_.set_root("pageLoading", true);
    app_.set_root("pageMessage", QString());

    QPointer<BrowseScreen> self(this);
    app_.run_ui_task_outcome<ServiceOutcome<PageContent>>(
        fetch_page(std::move(service), std::move(request)), app_.view_reads(),
        [self, generation, index](TaskOutcome<ServiceOutcome<PageContent>> outcome) {
            if (self) self->apply_page_answer(generation, index, std::move(outcome));
        });
}

void BrowseScreen::apply_page_answer(std::uint64_t generation, std::size_t index,
                                   TaskOutcome<ServiceOutcome<PageContent>> outcome) {
    // The posted step: on the UI thread with the window, for the newest load of the page shown.
    if (!app_.ui_ready()) return;
    if (generation != app_.view_generation() || app_.route().page_index() != index) return;
    app_.set_root("pageLoading", false);
    if (!outcome) {
        // Not an endless spinner: the error page with its Retry.
        const QString text = utf8_text(kTaskFailedText) + QString::fromStdString(outcome.error().text);
        app_.set_root("pageMessage", text);
        app_.show_notice(text);
        return;
    }
    const ServiceOutcome<PageContent>& answer = *outcome;
    if (answer.is_ready()) {
        apply_page_content(answer.value());
    } else if (answer.is_empty()) {
        // The built-in page: titled with the page's name, one notice.
        apply_page_content(empty_page_content(page_title(index)));
    } else if (answer.is_signed_out()) {
        app_.set_root("pageMessage", QString::fromUtf8(kSignInToSee));
    } else if (answer.is_missing()) {
        const UnavailableReason reason = app_.host().capability_status(answer.missing().key);
        app_.set_root("pageMessage", QString::fromStdString(unavailable_text(page_title(index), module_status(reason))));
    } else {
        app_.set_root("pageMessage", QString::fromStdString(shown_failure_text(kLog, "the page could not be loaded",
                                                                                 answer.error(), FailureSource::Service)));
    }
}

void BrowseScreen::apply_page_content(const PageContent& content) {
    if (!app_.ui_ready()) return;
    app_.content_arrived();
    // Hero work of the page shown before ends; the new page shows its own heroes.
    hero_page_applied();
    // The one conversion: the region records and every table the later operations read.
    ConvertedPage page = convert_page_content(content);
    std::vector<PageRegionData> regions = std::exchange(page.regions, {});
    // The search page's answer may be for a query typed before: its field keeps what the user
    // has now (nothing typed since is erased, the cursor stays).
    if (app_.route() == Route::page(1) && state_.search_field && !regions.empty() && regions.front().kind == "search")
        regions.front().query = *state_.search_field;
    page_.first_region_kind = regions.empty() ? std::string() : regions.front().kind;
    state_.filter_options = filter_options_of(content);
    page_.cards = std::move(page);
    // A reload or Back: the focus follows the title it was on.
    std::vector<FollowedRegion> followed = followed_regions(regions, page_.cards.row_items);
    const std::optional<FocusPosition> focus_to = followed_focus(followed);
    state_.followed = std::move(followed);
    state_.back_card.reset();
    page_.generation = app_.view_generation();
    page_.guide = first_guide_region(content);
    // The first screen's pictures already held are in its cards as they are made (they are asked
    // for below all the same); the others come as their cards are made and ask.
    if (app_.artwork()) {
        const std::uint64_t generation = page_.generation;
        std::vector<ArtworkRequest> first_screen;
        std::ranges::copy_if(page_.cards.artwork, std::back_inserter(first_screen), on_first_screen);
        fill_held_pictures(regions, first_screen,
                           [this, generation](const std::string& address, bool wide) -> std::optional<std::string> {
                               auto picture = app_.artwork()->held_artwork(
                                   address, wide ? ArtworkSize::Wide : ArtworkSize::Portrait, generation);
                               if (!picture) return std::nullopt;
                               return picture->url.toString().toStdString();
                           });
    }
    publish_page_regions(std::move(regions));
    hold_decodes_until_drawn();
    app_.set_root("pageTitle", QString::fromStdString(page_.cards.title));
    app_.set_root("pageSubtitle", QString::fromStdString(page_.cards.subtitle));
    request_page_artwork();
    // The other screens see the page first (Back onto a calendar chooses its day), so that the
    // focus is placed on what they show.
    app_.tell([](Screen& screen) { screen.page_applied(); });
    // Last, the focus: kept where it was on a reload (on the card of the same title), the page's
    // first place otherwise.
    if (focus_to) app_.focus().set_focus(QStringLiteral("content"), *focus_to);
    app_.focus().focus_in_region("content");
}

std::optional<FocusPosition> BrowseScreen::followed_focus(const std::vector<FollowedRegion>& now) const {
    FocusEngine& focus = app_.focus();
    QObject* state = app_.global("FocusState");
    if (!state || !focus.page_refresh_pending() || !state->property("keyboardActive").toBool() ||
        state->property("zone").toString() != QStringLiteral("content") || app_.root_value("overlayShown").toBool())
        return std::nullopt;
    // The guide's positions are its own areas, not regions.
    if (!now.empty() && now.front().kind == RegionKind::Guide) return std::nullopt;
    const std::size_t columns = focus_columns(app_.root_value("gridColumns").toInt());
    const FocusPosition at = focus.settled_position();
    std::optional<FocusedCard> card = state_.back_card;
    if (!card) card = focused_card(state_.followed, at, columns);
    if (!card) return std::nullopt;
    std::optional<FocusPosition> to = follow_focused_card(*card, now, columns);
    // The notice the focus was on went (the catalogues came after OK on it): the first card of
    // what stands in its place now.
    if (!to) to = focus_in_place_of_notice(*card, at, now);
    if (!to || *to == at) return std::nullopt;
    return to;
}

// The regions reach `pageRegions`. The page shown loaded again (a reload, a filter, a query,
// "Load more", an action's reload) updates the model it already shows: a region that keeps its
// kind and id keeps its row, its inner models and the pictures already shown, so focus and
// scroll stay where they were. A page shown anew gets a fresh model; the old one goes once the
// root window has let go of it.
void BrowseScreen::publish_page_regions(std::vector<PageRegionData> regions) {
    if (page_.shown && page_.regions) {
        page_.regions->apply(std::move(regions));
        return;
    }
    auto* fresh = new PageRegionModel(this);
    QQmlEngine::setObjectOwnership(fresh, QQmlEngine::CppOwnership);
    fresh->apply(std::move(regions));
    QPointer<PageRegionModel> old = std::exchange(page_.regions, fresh);
    page_.shown = true;
    hear_wanted_pictures(fresh);
    app_.set_root("pageRegions", QVariant::fromValue<QObject*>(fresh));
    if (old) retire_once_drawn(old);
}

// The old page's model goes once the window has drawn the new page (two frames on, as the frame
// under way when the page came may be the old one), or after a second in a window that draws
// nothing: taking a large page apart before that frame would hold it up.
void BrowseScreen::retire_once_drawn(QObject* old) {
    QTimer::singleShot(std::chrono::seconds(1), old, &QObject::deleteLater);
    if (!app_.root()) return;
    auto frames = std::make_shared<int>(0);
    connect(app_.root(), &QQuickWindow::frameSwapped, old, [old, frames] {
        if (++*frames == 2) old->deleteLater();
    }, Qt::QueuedConnection);
}

// The page's first frame makes its cards, lays out their texts and draws them, which takes the
// processors it has; pictures decoded meanwhile (bytes from a fast server or the network's
// cache come in before that frame is out) would hold it up, and none of them could be in it.
// Their bytes still come; their decoding waits for the swap of the first frame that took the
// scene over after now, or a quarter of a second in a window that draws nothing.
void BrowseScreen::hold_decodes_until_drawn() {
    ArtworkLoader* artwork = app_.artwork();
    QQuickWindow* window = app_.root();
    if (!artwork || !window) return;
    artwork->hold_decodes();
    // The hold's life: its connections go with it, and it goes once released.
    auto* hold = new QObject(this);
    auto released = std::make_shared<bool>(false);
    const auto release = [artwork, hold, released] {
        if (std::exchange(*released, true)) return;
        artwork->release_decodes();
        hold->deleteLater();
    };
    // The frames' steps come on the render thread (or the UI thread, as the render loop does it),
    // in order: a frame swapped is the page's when it synchronised after now. Those steps touch only
    // the two flags; the release is the UI thread's, on the same swap.
    struct Drawn {
        std::atomic<bool> synced{false};
        std::atomic<bool> swapped{false};
    };
    auto drawn = std::make_shared<Drawn>();
    connect(window, &QQuickWindow::beforeSynchronizing, hold,
            thread_marks::marked([drawn] { drawn->synced.store(true); }), Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, hold, thread_marks::marked([drawn] {
        if (drawn->synced.load()) drawn->swapped.store(true);
    }), Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, hold, [drawn, release] {
        if (drawn->swapped.load()) release();
    }, Qt::QueuedConnection);
    QTimer::singleShot(std::chrono::milliseconds(250), hold, release);
    window->update();
}

// The page's pictures, in region and card order: the first regions' first cards (what a page
// shows before any scrolling) and every picture outside a card list as visible ones. The other
// cards of rows and grids are asked for by their delegates as the lists make them
// (`picture_wanted`), so a 2,000-title grid loads what is near the screen, not all of it; on a
// page loaded again in place, also the cards whose delegates were made before. Each
// lands in its one row through `PageRegionModel::set_picture` while the page applied is still
// the one it was asked for; a picture already cached lands before this returns.
void BrowseScreen::request_page_artwork() {
    if (!app_.artwork() || !page_.regions) return;
    const std::uint64_t generation = page_.generation;
    for (const ArtworkRequest& request : page_.cards.artwork) {
        const bool on_screen = on_first_screen(request);
        const TitleCardModel* list = request.card ? page_.regions->cards(request.region) : nullptr;
        // A card whose delegate was made before (a page loaded again in place keeps its lists)
        // is asked for again: its delegate stays and will not ask.
        const bool made = list && std::ranges::binary_search(list->wanted_rows(), static_cast<int>(*request.card));
        if (list && !on_screen && !made) continue;
        app_.artwork()->request_artwork(
            request.address, request.wide ? ArtworkSize::Wide : ArtworkSize::Portrait, generation,
            [this, region = request.region, card = request.card, by_source = request.by_source,
             source = request.address](const ArtworkPicture& picture) {
                if (picture.generation != page_.generation || !page_.regions) return;
                if (by_source) page_.regions->set_pictures_for_source(source, picture.url.toString());
                else page_.regions->set_picture(region, card, picture.url.toString());
            },
            on_screen ? ArtworkPriority::Visible : ArtworkPriority::Soon);
    }
}

// The search field of the shown search region takes the typed text at once.
void BrowseScreen::write_search_text(const QString& text) {
    if (!page_.regions) return;
    const std::string typed = text.toStdString();
    page_.regions->update_values(0, [&typed](PageRegionData& region) { region.query = typed; });
    // The list under the keys may have changed (recent searches give way to suggestions): the
    // focus never stays on a row that went.
    app_.focus().keep_search_column_focus();
}

// A title that plays at once (a channel) plays in the player, through the live TV screen.
void BrowseScreen::play_title_now(const MediaRef& title) {
    kLog.debug("play at once: {}", title.title);
    if (const ScreenAsks& asks = app_.serve(); asks.play_live_channel) asks.play_live_channel(title, true);
}

void BrowseScreen::reload_page() {
    if (!app_.ui_ready()) return;
    if (app_.route().kind == Route::Kind::Player) return;
    if (app_.root_value("sourcePickerOpen").toBool() || app_.root_value("titleMenuOpen").toBool()) return;
    const std::optional<std::size_t> index = app_.route().page_index();
    if (!index) return;
    app_.focus().set_page_refresh_pending(true);
    load_page(*index);
}

void BrowseScreen::load_more() {
    const std::optional<std::size_t> index = app_.route().page_index();
    if (!index) return;
    desktop::load_more(page_state(page_info(*index).id));
    app_.focus().set_page_refresh_pending(true);
    load_page(*index);
}

// After a library or watched change made elsewhere: the page shown loads again, keeping the focus.
void BrowseScreen::reload_page_keeping_focus() {
    if (!app_.ui_ready()) return;
    const std::optional<std::size_t> index = app_.route().page_index();
    if (!index) return;
    app_.focus().set_page_refresh_pending(true);
    load_page(*index);
}

bool BrowseScreen::retry_page_in_place() {
    if (!app_.ui_ready() || !page_.shown || app_.root_value("view").toString() != QStringLiteral("page") ||
        !app_.root_value("pageMessage").toString().isEmpty())
        return false;
    if (!app_.route().page_index()) return false;
    reload_page_keeping_focus();
    return true;
}

// ---------------------------------------------------------------- queries

void BrowseScreen::submit_page_query(const QString& text) {
    const std::optional<std::size_t> index = app_.route().page_index();
    if (index) {
        PageState& state = page_state(page_info(*index).id);
        submit_query(state, text.toStdString());
        if (*index == 1) state_.search_field = state.query.value_or(std::string());
        app_.focus().set_page_refresh_pending(true);
        load_page(*index);
    }
    if (app_.route() == Route::page(1)) remember_search();
}

void BrowseScreen::type_search_key(const QString& key) {
    const PageState& search = page_state("search");
    const std::string typed = desktop::type_search_key(search.query.value_or(std::string()), key.toStdString());
    apply_search_query(QString::fromStdString(typed));
}

void BrowseScreen::apply_search_query(const QString& text) {
    if (!(app_.route() == Route::page(1))) return; // typed elsewhere: dropped
    type_query(page_state("search"), text.toStdString());
    state_.search_field = text.toStdString();
    if (page_.shown && page_.first_region_kind == "search") write_search_text(text);
    QPointer<BrowseScreen> self(this);
    state_.search_timer.start(this, kSearchTypingDelay, [self] {
        // Only the search page reloads, and only while it is still shown.
        if (!self || !(self->app_.route() == Route::page(1))) return;
        self->app_.focus().set_page_refresh_pending(true);
        self->load_page(1);
    });
}

void BrowseScreen::remember_search() {
    auto found = require_service(*app_.host().capabilities(), capability_search_page());
    if (!found) return;
    const auto search = state_.page_states.find(std::string_view("search"));
    if (search == state_.page_states.end() || !search->second.query) return;
    PageRequest request = page_request(app_.host().current_session(), &search->second);
    std::shared_ptr<PageService> service = std::move(*found);
    app_.run_ui_task<ServiceResult<void>>(send_page_action(std::move(service), std::move(request), "remember"),
                                     [](ServiceResult<void> done) {
                                         if (!done) kLog.warning("search not remembered: {}", done.error().message);
                                     });
}

// ---------------------------------------------------------------- filters and actions

void BrowseScreen::set_page_filter(const QString& key, const QString& value) {
    const std::optional<std::size_t> index = app_.route().page_index();
    const std::string key_text = key.toStdString();
    const std::string value_text = value.toStdString();
    const FilterChoice choice = classify_page_filter(key_text, value_text, state_.filter_options);
    if (!index) return;
    if (choice.kind == FilterChoice::Kind::RunAction) {
        run_page_action(*index, choice.action_id);
        return;
    }
    apply_page_filter(page_state(page_info(*index).id), key_text, value_text);
    app_.focus().set_page_refresh_pending(true);
    load_page(*index);
}

void BrowseScreen::run_page_action(std::size_t index, std::string action_id) {
    std::shared_ptr<PageService> service = page_service(app_.host(), index);
    if (!service) return; // dropped without a word
    const auto known = state_.page_states.find(page_info(index).id);
    PageRequest request =
        page_request(app_.host().current_session(), known == state_.page_states.end() ? nullptr : &known->second);
    QPointer<BrowseScreen> self(this);
    // A write: it runs to its end whatever page loads start meanwhile.
    app_.run_ui_task<ServiceResult<void>>(send_page_action(std::move(service), std::move(request), std::move(action_id)),
                                     [self, index](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->app_.show_notice(QString::fromStdString(shown_failure_text(
                                                 kLog, "a page action failed", done.error(), FailureSource::Service)));
                                             return;
                                         }
                                         // The page the user went to meanwhile keeps its own load.
                                         if (self->app_.route().page_index() != index) return;
                                         self->app_.focus().set_page_refresh_pending(true);
                                         self->load_page(index);
                                     });
}

void BrowseScreen::run_card_action(int row, int column) {
    const std::optional<std::size_t> index = app_.route().page_index();
    if (!index) return;
    if (auto action = card_action_at(page_.cards, row, column)) run_page_action(*index, std::move(*action));
}

void BrowseScreen::run_row_action(int row, const QString& action) {
    const std::optional<std::size_t> index = app_.route().page_index();
    if (!index) return;
    std::optional<std::string> action_id = row_action_id(page_.cards, row, action.toStdString());
    if (!action_id) return;
    std::shared_ptr<PageService> service = page_service(app_.host(), *index);
    if (!service) return;
    const auto known = state_.page_states.find(page_info(*index).id);
    PageRequest request =
        page_request(app_.host().current_session(), known == state_.page_states.end() ? nullptr : &known->second);
    QPointer<BrowseScreen> self(this);
    const std::size_t page = *index;
    app_.run_ui_task<ServiceResult<void>>(send_page_action(std::move(service), std::move(request), std::move(*action_id)),
                                     [self, page](ServiceResult<void> done) {
                                         if (!self) return;
                                         if (!done) {
                                             self->app_.show_notice(QString::fromStdString(shown_failure_text(
                                                 kLog, "a page action failed", done.error(), FailureSource::Service)));
                                             return;
                                         }
                                         if (self->app_.route().page_index() == page) self->load_page(page);
                                     });
}

// ---------------------------------------------------------------- cards

void BrowseScreen::activate_card(int row, int column) {
    CardActivation decision = desktop::activate_card(page_.cards, app_.route(), row, column);
    using Kind = CardActivation::Kind;
    switch (decision.kind) {
    case Kind::Nothing: return;
    case Kind::SelectHere: {
        const std::optional<std::size_t> index = app_.route().page_index();
        if (!index || !decision.selection) return;
        // The filter joins the page shown; how far it was scrolled ("more") stays.
        page_state(page_info(*index).id).selections[decision.selection->first] = decision.selection->second;
        app_.focus().set_page_refresh_pending(true);
        load_page(*index);
        return;
    }
    case Kind::OpenPage:
        if (decision.selection) page_state(decision.page_id).selections[decision.selection->first] = decision.selection->second;
        else state_.page_states.erase(decision.page_id); // a plain link opens the page fresh
        if (!decision.selection && decision.page_id == "search") state_.search_field.reset();
        app_.open_page(QString::fromStdString(decision.page_id));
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
        app_.show_notice(QString::fromUtf8(kNoGameLauncher));
        return;
    case Kind::PlayNow: play_title_now(*decision.title); return;
    default: app_.push_route(Route::details(std::move(*decision.title), std::move(decision.episode)), true); return;
    }
}

// ---------------------------------------------------------------- root-window signals

// The page host's "Load more".
void BrowseScreen::on_reload_current_page(int) { load_more(); }

void BrowseScreen::on_activate_card(int row, int column) { activate_card(row, column); }

void BrowseScreen::on_refresh_page_at(int row, int column) { run_card_action(row, column); }

void BrowseScreen::on_choose_page_option(const QString& key, const QString& value) { set_page_filter(key, value); }

void BrowseScreen::on_load_home(int row, const QString& action) { run_row_action(row, action); }

void BrowseScreen::on_apply_search_query(const QString& text) { apply_search_query(text); }

void BrowseScreen::on_open_search_page(const QString& text) {
    state_.search_timer.stop();
    submit_page_query(text);
}

void BrowseScreen::on_page_for_route(const QString& route_id) {
    state_.search_timer.stop();
    app_.open_page(route_id);
}

} // namespace nortavine::desktop
