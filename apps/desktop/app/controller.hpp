// The application controller: the UI thread's half of every operation. It owns the module host,
// keeps the route and the notice, writes the root window's properties and the UI globals, and
// answers the root window's signals. Service calls run on the runtime; their results come back
// to the UI thread through a queued call and are dropped when a newer load has started.
#pragma once

#include "app/app_state.hpp"
#include "artwork/core/artwork.hpp"
#include "focus/core/focus.hpp"
#include "focus/core/focus_search.hpp"
#include "frame/core/skins.hpp"
#include "frame/core/update_notice.hpp"
#include "input/core/key_repeat.hpp"
#include "input/core/navigation.hpp"
#include "screens/details/core/details_play.hpp"
#include "screens/title-menu/core/title_menu.hpp"

#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/updates.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>

class QQmlEngine;
class QTimer;

namespace nortavine::desktop {

class ArtworkLoader;
class GamepadThread;
class ScreenAwake;

class Controller final : public QObject {
    Q_OBJECT

public:
    Controller(QQuickWindow* root, QQmlEngine* engine, std::unique_ptr<ModuleHost> host,
               std::span<const CompositionEntry> composition);
    ~Controller() override;

    ModuleHost& host() { return *host_; }
    QQuickWindow* root() const { return root_; }

    // What runs beside the UI: the 16 ms key-repeat timer, the game-controller thread with its
    // 16 ms drain, holding the display awake during playback, and the update check.
    void start_input();
    // Stops them again, joining their threads; the destructor does it too.
    void stop_input();

    // Identity changes reload the preferences; restored data reloads the page shown.
    void subscribe_to_events();
    // Connects a handler to each root-window signal of the frame.
    void bind_root_signals();

signals:
    // A page's content, or a title's details, has reached the UI thread and is about to be applied
    // (what a measurement of the page's first paint starts from).
    void pageContentArrived();

public:
    // Applies the stored appearance (layout, skin, window mode) and shows the first route.
    void apply_settings_and_load();

    // ---- operations
    void show_notice(const QString& text);
    void dispatch_navigation_command(NavigationCommand command);
    void open_page(const QString& page_id);
    void push_route(Route route, bool record);
    void navigate();
    void go_back();
    void show_page(std::size_t index);
    void open_menu_entry(std::int64_t item_id);
    void focus_initial();

    // ---- pages (controller_pages.cpp)
    // Loads page `index` in the background; of two loads in flight only the later one is applied.
    void load_page(std::size_t index);
    void reload_page();
    // "Load more": one more step of the current page.
    void load_more();
    void submit_page_query(const QString& text);
    void type_search_key(const QString& key);
    // The search text while typing; the search page reloads 260 ms after the last change.
    void apply_search_query(const QString& text);
    void remember_search();
    void set_page_filter(const QString& key, const QString& value);
    void run_page_action(std::size_t index, std::string action_id);
    void run_card_action(int row, int column);
    void run_row_action(int row, const QString& action);
    void activate_card(int row, int column);
    // Fills the shown page from its content: the card tables, the title texts and the regions.
    void apply_page_content(const PageContent& content);

    void focus_navigation(int index);
    void focus_current_later();
    void set_display_mode(bool full_screen, bool store);
    void load_preferences();
    void load_account_label();
    // Applies the skin with that id, or the fallbacks of the skin choice when it is not valid.
    void choose_skin(std::optional<std::string> id);
    // The card size: "extra-small", "small", "medium" or "large"; any other id changes nothing.
    void set_card_size(const std::string& id);

    // The chrome entries after a skin or the module set changed.
    void refresh_navigation();

    const Route& route() const { return state_.routes.current(); }
    const NoticeBoard& notices() const { return state_.notices; }
    // The state itself, for the controller's parts and for tests (which fire its timers).
    AppState& state() { return state_; }
    bool full_screen_mode() const { return display_full_screen_; }

