/*
 * Runs the details page: it reads a title's content in the background, publishes it to the QML
 * root and starts playback, menus and library changes from the page's signals. Showing a route
 * clears the page and starts a read; its answer goes through apply_details, which fills the lists,
 * and show_season, which writes the record and asks for ratings and stills. Scalar fields travel
 * as one map, while the lists live in models that stay the same objects. Late answers are checked
 * against two counters, one for the content shown and one for the season, before they touch
 * anything.
 */
#include "screens/details/details_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "app/library_change.hpp"
#include "artwork/artwork_loader.hpp"
#include "content/core/convert.hpp"
#include "focus/focus_engine.hpp"
#include "kit/core/failure_texts.hpp"
#include "screens/details/core/details_convert.hpp"
#include "screens/details/core/details_play.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"

#include <QQmlEngine>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

constexpr const char* kNoLibrary = "The Library module isn't installed.";
constexpr std::string_view kDetailsSurface = "media-details";
constexpr std::string_view kDetailsName = "Media details";
constexpr std::string_view kCatalogsName = "Catalogs";
// Stills asked for at Visible priority when a season is shown in place of another: about what
// the strip shows at once.
constexpr int kStillsOnScreen = 6;

QUrl details_image_url(const std::string& url) { return url.empty() ? QUrl() : QUrl(QString::fromStdString(url)); }


using EpisodeRatingsAnswer = ServiceResult<std::vector<EpisodeRating>>;
using EpisodeRatingsProviders = std::vector<std::shared_ptr<EpisodeRatingsService>>;

// The background halves: each owns the service handles and its arguments for its whole run.
Task<ServiceOutcome<DetailsPageContent>> fetch_details(std::shared_ptr<DetailsPageService> service,
                                                       IdentityState identity, MediaRef title) {
    co_return co_await service->details_page(std::move(identity), std::move(title));
}

Task<EpisodeRatingsAnswer> ask_episode_ratings(std::shared_ptr<EpisodeRatingsService> provider, IdentityState identity,
                                               MediaId series, std::uint32_t season) {
    co_return co_await provider->episode_ratings(std::move(identity), std::move(series), season);
}

// Every provider at once; the answers are read in provider order, so the earlier one wins.
Task<std::map<std::uint32_t, std::string>> gather_episode_ratings(EpisodeRatingsProviders providers,
                                                                  IdentityState identity, MediaId series,
                                                                  std::uint32_t season) {
    std::vector<Task<EpisodeRatingsAnswer>> asks;
    asks.reserve(providers.size());
    // Each ask gets its own copy of the identity and the series id, since the tasks run side by
    // side and each moves its arguments on.
    for (const auto& provider : providers) asks.push_back(ask_episode_ratings(provider, identity, series, season));
    std::vector<EpisodeRatingsAnswer> answers = co_await gather(std::move(asks));
    std::vector<std::vector<EpisodeRating>> ratings;
    ratings.reserve(answers.size());
    for (EpisodeRatingsAnswer& answer : answers) {
        // A provider that failed is skipped without a word.
        if (answer) ratings.push_back(std::move(*answer));
        else ratings.emplace_back();
    }
    co_return merge_episode_ratings(ratings);
}

// The record's own fields: the lists are the models'.
DetailsPageData without_lists(DetailsPageData record) {
    // With the lists gone, two records compare equal when just rows differ, so a change of rows
    // does not cause the whole map to be published again.
    record.episodes.clear();
    record.cast.clear();
    record.seasons.clear();
    record.related.clear();
    record.trailers.clear();
    return record;
}

template <class Model>
QVariant details_model_value(const QPointer<Model>& model) {
    // The pointer is passed as a plain QObject*, so all the models reach QML as one kind of value;
    // a model already destroyed becomes null.
    return QVariant::fromValue<QObject*>(model.data());
}

} // namespace

// Two services are offered to the rest of the app here. Both lambdas hold the bare `this`, so they
// may be called only while the screen lives.
DetailsScreen::DetailsScreen(Controller& app) : Screen(app) {
    app.serve().play_title = [this](const MediaRef& title) { play_as_page(title); };
    app.serve().shown_episodes = [this](const MediaId& series) -> std::optional<std::vector<EpisodeInfo>> {
        // No answer differs from an empty list: none means that this series is not loaded here,
        // while an empty list means it is loaded and has no episodes.
        if (!state_.content || state_.content->meta.id != series) return std::nullopt;
        return state_.content->meta.episodes;
    };
}

// ---------------------------------------------------------------- signals and models

void DetailsScreen::bind() {
    if (!app_.root()) return;
    // The models exist before the first signal is connected, and the later record writes put
    // pointers to them into the map.
    ensure_details_models();
    // Signals and slots are matched by their text at run time, so each name and parameter list
    // must equal the declaration in QML and in the class. A renamed signal still compiles but no
    // longer reaches its slot.
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(playItem()), SLOT(on_play_item())},
        {SIGNAL(playEpisode(int)), SLOT(on_play_episode(int))},
        {SIGNAL(playTrailer(int)), SLOT(on_play_trailer(int))},
        {SIGNAL(toggleLibrary()), SLOT(on_toggle_library())},
        {SIGNAL(selectSeason(int)), SLOT(on_select_season(int))},
        {SIGNAL(openRelated(int)), SLOT(on_open_related(int))},
        {SIGNAL(openEpisodeMenu(int)), SLOT(on_open_episode_menu(int))},
        {SIGNAL(openRelatedMenu(int)), SLOT(on_open_related_menu(int))},
        {SIGNAL(openDetailsWayOn()), SLOT(on_open_way_on())},
    };
    app_.connect_root_signals(this, kBindings);
}

