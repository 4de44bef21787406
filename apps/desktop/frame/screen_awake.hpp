// Keeps the display awake while a video loads or plays.
//
// A monitor thread ("screen-awake") asks the player whether it is loading or playing each time
// the player says its state changed (or, with a player that cannot say, every 500 ms) and
// publishes the answer in an atomic flag; when the answer changes, the UI thread applies it,
// and a 500 ms timer there applies it again for as long as the hold is not yet as wanted (a
// request on its way, a refusal to retry); otherwise nothing runs on the UI thread. Applying
// asks the desktop to hold off the screen saver and display power-down (the freedesktop
// ScreenSaver service on the session bus: Inhibit, later UnInhibit with the cookie) and lets go
// when playback stops, pauses or ends, and at exit. Problems are logged as "[screen-awake] ..."
// once in a row; the app carries on without the hold.
#pragma once

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QDBusConnection;

namespace nortavine::desktop {

// What actually holds the display awake. Called on the UI thread only; `done` runs later on the
// UI thread (or at once), with the problem text when the request failed.
class DisplayIdleInhibitor {
public:
    using Done = std::function<void(std::optional<std::string> problem)>;
    virtual ~DisplayIdleInhibitor() = default;
    virtual void hold(Done done) = 0;
    virtual void release(Done done) = 0;
    // At exit: ends a hold that is in force or on its way, waiting a bounded time; no callback.
    virtual void release_now() = 0;
};

// The freedesktop ScreenSaver service (org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver)
// on `bus`; every call is asynchronous and bounded in time.
std::unique_ptr<DisplayIdleInhibitor> make_screensaver_inhibitor(const QDBusConnection& bus);
// The same on the session bus.
std::unique_ptr<DisplayIdleInhibitor> make_screensaver_inhibitor();

// Problem texts, logged after "[screen-awake] ".
inline constexpr const char* kNoSessionBus = "There is no desktop session bus to hold the display awake during playback.";
inline constexpr const char* kHoldRejected = "The desktop rejected the playback display-idle request.";
inline constexpr const char* kReleaseRejected = "The desktop rejected the end of the playback display-idle request.";

struct ScreenAwakeTiming {
    std::chrono::milliseconds poll_interval{500};  // how often the monitor asks a player that cannot tell
    std::chrono::milliseconds apply_interval{500}; // how often the UI thread applies it again
};

// Has the player call the function given each time its state may have changed (an empty one
// stops the calls, none running once it returns); false when it cannot.
using PlayerStateWatch = std::function<bool(std::function<void()> changed)>;

class ScreenAwake {
public:
    // `is_playing` answers whether the player is loading or playing; it is called on the monitor
    // thread. Without it there is no monitor and the display is never held. Created on the UI
    // thread, which then owns it.
    explicit ScreenAwake(std::function<bool()> is_playing,
                         std::unique_ptr<DisplayIdleInhibitor> inhibitor = make_screensaver_inhibitor(),
                         ScreenAwakeTiming timing = {}, PlayerStateWatch watch = {});
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;
    // Stops the timer, stops and joins the monitor, and lets go of the display.
    ~ScreenAwake();

    // The display hold is in force.
    bool display_held() const { return held_; }
    // The monitor's last answer.
    bool playing() const { return playing_.load(); }
    // The UI thread's timer runs: the hold is not yet as wanted.
    bool retrying() const { return timer_.isActive(); }
    // One run of the UI timer's step.
    void apply();
    // That step, with the timer kept running only while something is left to apply.
    void apply_and_retry();

private:
    void monitor(std::function<bool()> is_playing);
    void finished(bool wanted, std::optional<std::string> problem);
    void report(const std::string& problem);

    std::unique_ptr<DisplayIdleInhibitor> inhibitor_;
    ScreenAwakeTiming timing_;
    std::atomic<bool> playing_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = true; // guarded by mutex_
    bool poked_ = false;  // the player's state changed since the last answer; guarded by mutex_
    PlayerStateWatch watch_;
    bool watched_ = false; // the player tells its changes: no asking on a timer
    std::thread monitor_;
    QTimer timer_;
    bool held_ = false;
    bool busy_ = false; // a request is on its way
    bool closing_ = false;
    std::optional<std::string> last_problem_;
};

} // namespace nortavine::desktop