    // Runs `work` on the runtime and `then` with its value on the UI thread, unless the
    // controller is gone by then. A task that fails shows "A background task failed: ".
    template <class T>
    void run_ui_task(Task<T> work, std::function<void(T)> then);
    // The same under `cancel`, handing `then` every outcome but a cancelled one, so that the
    // caller decides what a failed task changes.
    template <class T>
    void run_ui_task_outcome(Task<T> work, CancelSource cancel, std::function<void(TaskOutcome<T>)> then);

    // A UI global by its QML name ("FocusState", "TextEntry", ...), or null.
    QObject* global(const char* name) const;

public slots:
    void on_remote_key(const QString& key, bool pressed);
    void on_go_back();
    void on_move_focus(const QString& direction, int columns);
    void on_open_page(const QString& page_id);
    void on_set_fullscreen(bool on);
    void on_focus_current_later();
    void on_focus_navigation();
    void on_retry_route();
    void on_reload_current_page(int ignored);
    void on_activate_card(int row, int column);
    void on_refresh_page_at(int row, int column);
    void on_choose_page_option(const QString& key, const QString& value);
    void on_load_home(int row, const QString& action);
    void on_apply_search_query(const QString& text);
    void on_open_search_page(const QString& text);
    void on_page_for_route(const QString& route_id);
    void on_open_menu_entry(int item_id);

private:
    // A root-window signal and the controller slot that answers it (both as SIGNAL()/SLOT() give
    // them); a signal the root lacks is logged and skipped.
    struct RootSignalBinding {
        const char* signal;
        const char* slot;
    };
    void connect_root_signals(std::span<const RootSignalBinding> bindings);
    bool ui_ready() const;
    void set_root(const char* name, const QVariant& value);
    QVariant root_value(const char* name) const;
    bool text_entry_open() const;
    FocusSnapshot focus_snapshot() const;
    void apply_page_answer(std::uint64_t generation, std::size_t index, TaskOutcome<ServiceOutcome<PageContent>> outcome);
    void open_details();
    // Where the converted regions reach the page host; see controller_pages.cpp.
    void publish_page_regions(std::vector<PageRegionData> regions);
    void retire_once_drawn(QObject* old);
    void write_search_text(const QString& text);
    void play_title_now(const MediaRef& title);
    PageState& page_state(std::string_view page_id);
    void post_to_ui(std::function<void()> step);

    // ---- the shown page's pictures (controller_pages.cpp)
    // Where the pictures of the page applied last (`state_.cards.artwork`) are asked for, the
    // cards on screen first; each answer carries `state_.page_regions_generation`.
    void request_page_artwork();

    QPointer<QQuickWindow> root_;
    QQmlEngine* engine_ = nullptr;
    std::unique_ptr<ModuleHost> host_;
    std::span<const CompositionEntry> composition_;
    std::thread::id ui_thread_;
    AppState state_;
    std::uint64_t preferences_generation_ = 0;
    bool display_full_screen_ = false;
    CancelSource cancel_; // cancelled when the controller goes, so late work stops
    LoadedSkins skins_;
    Skin skin_;
    KeyRepeatState key_repeat_;
    QTimer* key_repeat_timer_ = nullptr;
    QTimer* gamepad_timer_ = nullptr;
    std::unique_ptr<GamepadThread> gamepad_;
    std::unique_ptr<ScreenAwake> screen_awake_;
    // Every picture the screens show; goes before the host, whose runtime its loads run on.
    std::unique_ptr<ArtworkLoader> artwork_;

    // ---- focus (controller_focus.cpp)
    // The focus position lives in the `FocusState` global; the engine in core/focus*.hpp decides,
    // these read the window, ask it and write its answer.
public:
    // An arrow key: "up", "down", "left" or "right" (any other text does nothing) with the grid's
    // column count (below 1 counts as 1).
    void move_focus(const QString& direction, int columns);
    // Places the focus once content is in place: "content" after a page's regions were applied
    // (the page code calls it last), "details" after a title's details were. Takes
    // `page_refresh_pending`: a reloaded page keeps the focus where it was.
    void focus_in_region(std::string_view zone);
    // Up or down on a screen without a focus map: walks the focus chain to the next row.
    void focus_next_frame(bool forward);