void DetailsScreen::on_play_item() { play_item(); }
// The signal carries a position alone, so the slot supplies `manual` as false; other callers of
// play_episode choose it themselves.
void DetailsScreen::on_play_episode(int position) { play_episode(position, false); }
void DetailsScreen::on_play_trailer(int index) { play_trailer(index); }
void DetailsScreen::on_toggle_library() { toggle_library(); }
void DetailsScreen::on_select_season(int index) { select_season(index); }
void DetailsScreen::on_open_related(int index) { open_related(index); }
void DetailsScreen::on_open_episode_menu(int position) { open_episode_menu(position); }
void DetailsScreen::on_open_related_menu(int index) { open_related_menu(index); }
void DetailsScreen::on_open_way_on() { open_way_on(); }

// The error page's way on: Settings on the section where the household can make the title open.
void DetailsScreen::open_way_on() {
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !state_.way_on) return;
    if (app_.serve().open_settings) app_.serve().open_settings(SettingsPlace{state_.way_on->settings_section, {}});
}

// The page cannot show the title: it says why, offers the way on that failure has besides Back,
// and its first button takes the focus.
void DetailsScreen::show_failure(const QString& text, DetailsFailure failure) {
    // The state and the root's label change together: QML shows the label, while open_way_on reads
    // the state when the button is pressed. A failure with no way on clears both.
    state_.way_on = details_way_on(failure);
    app_.set_root("detailsWayOn", state_.way_on ? QString::fromStdString(state_.way_on->label) : QString());
    app_.set_root("detailsMessage", text);
    app_.focus().focus_in_region("details");
}

// Notes how the coming route is reached: true for a route opened anew, false for a return to one.
// route_shown takes the note and empties it, so a retry, which leaves no route, finds none and
// keeps opening_episode_ from the first attempt.
void DetailsScreen::route_leaving(bool record) { opened_anew_ = record; }

void DetailsScreen::route_shown(const Route& route) {
    // A route opened anew opens on the episode it names; Back to it opens as the page's own rules
    // say (the season played last). A retry keeps what the route was opened with.
    if (const std::optional<bool> anew = std::exchange(opened_anew_, std::nullopt))
        opening_episode_ = *anew && route.kind == Route::Kind::Details ? route.episode : std::nullopt;
    // Any other route empties the state, so answers that arrive later fail their checks and find
    // no content to change.
    if (route.kind == Route::Kind::Details) open_details();
    else close_details();
}

void DetailsScreen::ensure_details_models() {
    DetailsState& details = state_;
    // The models are made together, so this one pointer stands for all five. They are kept for
    // later titles, whose rows just replace the old ones.
    if (details.episodes) return;
    auto own = [this](auto* model) {
        // The models are children of the screen and are deleted with it. Explicit C++ ownership
        // keeps the QML engine's garbage collector from doing so.
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        return model;
    };
    details.seasons_model = own(new SeasonChipModel(this));
    details.episodes = own(new EpisodeRowModel(this));
    details.cast = own(new CastRowModel(this));
    details.trailers = own(new TrailerRowModel(this));
    details.related = own(new TitleCardModel(this));
    connect(details.episodes, &RecordListModel::wanted, this, [this](int row) {
        // A card made for this row: a season shown in its place later asks for its still.
        auto& made = state_.episode_cards_made;
        // The list stays sorted and free of duplicates: with {0, 1, 3}, row 2 goes in before 3 and
        // a second call for row 1 adds nothing. show_season depends on the order, as it stops at
        // the first row beyond the new season.
        const auto at = std::lower_bound(made.begin(), made.end(), row);
        if (row >= 0 && (at == made.end() || *at != row)) made.insert(at, row);
        details_still_wanted(row, ArtworkPriority::Visible);
    });
    // Cast and related rows do not change with the season, so there is no need to remember which
    // cards were made.
    connect(details.cast, &RecordListModel::wanted, this, [this](int row) { details_photo_wanted(row); });
    connect(details.related, &RecordListModel::wanted, this, [this](int row) { details_poster_wanted(row); });
}

bool DetailsScreen::details_current(std::uint64_t generation) const {
    // The number is compared with that of the content shown, not with the app's view generation.
    // While refresh_details waits for its answer the two differ, and pictures or ratings for the
    // content still on screen pass this test.
    return app_.ui_ready() && app_.route().kind == Route::Kind::Details && state_.content &&
           state_.generation == generation;
}

// ---------------------------------------------------------------- opening and leaving

