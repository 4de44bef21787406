// The watch-progress module's shared state: its store, the event bus, and the one worker that
// records playback events in arrival order.
#pragma once

#include "adapters/progress_store.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/storage/module_store.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nortavine::watch_progress {

class ProgressState : public std::enable_shared_from_this<ProgressState> {
public:
    ProgressState(ModuleStore store, std::shared_ptr<EventBus> bus, std::shared_ptr<Spawner> spawner)
        : store_(std::move(store)), bus_(std::move(bus)), spawner_(std::move(spawner)) {}

    const ModuleStore& store() const { return store_; }

    // The bus subscriber: queues the three playback variants, ignores the rest, never waits.
    void on_event(const HostEvent& event);

    // Publishes the PlaybackFinished that follows a mark-watched. This module's own subscriber
    // skips it: the row was just written, and writing it again would renew its time of change
    // a second time for one user action.
    void publish_own_finished(PlaybackFinished event);

    // For tests: called on the worker after each queued event has been handled.
    void set_after_event(std::function<void()> hook) { after_event_ = std::move(hook); }

private:
    static Task<void> drain(std::shared_ptr<ProgressState> self);
    Task<void> record(HostEvent event);
    bool is_own_echo(const PlaybackFinished& event);

    struct OwnEcho {
        std::thread::id thread;
        IdentityState identity;
        MediaId title;
        std::optional<EpisodeRef> episode;
    };

    ModuleStore store_;
    std::shared_ptr<EventBus> bus_;
    std::shared_ptr<Spawner> spawner_;
    std::function<void()> after_event_;

    std::mutex lock_;
    std::deque<HostEvent> queue_;  // waiting events, oldest first
    bool draining_ = false;        // a worker task is emptying the queue
    std::vector<OwnEcho> echoes_;  // mark-watched events being published right now
};

// What a playback event writes; none for events that are not recorded (kind Other, no account).
std::optional<ProgressWrite> write_for_event(const HostEvent& event);

} // namespace nortavine::watch_progress