    // The focus steps that wait a turn of the event loop or 50 ms; tests fire them.
    struct FocusTimers {
        TimerSlot write;      // 0 ms: the placement after content arrived
        TimerSlot navigation; // 50 ms: the chrome entry after the focus moved to the chrome
        TimerSlot reapply;    // 50 ms: the column given back after the UI rebuilt its items
        TimerSlot search;     // 0 ms: the focus-chain walk, or the check of a move to the left
    };
    FocusTimers& focus_timers() { return focus_timers_; }
    // The programme-grid position last focused on the guide.
    GuideMemory guide_memory() const { return guide_memory_; }

public slots:
    void on_focus_next_frame(bool forward);

private:
    // Writes zone, region, row and column, in that order.
    void set_focus(const QString& zone, FocusPosition to);
    void focus_nav_entry(int index);
    ShownContent shown_content(int columns) const;
    int current_nav_entry() const;
    std::size_t nav_entries() const;
    bool overlay_open() const;
    void window_update();
    void run_tab_search(TabSearch search);
    void end_focus_search(const FocusSearchEnd& end);
    void left_focus_check(FocusRect start, int last_reports);

    FocusTimers focus_timers_;
    GuideMemory guide_memory_;
    int reapply_column_ = 0; // the column `focus_timers_.reapply` gives back

    // ---- the hero banner (controller_hero.cpp)
    // A focused title card is previewed: its title at once, its hero details after 450 ms, and
    // 2.5 s later the description expands and its trailer plays behind it. A focused channel
    // replaces the page's own hero instead and plays behind it. The timers are the slots
    // `hero_*_timer` of `AppState`; tests fire them.
public:
    // A card gained (`focused`) or lost the focus.
    void hero_select(int row, int column, bool focused);
    // The action on the previewed card: a movie plays, anything else opens its details.
    void hero_activate();
    // Play and More info of the hero region at index `region` (what the page host sends).
    void play_featured_item(int region);
    void open_hero_entry(int region);
    // Ends all hero work: the preview (the window's preview fields), its trailer, the timers; the
    // hero generation moves on. Called by a route change, Back and every page applied.
    void clear_hero_preview();
    // A new page's content is about to be applied: hero work ends, and the page's own heroes are
    // shown again.
    void hero_page_applied();
    void stop_hero_trailer();

public slots:
    void on_hero_select(int row, int column);
    void on_hero_select_show(int row, int column, bool focused);
    void on_hero_activate();
    void on_play_featured_item(int region);

private:
    void bind_hero_signals();
    void load_hero(MediaRef title);
    void apply_hero(HeroRegion entry, std::uint64_t generation);
    void play_hero_trailer();
    // Writes the hero item where it is shown now: the preview while a card is previewed, else
    // the page's first region when it is a hero.
    void change_hero(const std::function<void(HeroItemData&)>& change);
    // The one way into playback: every Play of the details page, its menus and the hero ends
    // here. Until the player screen takes it, the request is logged and kept.
public:
    void start_playback(PlaybackRequest request);
    const std::optional<PlaybackRequest>& last_playback() const { return last_playback_; }

private:
    std::optional<PlaybackRequest> last_playback_;
    // Hooks kept for the player screen: a movie's streams looked up and played, and a channel
    // played inline behind the banner (and stopped again).
    void play_title_sources(const MediaRef& title);
    void play_hero_channel(const MediaRef& title);
    void stop_hero_channel();