void DetailsScreen::close_details() {
    DetailsState& details = state_;
    // A refresh waiting on the timer belongs to the title being left.
    details.refresh_timer.stop();
    details.progress_stored_while_loading = false;
    details.title.reset();
    details.content.reset();
    details.seasons.clear();
    details.selected_season = 0;
    details.generation = 0;
    // Counted up and not set back to 0: a restarted count could reach the number an old request
    // carries, and that request's answer would then pass for the present season. library_running
    // is left alone as well, because a library change goes on after the page is closed.
    ++details.season_generation;
    details.episode_cards_made.clear();
}

void DetailsScreen::open_details() {
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details) return;
    ensure_details_models();
    // Nothing of the title shown before stays: its rows go (the cards made for the new ones ask
    // for their pictures), its pictures too.
    close_details();
    DetailsState& details = state_;
    // Kept from the route because progress_recorded may have to recognise the title before any
    // content has arrived.
    details.title = app_.route().title;
    details.record = DetailsPageData{};
    details.seasons_model->set_rows({});
    details.episodes->set_rows({});
    details.cast->set_rows({});
    details.trailers->set_rows({});
    details.related->set_rows({});
    // The write has to be forced. The stored record was blanked a few lines above, so a plain
    // comparison would find no difference and leave the former title's fields in the root.
    write_details_record(DetailsPageData{}, true);

    auto found = require_service(*app_.host().capabilities(), capability_details_page());
    if (!found) {
        // The text depends on where the fault lies: with the surface ready, the capability's own
        // status gives the reason; otherwise the surface's reason and failure do.
        const SurfaceStatus surface = app_.host().surface_status(kDetailsSurface);
        const std::string text =
            surface.ready
                ? unavailable_text(kDetailsName, module_status(app_.host().capability_status(capability_details_page())))
                : unavailable_text(kDetailsName, module_status(surface.reason), surface.failure);
        app_.set_root("detailsLoading", false);
        show_failure(QString::fromStdString(text), DetailsFailure::NoDetailsModule);
        return;
    }
    app_.set_root("detailsLoading", true);
    // An earlier attempt may have left a failure on the page; its message and button go before the
    // new read starts.
    state_.way_on.reset();
    app_.set_root("detailsWayOn", QString());
    app_.set_root("detailsMessage", QString());
    const IdentityState identity = app_.host().current_session();
    // Opening a title makes every page answer still on its way stale.
    const std::uint64_t generation = app_.start_view_load();
    std::shared_ptr<DetailsPageService> service = std::move(*found);
    // The answer may come after the screen is destroyed. The QPointer is then null, which is why
    // the callback tests it before reading any member.
    QPointer<DetailsScreen> self(this);
    app_.run_ui_task_outcome<ServiceOutcome<DetailsPageContent>>(
        fetch_details(std::move(service), identity, app_.route().title), app_.view_reads(),
        [self, generation](TaskOutcome<ServiceOutcome<DetailsPageContent>> outcome) {
            if (!self || !self->app_.ui_ready() || generation != self->app_.view_generation()) return;
            if (self->app_.route().kind != Route::Kind::Details) return;
            // Reached by the current answer alone, whether good or bad. An outdated answer
            // returned above and leaves the loading sign to the newer read.
            self->app_.set_root("detailsLoading", false);
            // Failure has two layers. An empty outcome means that the task itself broke down and
            // no service answer exists; otherwise the service answered, and that answer can be
            // ready, failed or missing a capability.
            if (!outcome) {
                const QString text = utf8_text(kTaskFailedText) + QString::fromStdString(outcome.error().text);
                self->show_failure(text, DetailsFailure::ReadFailed);
                self->app_.show_notice(text);
                return;
            }
            ServiceOutcome<DetailsPageContent>& answer = *outcome;
            if (answer.is_ready()) {
                self->apply_details(generation, std::move(answer.value()));
                // The content just applied may have been read before the new progress was stored,
                // so it is read once more. The exchange clears the mark, and the order matters
                // because refresh_details does nothing without content.
                if (std::exchange(self->state_.progress_stored_while_loading, false)) self->read_progress_again();
                return;
            }
            const DetailsFailure failure = details_failure_of(answer);
            switch (failure) {
            case DetailsFailure::NoCatalogue: {
                // Here the answer names the capability that was missing, and that capability's
                // status supplies the reason in the text.
                const UnavailableReason reason = self->app_.host().capability_status(answer.missing().key);
                self->show_failure(QString::fromStdString(unavailable_text(kCatalogsName, module_status(reason))),
                                   failure);
                break;
            }
            case DetailsFailure::ServiceFailed:
                self->show_failure(QString::fromStdString(shown_failure_text(kLog, "the details could not be loaded",
                                                                             answer.error(), FailureSource::Service)),
                                   failure);
                break;
            case DetailsFailure::NoDetailsModule:
            case DetailsFailure::ReadFailed:
            case DetailsFailure::TitleUnknown:
                // Nothing the household has knows the title: say so, and what would help.
                if (answer.is_failed()) kLog.info("no catalogue add-on knows the title: {}", answer.error().message);
                self->show_failure(utf8_text(kDetailsUnknownTitle), failure);
                break;
            }
        });
}

