// How the game-controller thread sleeps between its passes over SDL's events: blocked until
// something can have happened, never on a short loop.
//
// The thread wakes when one of the open controllers' device nodes has input (its own read-only
// descriptor of each: evdev and hidraw give every reader a copy), when a device appears, goes or
// changes its permissions under /dev/input (or a hidraw node under /dev), when another thread asks
// (`wake`: the owner stopping it, an event pushed into SDL's queue from elsewhere), or when the
// given timeout passes (the held direction's repeat, the settle time after a hot-plug). Where the
// device folders cannot be watched, `sees_hot_plug` is false and the caller checks for new
// controllers every few seconds instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace nortavine::desktop {

class GamepadWait {
public:
    enum class Woken : std::uint8_t {
        Timeout,        // the timeout passed
        Input,          // a watched device has input (read and dropped here: SDL reads its own copy)
        DevicesChanged, // a device node appeared, went or changed its permissions
        Asked,          // `wake` was called (once or more) since the last wait
    };

    virtual ~GamepadWait() = default;

    // Blocks until one of the above; no timeout waits for ever. When several happened at once,
    // the first in this order is answered: Asked, DevicesChanged, Input.
    virtual Woken wait(std::optional<std::chrono::milliseconds> timeout) = 0;
    // From any thread: the current or the next wait returns Asked.
    virtual void wake() = 0;
    // The device nodes to watch for input (the open controllers'): descriptors of nodes no longer
    // named are closed, new ones opened. A node that cannot be opened or that hangs up is left
    // out until it is named again after being dropped.
    virtual void watch(std::span<const std::string> device_nodes) = 0;
    // How many of the named nodes are watched now.
    virtual int watched() const = 0;
    virtual bool sees_hot_plug() const = 0;
};

// The Linux wait: poll() on an eventfd, inotify on the device folders and the watched nodes.
// Empty when not even the eventfd can be made. The folders are parameters for the tests.
std::unique_ptr<GamepadWait> make_device_wait(const std::string& input_folder = "/dev/input",
                                              const std::string& hidraw_folder = "/dev");

} // namespace nortavine::desktop