    // ---- the browse page's lists (controller_browse.cpp)
    // The page host makes card delegates only near the screen; each asks for its card's
    // picture when it is made. "Load more" moves the focus to the first card it adds.
public:
    // The picture of card `item` of region `region`, asked for at Visible priority with the page
    // applied last; nothing when it has landed already or the card has none.
    void picture_wanted(int region, int item);
    // Before "Load more" on grid `region` loads: the focus goes where its first new card will be
    // (the page's reload keeps it there, limited to the cards that came).
    void focus_first_new_card(int region);

public slots:
    void on_load_more_focus(int region);
    void on_page_regions_changed();
    void on_item_wanted(int region, int item);

private:
    void bind_browse_signals();
    // From now on the card requests of `shown` (and no other model's) reach `picture_wanted`.
    void hear_wanted_pictures(PageRegionModel* shown);
    QPointer<PageRegionModel> wanted_from_; // the region model whose card requests are heard

    // ---- the details page (controller_details.cpp)
    // The title's details asked for when its route is shown and applied to `detailsData` (texts
    // and pictures in the map, the lists in models that stay the same objects and change row by
    // row); the season shown with its episodes' ratings from every episode-ratings provider at
    // once; pictures asked for the page and for the rows whose cards were made; the page's
    // buttons. Every answer carries the opening it was asked for (`DetailsState::generation`) and
    // changes nothing once another title, or the same one opened again, is shown.
public:
    // The page's Play: what the label names (a film from its resume position or the start, a
    // series' resume episode or the episode after the one finished last).
    void play_item();
    // Episode `position` of the season shown (below 0 counts as 0), resumed where it stopped;
    // `manual` opens the source picker.
    void play_episode(int position, bool manual);
    // Trailer `index` of the page ("Playback isn't available." without a player).
    void play_trailer(int index);
    // Saves the title, or removes it when saved; nothing while signed out or while a change of
    // the same title runs ("The Library module isn't installed." without a library).
    void toggle_library();
    // Season chip `index`, clamped to the chips: its episodes in place of the rows shown.
    void select_season(int index);
    // The details of related title `index` (below 0 counts as 0); Back returns to this title.
    void open_related(int index);
    // The route left the details page: the title's state goes, and late answers with it.
    void close_details();
    // The episodes of the season shown, in list order (what the episode cards show).
    std::vector<EpisodeInfo> selected_episodes() const;

public slots:
    void on_play_item();
    void on_play_episode(int position);
    void on_play_trailer(int index);
    void on_toggle_library();
    void on_select_season(int index);
    void on_open_related(int index);

private:
    void bind_details_signals();
    void ensure_details_models();
    bool details_current(std::uint64_t generation) const;
    void apply_details(std::uint64_t generation, DetailsPageContent content);
    void show_season(int index);
    // Writes `detailsData` when a text or picture differs from what it holds (or when forced).
    void write_details_record(DetailsPageData record, bool force);
    void request_episode_ratings();
    void request_details_pictures();
    void details_still_wanted(int row, ArtworkPriority priority);
    void details_photo_wanted(int row);
    void details_poster_wanted(int row);

    // ---- the title menu (controller_title_menu.cpp)
    // A card's or an episode's actions in a dialog. Each entry's action carries the title it was
    // opened for; a card's menu waits for the library and watch-progress answers and opens only
    // while the page it was asked on is still the one shown.
public:
    // The menu of card (row, column) of the page shown.
    void show_title_actions(int row, int column);
    // The menu of the episode at `position` in the details page's selected season.
    void open_episode_menu(int position);
    // Closes the menu and runs entry `row` (none past the entries or below 0).
    void run_title_menu_action(int row);
    const std::vector<TitleMenuEntry>& title_menu_entries() const { return title_menu_entries_; }

public slots:
    void on_show_title_actions(int row, int column);
    void on_open_episode_menu(int position);
    void on_run_title_menu_action(int row);

private:
    void bind_title_menu_signals();
    void show_title_menu(TitleMenu menu);
    // The page of `asked_on` is still on screen, shown by the same region model `shown`.
    bool page_still_shown(const Route& asked_on, const QPointer<PageRegionModel>& shown) const;
    void set_library_saved(const MediaRef& title, bool save);
    void set_watched(const MediaRef& title, bool watched);
    // After a library or watched change: the page shown loads again, keeping the focus.
    void refresh_after_title_change();
    std::vector<TitleMenuEntry> title_menu_entries_; // the actions of the menu on screen