// The progress of the title shown was stored (an episode or the film just played): its details
// are read again and applied in place, the rows changed where they differ, the season and the
// focus kept. What is shown stays when the new read fails.
void DetailsScreen::refresh_details() {
    // Unlike open_details this needs content on the page. It leaves the loading sign and the
    // failure text alone, so the user sees no change until the answer is applied.
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !state_.content) return;
    auto found = require_service(*app_.host().capabilities(), capability_details_page());
    if (!found) return;
    const std::uint64_t generation = app_.start_view_load();
    const MediaId shown = state_.content->meta.id;
    QPointer<DetailsScreen> self(this);
    app_.run_ui_task_outcome<ServiceOutcome<DetailsPageContent>>(
        fetch_details(std::move(*found), app_.host().current_session(), app_.route().title), app_.view_reads(),
        [self, generation, shown](TaskOutcome<ServiceOutcome<DetailsPageContent>> outcome) {
            if (!self || !self->app_.ui_ready() || generation != self->app_.view_generation()) return;
            if (self->app_.route().kind != Route::Kind::Details || !self->state_.content) return;
            // A broken task, an answer that is not ready and an answer for another id are all
            // dropped silently: the page keeps its content and no notice appears.
            if (!outcome || !outcome->is_ready() || outcome->value().meta.id != shown) return;
            // Set before apply_details, because that call ends by asking for the focus and must
            // already count as a refresh by then.
            self->app_.focus().set_page_refresh_pending(true);
            self->apply_details(generation, std::move(outcome->value()));
        });
}

void DetailsScreen::now_playing(const MediaRef&, const std::optional<EpisodeRef>& episode) {
    // A film leaves the last episode in place. The value also outlives the page, so a series
    // opened again later can still open on the season played last; apply_details compares the
    // series first.
    if (episode) played_episode_ = *episode;
}

void DetailsScreen::progress_recorded(const MediaId& title) {
    if (app_.route().kind != Route::Kind::Details) return;
    if (!state_.content) {
        // No content means that a read is on its way or has failed. The mark is honoured once
        // content arrives, and close_details drops it.
        if (state_.title && state_.title->id == title) state_.progress_stored_while_loading = true;
        return;
    }
    if (state_.content->meta.id != title) return;
    read_progress_again();
}

void DetailsScreen::read_progress_again() {
    // The writes of one ending (its last position, then its end) are read once.
    QPointer<DetailsScreen> self(this);
    state_.refresh_timer.start(this, kProgressReadDelay, [self] {
        if (self) self->refresh_details();
    });
}

void DetailsScreen::apply_details(std::uint64_t generation, DetailsPageContent content) {
    app_.content_arrived();
    DetailsState& details = state_;
    // The season shown before a reload of the same title, by its number.
    std::optional<std::uint32_t> shown_season;
    // Taken before the season list is replaced below, since the old index has no meaning in the
    // new list. On a first opening the content was reset, so this stays empty.
    if (details.content && details.content->meta.id == content.meta.id && !details.seasons.empty())
        shown_season = details.seasons[static_cast<std::size_t>(details.selected_season)];
    details.generation = generation;
    details.seasons = season_numbers(content.meta.episodes);
    // This is the fallback, used when nothing below names a season that the list contains.
    details.selected_season = initial_season(content, details.seasons);
    // The season of the episode played last of this series opens (its episodes just watched),
    // else the season shown before the reload.
    // A route opened anew on an episode of this series (a calendar entry's) opens on its season
    // instead, with that episode focused.
    std::optional<std::uint32_t> wanted = shown_season;
    if (played_episode_ && played_episode_->series == content.meta.id) wanted = played_episode_->season;
    // The episode is taken out even when it goes unused, so it steers one successful opening at
    // most. A failed read never gets here and leaves it for the retry.
    std::optional<EpisodeRef> opened_on = std::exchange(opening_episode_, std::nullopt);
    if (shown_season || !opened_on || opened_on->series != content.meta.id) opened_on.reset();
    if (opened_on) wanted = opened_on->season;
    if (wanted) {
        const auto at = std::find(details.seasons.begin(), details.seasons.end(), *wanted);
        // Season numbers are turned into chip indexes here. With seasons {1, 2, 0}, an episode
        // played in season 2 selects index 1; a season 5 is not found and the fallback stays.
        if (at != details.seasons.end()) details.selected_season = static_cast<int>(at - details.seasons.begin());
    }
    // `content` is moved from at this point, so the code below reads details.content.
    details.content = std::move(content);
    std::optional<FocusPosition> episode_focus;
    // The row counts within one season. If the wanted season was not in the list, another is
    // selected, and the same row number there would put the focus on a different episode.
    if (opened_on && !details.seasons.empty() &&
        details.seasons[static_cast<std::size_t>(details.selected_season)] == opened_on->season)
        if (const std::optional<int> row = episode_row_in_season(details.content->meta.episodes, *opened_on))
            episode_focus = FocusPosition{kDetailsEpisodesGroup, 0, *row};

    // The lists that stay while seasons change.
    DetailsPageData whole = details_to_ui(*details.content, details.selected_season);
    // The chips are replaced before show_season publishes selectedSeason, which is an index into
    // them.
    details.seasons_model->set_rows(season_chips(details.seasons));
    details.cast->set_rows(std::move(whole.cast));
    details.trailers->set_rows(std::move(whole.trailers));
    details.related->set_rows(std::move(whole.related));

    show_season(details.selected_season);
    // Follows show_season because the picture addresses are read from the record that call has
    // just stored.
    request_details_pictures();
    // The focus comes last, when the rows it may land on are in place.
    app_.focus().focus_in_region("details", episode_focus);
}

