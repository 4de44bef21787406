// The controller's own state on the UI thread: the route and its history, what each page
// remembers, the counters by which late results are dropped, the shown page's tables and its
// region model, and the timers kept in slots.
#pragma once

#include "content/core/page_records.hpp"
#include "content/page_models.hpp"
#include "focus/core/routes.hpp"
#include "frame/core/notices.hpp"
#include "screens/browse/core/card_activation.hpp"
#include "screens/browse/core/hero.hpp"
#include "screens/browse/core/page_state.hpp"
#include "screens/play/core/playback.hpp"
#include "screens/play/core/player_view.hpp"

#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/skip_segments.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop {

// A one-shot UI timer kept in a slot: starting it again replaces the pending step, stopping it
// drops the step. Tests run the pending step at once with fire() instead of waiting.
class TimerSlot {
public:
    TimerSlot() = default;
    TimerSlot(const TimerSlot&) = delete; // its timer calls back into this slot
    TimerSlot& operator=(const TimerSlot&) = delete;

    void start(QObject* owner, std::chrono::milliseconds delay, std::function<void()> step) {
        if (!timer_) {
            timer_ = std::make_unique<QTimer>(owner);
            timer_->setSingleShot(true);
            QObject::connect(timer_.get(), &QTimer::timeout, owner, [this] { run(); });
        }
        timer_->stop();
        step_ = std::move(step);
        timer_->start(static_cast<int>(delay.count()));
    }
    void stop() {
        if (timer_) timer_->stop();
        step_ = nullptr;
    }
    bool active() const { return timer_ && timer_->isActive() && step_ != nullptr; }
    // The interval the pending step was started with, in milliseconds; 0 when none is pending.
    int interval() const { return active() ? timer_->interval() : 0; }
    // Runs the pending step now, as if its time had come; false when nothing was pending.
    bool fire() {
        if (!active()) return false;
        timer_->stop();
        run();
        return true;
    }

private:
    void run() {
        // The step may start the slot again; it runs after the slot has let go of it.
        auto step = std::exchange(step_, nullptr);
        if (step) step();
    }

    std::unique_ptr<QTimer> timer_;
    std::function<void()> step_;
};

inline constexpr std::chrono::milliseconds kSearchTypingDelay{260};

// The title whose details page is open: the answer it shows and the season chosen. Work for a
// details page (ratings, the library button, pictures, menus) checks that the title is still
// this one before it writes anything.
struct DetailsState {
    std::optional<MediaRef> title;             // the details route's title; none off the details page
    std::optional<DetailsPageContent> content; // the answer shown; none while loading or after a failure
    int selected_season = 0;                   // row of the season chips
    std::vector<std::uint32_t> seasons;        // the chips' season numbers, specials last
    // The `page_generation` this title was opened with: pictures, ratings and library answers
    // asked for another opening (another title, or this one opened again) change nothing.
    std::uint64_t generation = 0;
    // Bumped by every season shown: ratings and stills asked for an earlier one are dropped.
    std::uint64_t season_generation = 0;
    // What `detailsData` holds besides its lists, as written last (texts, pictures and their
    // addresses); the lists live in the models below.
    DetailsPageData record;
    // The lists of `detailsData`: the same objects for as long as the controller lives, changed
    // row by row (emptied when another title opens).
    QPointer<SeasonChipModel> seasons_model;
    QPointer<EpisodeRowModel> episodes;
    QPointer<CastRowModel> cast;
    QPointer<TrailerRowModel> trailers;
    QPointer<TitleCardModel> related;
    // The episode rows whose cards were made since this title opened (sorted): a season shown in
    // their place asks for their stills, since the cards stay and ask for nothing.
    std::vector<int> episode_cards_made;
    // The titles whose library change is running: another press on their button does nothing.
    std::vector<MediaId> library_running;
};

// One opening of the source picker, from the moment it opens until a stream starts or it closes.
struct SourcePickerState {
    std::uint64_t opening = 0; // `PlaybackState::openings` when it opened
    MediaRef title;
    std::optional<EpisodeRef> episode;
    std::optional<std::chrono::milliseconds> start; // the resume position
    std::vector<SourceEntry> sources;               // ranked, best first; empty until the answer
    std::vector<SubtitleEntry> subtitles;
    // The household's playback settings, read as the picker opens; a stream chosen before they
    // are known waits for them (`PlaybackState::waiting`).
    PlaybackSettings settings;
    bool settings_known = false;
};

// A stream the user chose, with where it came from.
struct StreamChoice {
    std::string url; // an address, or a local file's path
    std::vector<SubtitleEntry> subtitles;
    PlayOrigin origin = PlayOrigin::Outside;
};