    // ---- playback (controller_sources.cpp, controller_player.cpp)
    // A Play opens the source picker for its title or episode and asks, at once, for the title's
    // ranked streams, its subtitles and the household's playback settings; the answer fills the
    // picker's rows and plays the first source or lets the user choose one, paste a link or open
    // a file. The stream then plays in the player route, whose overlay record is rebuilt every
    // 250 ms; the overlay's controls act on the player. Answers carry the picker opening or the
    // episode they were asked for and change nothing once another one took its place.
public:
    // Opens the picker for `title` (and `episode`); `manual` lets the user choose even when
    // autoplay is on. Nothing without a player ("Playback isn't available. ..." instead).
    void open_source_list(const MediaRef& title, std::optional<EpisodeRef> episode,
                          std::optional<std::chrono::milliseconds> start, bool manual);
    // The picker's actions: source row `row` (below 0 nothing), a pasted link (http and https
    // only), the file dialog and the file chosen in it (a file URL), a row's download, closing.
    void play_source(int row);
    void play_link(const QString& text);
    void open_local_file();
    void play_local_file(const QString& file_url);
    void start_download(int row);
    void close_source_picker();

    // The player: the next episode (through the source list, played at once when it may), the
    // controls, the track menus and the full-screen view; leaving it stops playback.
    void play_next_episode();
    void close_player();
    void send_player_command(PlayerCommand command);
    void toggle_night_mode();
    void toggle_fullscreen_view();
    void set_volume(double percent);
    void open_track_menu(bool subtitles);
    void choose_track(bool subtitles, int row);
    // One step of the 250 ms timer: `playerState` from the player's status, written when it changed.
    void refresh_player_view();

    const PlaybackState& playback() const { return state_.playback; }
    // What the source list of one opening answered (its streams, subtitles and settings).
    struct SourceListReply;

public slots:
    void on_play_source(int row);
    void on_play_link(const QString& link);
    void on_open_local_file();
    void on_local_file_chosen(const QString& file_url);
    void on_start_download(int row);
    void on_close_source_picker();
    void on_close_player();
    void on_play_next_episode();
    void on_open_audio_tracks();
    void on_open_subtitle_tracks();
    void on_choose_audio_track(int row);
    void on_choose_subtitle_track(int row);
    void on_seek_by(double seconds);
    void on_seek_to(double seconds);
    void on_set_volume(double percent);
    void on_toggle_night_mode();
    void on_toggle_pause();
    void on_toggle_fullscreen_view();

private:
    void bind_player_signals();
    struct SourceListAsk {
        std::uint64_t opening = 0;
        bool manual = false;
        bool non_title = false;
        bool may_show = false;
    };
    void apply_source_list(const SourceListAsk& ask, TaskOutcome<SourceListReply> outcome);
    void playback_settings_read(std::uint64_t opening, PlaybackPreferences read);
    // Takes the picker and plays `choice` with its title, episode, settings and resume position.
    void play_choice(StreamChoice choice);
    void play_from_picker(SourcePickerState picker, StreamChoice choice);
    // A trailer's address, played as it is.
    void play_trailer_address(const PlaybackRequest& request);
    // The player took the request: the player route, its timer, the preview and trailer ended.
    void playback_started(const MediaRef& title, std::optional<EpisodeRef> episode);
    void load_skip_segments(std::optional<EpisodeRef> episode);
    void start_player_timer();
    void end_fullscreen_view();
    void write_source_rows(std::vector<SourceRowData> rows);