// ---------------------------------------------------------------- the record

void DetailsScreen::write_details_record(DetailsPageData record, bool force) {
    DetailsState& details = state_;
    record = without_lists(std::move(record));
    // An equal record is not published again, which spares QML a new map and the updates of
    // everything bound to it. The caller that has blanked the stored record passes `force`.
    if (!force && record == details.record) return;
    details.record = std::move(record);
    const DetailsPageData& r = details.record;
    // The map is built afresh and handed over whole, so a new field of the record reaches QML only
    // when it is added here too. The model entries point to the same objects each time.
    QVariantMap map{
        {QStringLiteral("title"), QString::fromStdString(r.title)},
        {QStringLiteral("meta"), QString::fromStdString(r.meta)},
        {QStringLiteral("imdbRating"), QString::fromStdString(r.imdb_rating)},
        {QStringLiteral("genresText"), QString::fromStdString(r.genres_text)},
        {QStringLiteral("overview"), QString::fromStdString(r.overview)},
        {QStringLiteral("castText"), QString::fromStdString(r.cast_text)},
        {QStringLiteral("playLabel"), QString::fromStdString(r.play_label)},
        {QStringLiteral("libraryWord"), QString::fromStdString(r.library_word)},
        {QStringLiteral("backdrop"), details_image_url(r.backdrop)},
        {QStringLiteral("logo"), details_image_url(r.logo)},
        {QStringLiteral("poster"), details_image_url(r.poster)},
        {QStringLiteral("backdropLoaded"), r.backdrop_loaded},
        {QStringLiteral("logoLoaded"), r.logo_loaded},
        {QStringLiteral("posterLoaded"), r.poster_loaded},
        {QStringLiteral("isSeries"), r.is_series},
        {QStringLiteral("selectedSeason"), r.selected_season},
        {QStringLiteral("seasons"), details_model_value(details.seasons_model)},
        {QStringLiteral("episodes"), details_model_value(details.episodes)},
        {QStringLiteral("cast"), details_model_value(details.cast)},
        {QStringLiteral("trailers"), details_model_value(details.trailers)},
        {QStringLiteral("related"), details_model_value(details.related)},
    };
    app_.set_root("detailsData", map);
}

// The season at chip `index` (clamped) of the title shown: its episode rows in place of the
// ones shown, the record with it selected, its ratings and the stills of the cards that stay.
void DetailsScreen::show_season(int index) {
    DetailsState& details = state_;
    if (!details.content) return;
    // With no seasons, as for a film, the clamp gives 0, which is not a valid entry of the empty
    // list. Code that looks up the season number therefore tests for an empty list first.
    details.selected_season = clamp_index(index, details.seasons.size());
    // Raised before the rows change, so a still asked for while they are being replaced already
    // carries the new number. Raised afterwards, it would make those requests look outdated.
    ++details.season_generation;
    DetailsPageData record = details_to_ui(*details.content, details.selected_season);
    details.episodes->set_rows(std::move(record.episodes));
    // The pictures shown stay: this record is of the same opening of the same title.
    const DetailsPageData& shown = details.record;
    // A picture that has landed is carried over while its address is unchanged. This is needed
    // because a change of season does not ask for the page's pictures again. Where a refresh
    // brings a new address, the fresh record stands and apply_details requests the picture.
    if (shown.backdrop_source == record.backdrop_source) {
        record.backdrop = shown.backdrop;
        record.backdrop_loaded = shown.backdrop_loaded;
    }
    if (shown.logo_source == record.logo_source) {
        record.logo = shown.logo;
        record.logo_loaded = shown.logo_loaded;
    }
    if (shown.poster_source == record.poster_source) {
        record.poster = shown.poster;
        record.poster_loaded = shown.poster_loaded;
    }
    write_details_record(std::move(record), false);
    request_episode_ratings();
    // The cards made for the season shown before stay and ask for nothing: their stills now.
    const int rows = details.episodes->rowCount();
    // The loop runs over a copy, so rows added to the original meanwhile cannot disturb it. If
    // cards 0 to 9 were made and the new season has 8 episodes, rows 0 to 5 are asked for at
    // Visible, 6 and 7 at Soon, and row 8 ends the loop.
    for (int row : std::vector<int>(details.episode_cards_made)) {
        if (row >= rows) break;
        details_still_wanted(row, row < kStillsOnScreen ? ArtworkPriority::Visible : ArtworkPriority::Soon);
    }
}

// The index is clamped before it is compared, so one beyond the last chip counts as the last and
// does nothing when that season is already shown.
void DetailsScreen::select_season(int index) {
    const DetailsState& details = state_;
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !details.content) return;
    // The season shown already keeps its rows, their ratings and stills.
    if (clamp_index(index, details.seasons.size()) == details.selected_season) return;
    show_season(index);
}

