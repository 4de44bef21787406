// The game-controller thread: reads every connected controller through SDL's GameController API
// and hands finished navigation commands to the UI thread.
//
// The thread ("gamepad") takes every event SDL has, feeds them to a GamepadMapper
// (core/gamepad.hpp), runs the mapper's idle step and then sleeps in a GamepadWait
// (gamepad_wait.hpp) until a controller has input, a device comes or goes, another thread pushes
// an event into SDL's queue, it is stopped, or the mapper's next repeat or long press is due.
// With no controller held it wakes for nothing. Commands go into a channel; the owner's
// `on_commands` is called (on this thread) whenever the channel stops being empty, and the UI
// thread then drains it. SDL is loaded by the thread itself (sdl_library.hpp). When it cannot be
// loaded or cannot start, the thread logs "[gamepad] controller support unavailable: <error>"
// and ends; the rest of the app does not notice. The owner's destructor stops the thread and joins it.
#pragma once

#include "input/core/navigation.hpp"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nortavine::desktop {

// An unbounded first-in first-out queue of commands between two threads; never blocks for long.
class CommandChannel {
public:
    // True when the channel was empty before.
    bool send(NavigationCommand command);
    // Everything sent so far, in order; the channel is empty afterwards.
    std::vector<NavigationCommand> drain();

private:
    std::mutex mutex_;
    std::deque<NavigationCommand> queue_;
};

class GamepadWait;

class GamepadThread {
public:
    // Starts the thread, waiting in `wait` (by default the device wait; without one, the thread
    // checks every few seconds). Empty when the system cannot start a thread (nothing is logged
    // then). `on_commands` may be empty: the owner then drains when it likes.
    static std::unique_ptr<GamepadThread> start(std::function<void()> on_commands = {});
    static std::unique_ptr<GamepadThread> start(std::function<void()> on_commands, std::unique_ptr<GamepadWait> wait);

    GamepadThread(const GamepadThread&) = delete;
    GamepadThread& operator=(const GamepadThread&) = delete;
    // Stops the thread and joins it (the wait is woken at once).
    ~GamepadThread();

    // The commands sent since the last call, in order.
    std::vector<NavigationCommand> drain() { return channel_.drain(); }

    // True once the thread has ended on its own (SDL could not be loaded or started).
    bool finished() const { return finished_.load(); }
    // How many controllers the thread has open now.
    int open_controllers() const { return open_controllers_.load(); }

private:
    GamepadThread(std::function<void()> on_commands, std::unique_ptr<GamepadWait> wait);
    void run();
    void send(NavigationCommand command);
    // SDL's event watch: an event pushed from another thread (a virtual controller, another
    // part of the program) wakes the wait.
    struct EventWatch;

    CommandChannel channel_;
    std::function<void()> on_commands_;
    std::unique_ptr<GamepadWait> wait_; // null: no wait could be made, slow checks
    std::atomic<unsigned long> own_thread_{0}; // SDL's id of this thread once running
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> open_controllers_{0};
    std::thread thread_;
};

} // namespace nortavine::desktop