    // ---- the update check (controller_updates.cpp)
    // Asks Updates@1 whether a newer release is out, first `UpdateCheckTimes::first` after it
    // starts and then `every` after each answer. An offer of a version not announced before in
    // this session shows one notice that points to About in Settings, where the household
    // installs it; nothing is installed from here. A failure is logged once per text and shows
    // nothing. Without an Updates@1 provider nothing runs.
public:
    void start_update_checks(UpdateCheckTimes times = {});
    // Ends the checks: the timer stops, and a check on its way is cancelled and its answer dropped.
    void stop_update_checks();
    bool update_checks_running() const { return update_checks_.running; }
    // The slot of the next check; tests fire it.
    TimerSlot& update_check_timer() { return update_checks_.timer; }

private:
    void run_update_check();
    void update_check_done(std::uint64_t generation, TaskOutcome<ServiceResult<std::optional<UpdateOffer>>> outcome);
    struct UpdateChecks {
        bool running = false;
        UpdateCheckTimes times;
        TimerSlot timer;
        // Bumped by every start and stop: an answer that carries an older value changes nothing.
        std::uint64_t generation = 0;
        CancelSource in_flight; // the check on its way; a stop cancels it
        UpdateCheckMemory memory;
    };
    UpdateChecks update_checks_;

    // ---- the calendar (controller_calendar.cpp)
    // Choosing a day of the calendar page: a click or Return on a day cell (the root's
    // `focusContentRow`) and a move of the focus onto a day.
public:
    // Day `day` of calendar region `region`: another day becomes the selected one, its entries
    // fill the day panel in place, the focus is re-applied after 50 ms and the entries' posters are
    // asked for; the selected day chosen again moves the focus to its first entry when it has
    // entries and keys are in use. A region without days, or a day past them, does nothing.
    void select_calendar_day(int region, int day);

public slots:
    void on_focus_content_row(int region, int day);

private:
    void bind_calendar_signals();
    // Makes `day` (a day of the month) the one shown: its entries fill the day panel in place,
    // the activation table follows and their posters are asked for. The focus is not touched.
    void show_calendar_day(std::size_t region, std::size_t day);
    // The day the shown page's calendar has chosen, as a route's snapshot keeps it; none when
    // a page without a calendar, or no page, is shown.
    std::optional<CalendarDayMemory> calendar_day_memory() const;
    // The first content after Back: the calendar day the route was left with is chosen again
    // (`calendar_day_to_restore`), its panel filled in place; the pending day is used up.
    void restore_calendar_day();
};

template <class T>
void Controller::run_ui_task(Task<T> work, std::function<void(T)> then) {
    QPointer<Controller> self(this);
    auto done = [self, then = std::move(then)](TaskOutcome<T> outcome) mutable {
        // On a worker: hand the outcome to the UI thread and return.
        auto step = [self, then = std::move(then), outcome = std::move(outcome)]() mutable {
            if (!self) return;
            if (!outcome) {
                if (outcome.error().kind == TaskFailure::Kind::Failed)
                    self->show_notice(QStringLiteral("A background task failed: ") +
                                      QString::fromStdString(outcome.error().text));
                return;
            }
            then(std::move(*outcome));
        };
        if (self) QMetaObject::invokeMethod(self.data(), std::move(step), Qt::QueuedConnection);
    };
    host_->runtime().spawn_then<T>(std::move(work), cancel_, std::move(done));
}

template <class T>
void Controller::run_ui_task_outcome(Task<T> work, CancelSource cancel, std::function<void(TaskOutcome<T>)> then) {
    QPointer<Controller> self(this);
    auto done = [self, then = std::move(then)](TaskOutcome<T> outcome) mutable {
        if (!outcome && outcome.error().kind == TaskFailure::Kind::Cancelled) return; // a newer one took over
        auto step = [self, then = std::move(then), outcome = std::move(outcome)]() mutable {
            if (self) then(std::move(outcome));
        };
        if (self) QMetaObject::invokeMethod(self.data(), std::move(step), Qt::QueuedConnection);
    };
    host_->runtime().spawn_then<T>(std::move(work), std::move(cancel), std::move(done));
}

} // namespace nortavine::desktop