// ---------------------------------------------------------------- episode ratings

void DetailsScreen::request_episode_ratings() {
    const DetailsState& details = state_;
    if (!details.content || details.seasons.empty()) return;
    const std::uint32_t season = details.seasons[static_cast<std::size_t>(details.selected_season)];
    // Position in this list stands for the row in the strip, so it has to follow the same order as
    // the episode rows. In a season with episodes 1, 2 and 4, the rating of episode 4 goes to row
    // 2.
    std::vector<std::uint32_t> numbers;
    for (const EpisodeInfo& episode : details.content->meta.episodes)
        if (episode.season == season) numbers.push_back(episode.episode);
    if (numbers.empty()) return;
    EpisodeRatingsProviders providers;
    for (auto& [key, provider] : providers_with_prefix<EpisodeRatingsService>(*app_.host().capabilities(), kFamilyEpisodeRatings))
        providers.push_back(std::move(provider));
    // Without a provider no task is started and the rows keep what they have.
    if (providers.empty()) return;

    const std::uint64_t generation = details.generation;
    // Both numbers are kept as they are now: the first changes with a new opening or refresh, the
    // second also when another season is chosen.
    const std::uint64_t season_generation = details.season_generation;
    MediaId series = details.content->meta.id;
    QPointer<DetailsScreen> self(this);
    app_.run_ui_task_outcome<std::map<std::uint32_t, std::string>>(
        gather_episode_ratings(std::move(providers), app_.host().current_session(), std::move(series), season),
        app_.view_reads(),
        [self, generation, season_generation, numbers](TaskOutcome<std::map<std::uint32_t, std::string>> outcome) {
            // Another title, another opening or another season since: nothing changes.
            if (!self || !outcome || !self->details_current(generation)) return;
            DetailsState& now = self->state_;
            if (now.season_generation != season_generation || !now.episodes) return;
            for (std::size_t row = 0; row < numbers.size(); ++row) {
                const auto rating = outcome->find(numbers[row]);
                // An episode that nobody rated keeps its row as it is; its rating is not blanked.
                if (rating == outcome->end()) continue;
                now.episodes->update_row(row, [&rating](EpisodeRowData& episode) { episode.rating = rating->second; });
            }
        });
}

// ---------------------------------------------------------------- pictures

// The page's own pictures: backdrop and logo wide, the poster portrait.
void DetailsScreen::request_details_pictures() {
    if (!app_.artwork() || !state_.content) return;
    const DetailsPageData& record = state_.record;
    const std::uint64_t generation = state_.generation;
    // The pointers to members let one callback serve all three pictures: each slot names the
    // fields that its picture fills.
    struct Slot {
        std::string address;
        ArtworkSize size;
        std::string DetailsPageData::*url;
        std::string DetailsPageData::*source;
        bool DetailsPageData::*loaded;
    };
    // The addresses are copied into the slots before the first request, because a landing picture
    // replaces state_.record, which `record` refers to.
    const Slot pictures[] = {
        {record.backdrop_source, ArtworkSize::Wide, &DetailsPageData::backdrop, &DetailsPageData::backdrop_source,
         &DetailsPageData::backdrop_loaded},
        {record.logo_source, ArtworkSize::Wide, &DetailsPageData::logo, &DetailsPageData::logo_source,
         &DetailsPageData::logo_loaded},
        {record.poster_source, ArtworkSize::Portrait, &DetailsPageData::poster, &DetailsPageData::poster_source,
         &DetailsPageData::poster_loaded},
    };
    for (const Slot& slot : pictures) {
        if (slot.address.empty()) continue;
        app_.artwork()->request_artwork(slot.address, slot.size, generation,
                                  [this, slot](const ArtworkPicture& picture) {
                                      if (!details_current(picture.generation)) return;
                                      // Starts from the record as it is now, not as it was at the
                                      // request, so pictures and a library word that arrived in
                                      // between are kept.
                                      DetailsPageData landed = state_.record;
                                      if (landed.*slot.source != slot.address) return;
                                      landed.*slot.url = picture.url.toString().toStdString();
                                      landed.*slot.loaded = true;
                                      write_details_record(std::move(landed), false);
                                  });
    }
}

void DetailsScreen::details_still_wanted(int row, ArtworkPriority priority) {
    DetailsState& details = state_;
    if (!app_.artwork() || !details.content || !details.episodes || row < 0) return;
    const auto& rows = details.episodes->rows();
    if (static_cast<std::size_t>(row) >= rows.size()) return;
    const EpisodeRowData& episode = rows[static_cast<std::size_t>(row)];
    // A row that has its still, or has no address for one, asks for nothing, so repeated calls for
    // the same card cost little once the picture is there.
    if (episode.has_still || episode.still_source.empty()) return;
    const std::uint64_t season_generation = details.season_generation;
    app_.artwork()->request_artwork(
        episode.still_source, ArtworkSize::Portrait, details.generation,
        [this, row, season_generation, source = episode.still_source](const ArtworkPicture& picture) {
            // The row number alone does not identify an episode, as row 3 exists in many seasons.
            // The season counter turns away pictures of a season left since, and the address is
            // compared again inside the update.
            if (!details_current(picture.generation) || state_.season_generation != season_generation) return;
            const std::string url = picture.url.toString().toStdString();
            state_.episodes->update_row(static_cast<std::size_t>(row), [&](EpisodeRowData& shown) {
                if (shown.still_source != source) return;
                shown.still = url;
                shown.has_still = true;
            });
        },
        priority);
}

