// The game-controller thread: reads every connected controller through SDL's GameController API
// and hands finished navigation commands to the UI thread.
//
// The thread ("gamepad") polls SDL without blocking, feeds the events to a GamepadMapper
// (core/gamepad.hpp) and, when nothing is pending, runs the mapper's idle step and waits 10 ms.
// Commands go into a channel that the UI thread drains from its 16 ms timer. When SDL cannot
// start, the thread logs "[gamepad] controller support unavailable: <error>" and ends; the rest
// of the app does not notice. The owner's destructor stops the thread and joins it.
#pragma once

#include "input/core/navigation.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nortavine::desktop {

// An unbounded first-in first-out queue of commands between two threads; never blocks for long.
class CommandChannel {
public:
    void send(NavigationCommand command);
    // Everything sent so far, in order; the channel is empty afterwards.
    std::vector<NavigationCommand> drain();

private:
    std::mutex mutex_;
    std::deque<NavigationCommand> queue_;
};

class GamepadThread {
public:
    // Starts the thread. Empty when the system cannot start a thread (nothing is logged then);
    // the caller then runs no drain timer.
    static std::unique_ptr<GamepadThread> start();

    GamepadThread(const GamepadThread&) = delete;
    GamepadThread& operator=(const GamepadThread&) = delete;
    // Stops the thread and joins it (it waits at most 10 ms between polls).
    ~GamepadThread();

    // For the UI thread's 16 ms timer: the commands sent since the last call, in order.
    std::vector<NavigationCommand> drain() { return channel_.drain(); }

    // True once the thread has ended on its own (SDL could not start).
    bool finished() const { return finished_.load(); }
    // How many controllers the thread has open now.
    int open_controllers() const { return open_controllers_.load(); }

private:
    GamepadThread() = default;
    void run();
    // Waits up to 10 ms, or less when asked to stop; true when asked to stop.
    bool idle_wait();

    CommandChannel channel_;
    std::mutex stop_mutex_;
    std::condition_variable stop_signal_;
    bool stop_ = false; // guarded by stop_mutex_
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> open_controllers_{0};
    std::thread thread_;
};

} // namespace nortavine::desktop