// Playback: the source picker and what plays. Every answer carries the opening or the episode it
// was asked for and changes nothing once another one took its place.
struct PlaybackState {
    // Bumped by every opening of the picker: a source-list answer or a settings read that carries
    // an older value is dropped (no rows, no message, no stream).
    std::uint64_t openings = 0;
    std::optional<SourcePickerState> picker;
    // The reads of the open picker; closing or replacing it cancels them.
    CancelSource picker_reads;
    // A stream chosen before the picker's settings were read: it plays when they land.
    std::optional<std::pair<SourcePickerState, StreamChoice>> waiting;
    // The root's `sourceRows`: one model for the controller's life, its rows changed in place.
    QPointer<SourceRowModel> source_rows;

    // What plays now.
    std::optional<MediaRef> playing_media;
    std::optional<EpisodeRef> playing_episode;
    // The episode after the one playing: the series and that episode.
    std::optional<std::pair<MediaRef, EpisodeRef>> up_next;
    // The episode list the next episode is chosen from: the details page's when an episode of
    // the title shown starts, kept for the episodes that follow it in the player.
    std::vector<EpisodeInfo> series_episodes;
    std::vector<SkipSegment> skip_segments; // of the episode playing
    std::chrono::steady_clock::time_point started_at{};
    // 250 ms, started again by each of its steps: `playerState` rebuilt from the player's status.
    TimerSlot player_timer;
    PlayerViewData shown;       // what `playerState` holds, written only when it changes
    bool shown_written = false; // `shown` reached the root at least once

    // The track menu last opened: its ids in menu order, and the root's `playerTracks` model.
    std::vector<std::int64_t> audio_track_ids;
    std::vector<std::int64_t> subtitle_track_ids;
    QPointer<RecordListModel> track_rows;

    // The player's own full-screen view (`fullscreenView`).
    bool fullscreen_toggled = false;
    // 800 ms after the last volume change the volume is stored.
    TimerSlot volume_timer;
};

inline constexpr std::chrono::milliseconds kPlayerRefresh{250};
inline constexpr std::chrono::milliseconds kVolumeStoreDelay{800};

struct AppState {
    // Routing.
    RouteHistory routes;

    // Pages.
    PageStates page_states;
    // Bumped by every page load and every opening of the details view; an answer carrying an
    // older value is dropped.
    std::uint64_t page_generation = 0;
    // The reads of the page load in flight; a newer load cancels them. Writes (page actions) run
    // under the controller's own source and are never cancelled by a load.
    CancelSource page_reads;
    // The next content refreshes the page already shown (the focus keeps its place).
    bool page_refresh_pending = false;
    // Back onto a calendar page: the day it was left with, chosen when the next content arrives,
    // before the focus is placed. A route opened anew drops it.
    std::optional<CalendarDayMemory> calendar_day_pending;
    // The shown page's tables (`row_items`, `card_actions`, `card_links`, `row_cards`,
    // `item_routes`, ...) and the pictures it asks for (`cards.artwork`), as the conversions built
    // them from the content applied last; replaced whole by the next apply. Its region records
    // are not kept here: they live in `page_regions`.
    ConvertedPage cards;
    FilterOptions filter_options;
    std::string first_region_kind; // "search" marks the search page's field
    // The model the root window's `pageRegions` shows. While `page_regions_shown` holds it shows
    // the page of the current route, and a reload of that page updates it in place; a page shown
    // anew clears the flag, and its first content gets a fresh model.
    QPointer<PageRegionModel> page_regions;
    bool page_regions_shown = false;
    // The `page_generation` of the content applied last: pictures asked for it are dropped when
    // they land after another load began.
    std::uint64_t page_regions_generation = 0;
    TimerSlot search_timer;

    // Notices.
    NoticeBoard notices;
    TimerSlot notice_timer;

    // The hero banner (src/controller_hero.cpp).
    // Bumped by every hero load and every end of hero work (a preview left, a route pushed, a
    // page applied); answers, pictures and timers that carry an older value change nothing.
    std::uint64_t hero_generation = 0;
    std::optional<HeroSpot> hero_preview;    // the card previewed now; none outside preview mode
    TimerSlot hero_preview_timer;            // 450 ms: the focused card's hero details load
    TimerSlot hero_trailer_timer;            // 2.5 s expand, then the 500 ms trailer watch
    TimerSlot hero_publish_timer;            // 1.5 s: a loaded hero shown without its late pictures
    std::optional<HeroTrailer> hero_trailer; // the trailer the expand plays
    HeroItemData hero_preview_item;          // what the window's `heroItem` shows
    bool hero_trailer_playing = false;       // a trailer plays behind the banner
    // The title that took over the page's first hero (a channel focused on the page): the
    // banner's Play and More info act on it until the next page is applied.
    std::optional<MediaRef> hero_replaced;

    DetailsState details;

    PlaybackState playback;
};

} // namespace nortavine::desktop