void DetailsScreen::details_photo_wanted(int row) {
    DetailsState& details = state_;
    if (!app_.artwork() || !details.content || !details.cast || row < 0) return;
    const auto& rows = details.cast->rows();
    if (static_cast<std::size_t>(row) >= rows.size()) return;
    const CastRowData& member = rows[static_cast<std::size_t>(row)];
    if (member.has_photo || member.photo_source.empty()) return;
    app_.artwork()->request_artwork(member.photo_source, ArtworkSize::Portrait, details.generation,
                              [this, row, source = member.photo_source](const ArtworkPicture& picture) {
                                  // No season counter is needed here, since choosing a season
                                  // leaves the cast rows alone; the content's generation and the
                                  // address comparison below are enough.
                                  if (!details_current(picture.generation)) return;
                                  const std::string url = picture.url.toString().toStdString();
                                  state_.cast->update_row(static_cast<std::size_t>(row), [&](CastRowData& shown) {
                                      if (shown.photo_source != source) return;
                                      shown.photo = url;
                                      shown.has_photo = true;
                                  });
                              });
}

void DetailsScreen::details_poster_wanted(int row) {
    DetailsState& details = state_;
    if (!app_.artwork() || !details.content || !details.related || row < 0) return;
    const auto& rows = details.related->rows();
    if (static_cast<std::size_t>(row) >= rows.size()) return;
    const TitleCardData& card = rows[static_cast<std::size_t>(row)];
    // The same rules as for the cast photos: no request without an address or with the image
    // already there, and the address is compared once more before the row changes.
    if (card.has_image || card.image_source.empty()) return;
    app_.artwork()->request_artwork(card.image_source, ArtworkSize::Portrait, details.generation,
                              [this, row, source = card.image_source](const ArtworkPicture& picture) {
                                  if (!details_current(picture.generation)) return;
                                  const std::string url = picture.url.toString().toStdString();
                                  state_.related->update_row(static_cast<std::size_t>(row), [&](TitleCardData& shown) {
                                      if (shown.image_source != source) return;
                                      shown.image = url;
                                      shown.has_image = true;
                                  });
                              });
}

// ---------------------------------------------------------------- playing

void DetailsScreen::play_item() {
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !state_.content) return;
    // With nothing to play the plan is empty and the press has no effect.
    if (std::optional<PlaybackRequest> request = plan_play_item(*state_.content)) app_.start_playback(std::move(*request));
}

void DetailsScreen::play_as_page(const MediaRef& title) {
    if (!app_.ui_ready()) return;
    // The fallback for when the details cannot be had: just the title, with no episode and no
    // start position.
    PlaybackRequest from_start;
    from_start.title = title;
    auto found = require_service(*app_.host().capabilities(), capability_details_page());
    if (!found) {
        app_.start_playback(std::move(from_start));
        return;
    }
    // The player gets ready while the details are read.
    app_.prepare_player();
    // The read of an earlier ask is cancelled, and a new source is made because the cancelled one
    // would end the new read as well.
    play_reads_.cancel();
    play_reads_ = CancelSource();
    // Cancelling may come too late for an answer already on its way, so asks are numbered too. Of
    // two quick presses, only the second still matches when the answers arrive.
    const std::uint64_t ask = ++play_asks_;
    const Route asked_on = app_.route();
    QPointer<DetailsScreen> self(this);
    app_.run_ui_task_outcome<ServiceOutcome<DetailsPageContent>>(
        fetch_details(std::move(*found), app_.host().current_session(), title), play_reads_,
        [self, ask, asked_on, from_start = std::move(from_start)](TaskOutcome<ServiceOutcome<DetailsPageContent>> outcome) mutable {
            // The route must be the one the ask came from: a user who has moved on in the meantime
            // is not pulled into the player.
            if (!self || !self->app_.ui_ready() || ask != self->play_asks_ || !(self->app_.route() == asked_on)) return;
            std::optional<PlaybackRequest> request;
            if (outcome && outcome->is_ready()) {
                request = plan_play_item(outcome->value());
                if (!request) return; // nothing to play, as on the page
            } else {
                // The title is logged before the request is moved out on the next line.
                kLog.info("the details of {} could not be read: it plays from the start", from_start.title.title);
                request = std::move(from_start);
            }
            self->app_.start_playback(std::move(*request));
        });
}

void DetailsScreen::play_episode(int position, bool manual) {
    const DetailsState& details = state_;
    // The test for empty seasons guards the lookup below, where the selected index would be 0 even
    // for an empty list.
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !details.content || details.seasons.empty()) return;
    const std::uint32_t season = details.seasons[static_cast<std::size_t>(details.selected_season)];
    if (std::optional<PlaybackRequest> request = plan_play_episode(*details.content, season, position, manual))
        app_.start_playback(std::move(*request));
}

