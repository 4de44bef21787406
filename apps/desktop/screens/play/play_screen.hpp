// The play screen: the source picker over the window and the player. A Play opens the picker for
// its title or episode and asks, at once, for the title's ranked streams, its subtitles and the
// household's playback settings; the answer fills the picker's rows and plays the first source
// or lets the user choose one, paste a link or open a file through the file chooser over the
// picker (play_sources.cpp, play_file_chooser.cpp). The stream then plays in the player route,
// whose overlay record is rebuilt every 250 ms; the overlay's controls act on the player
// (play_player.cpp). Answers carry the picker opening, the folder listing or the episode they
// were asked for and change nothing once another one took its place.
#pragma once

#include "app/screen.hpp"
#include "app/timer_slot.hpp"
#include "content/core/playback_request.hpp"
#include "content/page_models.hpp"
#include "screens/play/core/file_chooser.hpp"
#include "screens/play/core/playback.hpp"
#include "screens/play/core/player_view.hpp"
#include "screens/play/file_chooser_rows.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/skip_segments.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop {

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
    // A file the household opened itself: it plays as itself (`local_file_title`), from its
    // start, and leaves the picker's title, its resume point and its progress alone.
    bool as_itself = false;
};

// "Open file…": the file chooser over the picker, from the moment it opens until it closes or a
// file plays. Each listing asked for has its number; a listing that lands with another one (the
// user went on to another folder, or closed the chooser) changes nothing.
struct FileChooserState {
    bool open = false;
    std::uint64_t listings = 0;
    // The folder shown or being listed (a clean absolute path); "" while the start folder is
    // looked for.
    std::string folder;
    // The rows shown, as the root's `fileChooserRows` holds them; empty while a listing is on its
    // way, so that a choice then chooses nothing.
    std::vector<ChooserEntry> entries;
    // The listing on its way; leaving its folder or closing the chooser cancels it.
    CancelSource reads;
    // The root's `fileChooserRows`: one model for the screen's life, its rows changed in place.
    QPointer<FileChooserRowModel> rows;
    // The root's `fileChooserListed`: grows by one with every listing that lands.
    int listed = 0;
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
    // The root's `sourceRows`: one model for the screen's life, its rows changed in place.
    QPointer<SourceRowModel> source_rows;
    // "Finding a source for S1 E2…" while an episode's sources are looked for behind it (the
    // notice's number, 0 none): it ends with the answer, the picker closing or a stream chosen.
    std::uint64_t finding_notice = 0;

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

    FileChooserState chooser;

    // The player's own full-screen view (`fullscreenView`).
    bool fullscreen_toggled = false;
    // How far the player was last told to lift the subtitles (`SetSubtitleLift`), in percent of
    // the window's height: clear of the control bar while it shows, 0 while it is hidden.
    double subtitle_lift = 0;
    // 800 ms after the last volume change the volume is stored.
    TimerSlot volume_timer;
};

inline constexpr std::chrono::milliseconds kPlayerRefresh{250};
inline constexpr std::chrono::milliseconds kVolumeStoreDelay{800};

class PlayScreen final : public Screen {
    Q_OBJECT

public:
    explicit PlayScreen(Controller& app);

    // The state itself, for tests (which fire its timers).
    PlaybackState& state() { return state_; }
    const PlaybackState& playback() const { return state_; }

    void bind() override;

    // A trailer's address played as it is, anything else through its source list.
    void start_playback(PlaybackRequest request);
    // Opens the picker for `title` (and `episode`); `manual` lets the user choose even when
    // autoplay is on. Nothing without a player ("Playback isn't available. ..." instead).
    void open_source_list(const MediaRef& title, std::optional<EpisodeRef> episode,
                          std::optional<std::chrono::milliseconds> start, bool manual);
    // The picker's actions: source row `row` (below 0 nothing), a pasted link (http and https
    // only), "Open file…" (the file chooser, only while the picker is open) and the file chosen
    // there (a file URL), a row's download, closing.
    void play_source(int row);
    void play_link(const QString& text);
    void open_local_file();
    void play_local_file(const QString& file_url);
    void start_download(int row);
    void close_source_picker();

    // The file chooser: row `row` of the folder shown (a folder opens, a file plays; a row outside
    // the rows, or any while a listing is on its way, does nothing), Back (up a folder; at the top
    // of the file system it closes), closing (back to the picker, which stays open).
    void choose_in_file_chooser(int row);
    void file_chooser_back();
    void close_file_chooser();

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
    // The overlay's controls showed or hid (`bar_height` is how high the control bar stands over
    // a window `window_height` high): the subtitles go up clear of the bar, or back to their
    // place. The player hears only of a lift that changed.
    void lift_subtitles(bool controls_shown, double bar_height, double window_height);
    // One step of the 250 ms timer: `playerState` from the player's status, written when it changed.
    void refresh_player_view();

    // ---- live TV (play_live.cpp): the guide screen plays channels and asks the player's side
    // of it here. A live channel or catch-up programme the player took: what plays now, no next
    // episode; `show_player` opens the player route unless it is shown.
    void live_playback_started(const MediaRef& media, bool show_player);
    // The channel playing in the guide's preview becomes the player, without a new stream.
    void open_live_player();
    // Stop sent; nothing plays; the refresh stops.
    void stop_playback();
    // What plays stopped (failed, or its stream ended): the player's sentence; none otherwise.
    std::optional<std::string> playback_stopped() const;

    // What the source list of one opening answered (its streams, subtitles and settings).
    struct SourceListReply;
    // One folder read for the file chooser: the folder and its listing, or that it can't be read.
    struct FolderReading;

public slots:
    void on_play_source(int row);
    void on_play_link(const QString& link);
    void on_open_local_file();
    void on_file_chooser_choose(int row);
    void on_file_chooser_back();
    void on_close_file_chooser();
    void on_source_picker_open_changed();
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
    void on_player_controls_changed(bool shown, double bar_height, double window_height);

private:
    // The live TV asks this screen answers (play_live.cpp).
    void serve_live_asks();
    // Leaving the player while a live channel goes on in the guide's preview: the player's view
    // ends, playback does not.
    void leave_player_for_preview();

    struct SourceListAsk {
        std::uint64_t opening = 0;
        bool manual = false;
        bool non_title = false;
        bool may_show = false;
    };
    void apply_source_list(const SourceListAsk& ask, TaskOutcome<SourceListReply> outcome);
    void playback_settings_read(std::uint64_t opening, PlaybackPreferences read);
    // Takes the picker and plays `choice` with its settings, and its title, episode and resume
    // position unless the choice plays as itself.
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
    void end_finding_notice();
    // The chooser in the start folder; a folder listed (`folder` "" for the start folder) with row
    // `came_from` highlighted when it lands; a listing landed.
    void open_file_chooser();
    void list_chooser_folder(std::string folder, std::string came_from);
    void apply_chooser_listing(std::uint64_t listing, const std::string& came_from, FolderReading reading);
    void write_chooser_rows(std::vector<ChooserEntry> rows);

    PlaybackState state_;
};

} // namespace nortavine::desktop
