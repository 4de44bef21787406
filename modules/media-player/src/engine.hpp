// The player: one libmpv instance driven by its own thread. Callers on any thread queue work
// and read the last snapshot; only the player thread talks to libmpv's event queue.
#pragma once

#include "address_resolver.hpp"
#include "mpv_library.hpp"
#include "playback_rules.hpp"

#include "nortavine/contracts/services/player.hpp"
#include "nortavine/host/event_bus.hpp"
#include "nortavine/modules/media_player.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>

namespace nortavine::media_player {

class Engine {
public:
    static std::expected<std::unique_ptr<Engine>, std::string>
    start(std::shared_ptr<const MpvLibrary> library, MediaPlayerOptions options, std::shared_ptr<EventBus> bus,
          std::shared_ptr<AddressResolver> resolver = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::expected<void, std::string> play(IdentityState identity, PlayRequest request);
    void command(PlayerCommand command);
    PlayerStatus status() const;
    std::vector<TrackEntry> tracks(bool subtitles) const;
    // Stops playback and ends the player thread; later requests are refused.
    void shut_down();
    // As PlayerService::watch_state. Any thread.
    void set_state_watch(std::function<void()> changed);

    const MpvLibrary& library() const { return *library_; }
    mpv_handle* handle() const { return mpv_; }
    // The newest accepted request (counted from 1; 0 before any): whether it is still loading, on
    // its way to a first picture, and when its file started in libmpv, on libmpv's clock (0:
    // not yet). A frame libmpv holds that is due before that start belongs to what played before.
    // Any thread.
    struct RequestProgress {
        std::uint64_t request = 0;
        bool loading = false;
        std::int64_t started_at_us = 0;
    };
    RequestProgress latest_request() const;
    // The video surface tells the player when it can draw, so that a file waits for it.
    void surface_attached();
    // Called by the surface on the rendering thread before its renderer goes: the video is
    // switched off (the file plays on) and comes back when a surface attaches again.
    void surface_detaching();

private:
    Engine(std::shared_ptr<const MpvLibrary> library, MediaPlayerOptions options, std::shared_ptr<EventBus> bus,
           std::shared_ptr<AddressResolver> resolver, mpv_handle* mpv);

    struct PlayMessage {
        std::uint64_t generation;
        IdentityState identity;
        PlayRequest request;
    };
    struct TrailerMessage {
        std::uint64_t generation;
        std::expected<std::pair<std::string, std::optional<std::string>>, std::string> streams;
    };
    struct SurfaceMessage {
        bool attached;
    };
    struct ResolvedMessage {
        std::uint64_t generation;
        AddressResolver::Results addresses; // the file's, then one per subtitle
    };
    using Message = std::variant<PlayMessage, PlayerCommand, TrailerMessage, SurfaceMessage, ResolvedMessage>;
    // An external subtitle as it is added once the file has loaded.
    struct Subtitle {
        std::string url;
        std::string label;
        std::string lang;
        bool chosen = false;
    };
    // Lets work that finishes after the engine is gone (an address resolved on the runtime)
    // find it, or find nothing.
    struct Mailbox {
        std::mutex mutex;
        Engine* engine = nullptr;
    };

    static void on_mpv_wakeup(void* data);
    static void listen_for_events(const MpvLibrary& mpv, mpv_handle* handle, Engine* engine);
    void wake();
    void post(Message message);
    void post_play(PlayMessage message);
    void post_command(PlayerCommand command);
    void run();
    void handle(PlayMessage& message);
    void handle(PlayerCommand& command);
    void handle(TrailerMessage& message);
    void handle(SurfaceMessage& message);
    void handle(ResolvedMessage& message);
    void log_mpv_line(std::string_view prefix, std::string_view text);
    void handle_event(const mpv_event& event);
    void on_property(const mpv_event_property& property, std::uint64_t which);
    void load(std::string url, std::optional<std::string> audio);
    void load_now();
    void fail(std::string message);
    void report(bool end_reached);
    void seek_to_end(double last);
    // The file ended before any of it played: it fails instead (see engine.cpp).
    bool ended_unplayed();
    bool opened_as_container();
    bool reload_when_surface_returns();
    void refresh_state();
    void stop_trailer_lookup();

    bool set_property(const char* name, const std::string& value, bool quiet = false);
    bool run_command(std::initializer_list<const char*> args);
    bool ours() const { return current_entry_ != 0 && started_entry_ == current_entry_; }

    std::shared_ptr<const MpvLibrary> library_;
    MediaPlayerOptions options_;
    std::shared_ptr<EventBus> bus_;
    std::shared_ptr<AddressResolver> resolver_;
    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    mpv_handle* mpv_;

    // Queue of work for the player thread.
    std::mutex queue_mutex_;
    std::deque<Message> queue_;
    bool quitting_ = false;
    // What the player thread sleeps on: a message queued, or libmpv's word that it has events.
    // A leaf lock: libmpv may take it from any of its threads, inside any of its calls.
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    bool woken_ = true; // events that came before the callback was set are read at once
    std::atomic<bool> running_{true};

    // What callers read.
    // Told when the snapshot's state changes; called under its mutex, so that replacing it
    // waits for a call on its way.
    std::mutex watch_mutex_;
    std::function<void()> state_watch_;
    void state_changed();
    mutable std::mutex snapshot_mutex_;
    PlayerStatus snapshot_;
    std::vector<TrackEntry> audio_tracks_;
    std::vector<TrackEntry> subtitle_tracks_;
    std::uint64_t requested_generation_ = 0; // the newest accepted request (under snapshot_mutex_)

    // The player thread's own state.
    std::uint64_t generation_ = 0;
    ProgressReporter reporter_;
    std::optional<PlayRequest> request_;            // what plays, its address as the caller gave it
    std::vector<Subtitle> subtitles_;               // its external subtitles, resolved
    // Parts of the resolved addresses that carry credentials, kept out of libmpv's lines.
    std::vector<std::string> secrets_;
    bool followed_playlist_ = false; // the file is an entry of a playlist the request opened
    // The file is a finished download's: it plays as the media container it is, or not at all
    // (no playlist, edit list or reference inside it is followed).
    bool contained_ = false;
    bool opened_ = false; // the file loaded last was opened (libmpv read its format)
    std::optional<std::pair<std::string, std::optional<std::string>>> waiting_load_; // for the surface
    std::chrono::steady_clock::time_point waiting_deadline_;
    // Whether the window's surface is there now, set at once by the thread that attaches or
    // detaches it (the message that follows, which wakes this thread, may come after libmpv's
    // events).
    std::atomic<bool> surface_present_{false};
    // The file loaded last and whether the surface was there when it was: a file that could not
    // start because the surface went away as it opened is loaded again when the surface is back.
    std::optional<std::pair<std::string, std::optional<std::string>>> loaded_;
    bool loaded_with_surface_ = false;
    // The file opened without a surface (the wait for one ran out) and ended before any of it
    // played, and so waited once more for the surface (see reload_when_surface_returns).
    bool waited_again_ = false;
    // libmpv's playlist entries: the one this request loaded (0 while none) and the one whose
    // file started last. Events of any other entry belong to a file already replaced.
    std::int64_t current_entry_ = 0;
    std::int64_t started_entry_ = 0;
    // The request whose file started last, and when (under snapshot_mutex_).
    std::uint64_t started_generation_ = 0;
    std::int64_t started_at_us_ = 0;
    bool loading_ = false;     // between a load and its first picture
    bool have_item_ = false;
    std::optional<std::string> error_;
    std::optional<double> position_;
    std::optional<double> duration_;
    bool paused_ = false;
    bool buffering_ = false;
    bool end_reached_ = false;
    bool night_mode_ = false;
    double volume_ = 100;
    std::jthread trailer_lookup_;
    std::thread thread_;
};

} // namespace nortavine::media_player