void DetailsScreen::play_trailer(int index) {
    const DetailsState& details = state_;
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !details.content || !details.trailers) return;
    // A negative index counts as the first trailer, while one past the end does nothing.
    const std::size_t at = static_cast<std::size_t>(std::max(index, 0));
    if (at >= details.trailers->rows().size()) return;
    // Looked up just to tell the user at once when no player is there; the service itself is not
    // used here.
    if (!require_service(*app_.host().capabilities(), capability_player())) {
        app_.show_notice(QString::fromUtf8(kNoPlayerText));
        return;
    }
    PlaybackRequest request;
    request.title = trailer_title(*details.content);
    request.trailer = details.trailers->rows()[at].address;
    app_.start_playback(std::move(request));
}

// ---------------------------------------------------------------- the library button

void DetailsScreen::toggle_library() {
    DetailsState& details = state_;
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !details.content) return;
    const LibraryStatus status = details.content->library_status;
    if (status == LibraryStatus::SignedOut) return; // the button asks to sign in
    auto found = require_service(*app_.host().capabilities(), capability_library());
    if (!found) {
        app_.show_notice(QString::fromUtf8(kNoLibrary));
        return;
    }
    MediaRef title = details_title(*details.content);
    auto& running = details.library_running;
    // One change at a time for each title: a second press while the first is under way is dropped.
    // A change to another title may run beside it.
    if (std::find(running.begin(), running.end(), title.id) != running.end()) return;
    running.push_back(title.id);
    // The direction is fixed at the press, and the callback uses this value for the new status and
    // the notice, not whatever the page shows by then.
    const bool remove = status == LibraryStatus::Saved;
    QPointer<DetailsScreen> self(this);
    // Bound to the app's lifetime and not to the page's reads, so the change is carried through
    // when the user leaves the page.
    app_.run_ui_task_outcome<ServiceResult<void>>(
        change_library(std::move(*found), app_.host().current_session(), title, !remove), app_.lifetime(),
        [self, title, remove](TaskOutcome<ServiceResult<void>> outcome) {
            if (!self) return;
            // Done before any of the returns below; otherwise a failed change would leave the
            // title marked as running and block its button from then on.
            std::erase(self->state_.library_running, title.id);
            if (!outcome) {
                self->app_.show_notice(utf8_text(kTaskFailedText) + QString::fromStdString(outcome.error().text));
                return;
            }
            if (!*outcome) {
                self->app_.show_notice(QString::fromStdString(shown_failure_text(
                    kLog, "the library could not be changed", outcome->error(), FailureSource::Service)));
                return;
            }
            // Only the title the change was made for takes the new state, wherever the user is.
            DetailsState& now = self->state_;
            if (self->app_.route().kind == Route::Kind::Details && now.content && now.content->meta.id == title.id) {
                now.content->library_status = remove ? LibraryStatus::NotSaved : LibraryStatus::Saved;
                // Just the word changes in a copy of the present record, so the pictures that have
                // landed stay as they are.
                DetailsPageData record = now.record;
                record.library_word = library_word(now.content->library_status);
                self->write_details_record(std::move(record), false);
            }
            self->app_.show_notice(QString::fromStdString(remove ? "Removed " + title.title + " from your library"
                                                            : "Added " + title.title + " to your library"));
        });
}

// ---------------------------------------------------------------- an episode's menu

void DetailsScreen::open_episode_menu(int position) {
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !state_.content) return;
    // The title the page was opened with comes first; the route's title stands in when the state
    // has none.
    const MediaRef& title = state_.title ? *state_.title : app_.route().title;
    // selected_season is the index of the chip, not the season's number, and position is the row
    // within that season. The position is passed on unchecked.
    app_.open_episode_menu(EpisodeMenuAsk{title, *state_.content, state_.selected_season, position});
}

// ---------------------------------------------------------------- related titles

void DetailsScreen::open_related_menu(int index) {
    const DetailsState& details = state_;
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !details.content || !details.content->extras) return;
    const std::vector<MediaRef>& related = details.content->extras->recommendations;
    // The content may hold more recommendations than the page shows, so the limit is the smaller
    // of the two counts. A negative index opens no menu, whereas open_related takes it as the
    // first card.
    if (index < 0 || static_cast<std::size_t>(index) >= std::min(related.size(), kDetailsRelatedRows)) return;
    app_.open_title_menu(related[static_cast<std::size_t>(index)]);
}

void DetailsScreen::open_related(int index) {
    const DetailsState& details = state_;
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Details || !details.content || !details.content->extras) return;
    const std::vector<MediaRef>& related = details.content->extras->recommendations;
    const std::size_t at = static_cast<std::size_t>(std::max(index, 0));
    // Cards past the shown rows cannot be opened even when the content has more: the bound is the
    // shorter of the list and kDetailsRelatedRows.
    if (at >= std::min(related.size(), kDetailsRelatedRows)) return;
    kLog.debug("open a related title");
    app_.push_route(Route::details(related[at]), true);
}

} // namespace nortavine::desktop
