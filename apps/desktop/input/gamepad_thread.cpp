#include "input/gamepad_thread.hpp"

#include "input/core/gamepad.hpp"
#include "input/gamepad_wait.hpp"
#include "input/sdl_library.hpp"
#include "nortavine/log/log.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <system_error>

namespace nortavine::desktop {

namespace {

constexpr log::Logger kLog("gamepad");
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
// After a device node comes, goes or changes: SDL's hot-plug detection runs this often for a
// while, since udev opens a new node to us only some time after creating it.
constexpr milliseconds kSettleStep{100};
constexpr std::chrono::seconds kSettleFor{3};
// A controller whose input cannot be waited on (no device node of its own) is read this often.
constexpr milliseconds kUnwatchedStep{10};
// Without a watch on the device folders, new controllers are looked for this often.
constexpr milliseconds kHotPlugCheck{3000};

std::optional<milliseconds> sooner(std::optional<milliseconds> a, milliseconds b) {
    return a ? std::min(*a, b) : b;
}

std::optional<GamepadButton> button_of(Uint8 sdl_button) {
    switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Select;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Mode;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStickClick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStickClick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    default: return std::nullopt; // paddles, touchpad, misc: not ours
    }
}

std::optional<GamepadAxis> axis_of(Uint8 sdl_axis) {
    switch (sdl_axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
    default: return std::nullopt;
    }
}

// SDL's event as ours. SDL counts a stick pushed down as positive: the vertical axes are turned.
GamepadEvent event_of(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto button = button_of(event.cbutton.button);
        if (!button) return GamepadEvent::other();
        return event.type == SDL_CONTROLLERBUTTONDOWN ? GamepadEvent::down(*button) : GamepadEvent::up(*button);
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto axis = axis_of(event.caxis.axis);
        if (!axis) return GamepadEvent::other();
        const bool vertical = *axis == GamepadAxis::LeftY || *axis == GamepadAxis::RightY;
        return GamepadEvent::axis_motion(*axis, normalise_axis(event.caxis.value, vertical));
    }
    case SDL_CONTROLLERDEVICEREMOVED: return GamepadEvent::disconnected();
    default: return GamepadEvent::other();
    }
}

} // namespace

bool CommandChannel::send(NavigationCommand command) {
    const std::lock_guard lock(mutex_);
    const bool was_empty = queue_.empty();
    queue_.push_back(command);
    return was_empty;
}

std::vector<NavigationCommand> CommandChannel::drain() {
    const std::lock_guard lock(mutex_);
    std::vector<NavigationCommand> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

struct GamepadThread::EventWatch {
    static int call(void* userdata, SDL_Event*) {
        auto* self = static_cast<GamepadThread*>(userdata);
        // Installed only once SDL was loaded.
        const SdlLibrary& sdl = **system_sdl_library();
        // The thread's own pumping pushes events too: it reads them next anyway.
        if (self->wait_ && sdl.SDL_ThreadID() != self->own_thread_.load()) self->wait_->wake();
        return 0;
    }
};

GamepadThread::GamepadThread(std::function<void()> on_commands, std::unique_ptr<GamepadWait> wait)
    : on_commands_(std::move(on_commands)), wait_(std::move(wait)) {}

std::unique_ptr<GamepadThread> GamepadThread::start(std::function<void()> on_commands) {
    return start(std::move(on_commands), make_device_wait());
}

std::unique_ptr<GamepadThread> GamepadThread::start(std::function<void()> on_commands, std::unique_ptr<GamepadWait> wait) {
    std::unique_ptr<GamepadThread> owner(new GamepadThread(std::move(on_commands), std::move(wait)));
    try {
        owner->thread_ = std::thread([self = owner.get()] { self->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return owner;
}

GamepadThread::~GamepadThread() {
    stopping_.store(true);
    if (wait_) wait_->wake();
    if (thread_.joinable()) thread_.join();
}

void GamepadThread::send(NavigationCommand command) {
    if (channel_.send(command) && on_commands_) on_commands_();
}

void GamepadThread::run() {
    pthread_setname_np(pthread_self(), "gamepad");
    const SdlLoad& loaded = system_sdl_library();
    if (!loaded) {
        kLog.warning("controller support unavailable: {}", loaded.error());
        finished_.store(true);
        return;
    }
    const SdlLibrary& sdl = **loaded;
    own_thread_.store(sdl.SDL_ThreadID());
    // Controllers keep working while another window has the focus; Ctrl+C and SIGTERM stay the
    // app's own (SDL's event subsystem would otherwise turn them into its quit event).
    sdl.SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        kLog.error("controller support unavailable: {}", sdl.SDL_GetError());
        finished_.store(true);
        return;
    }
    sdl.SDL_AddEventWatch(&EventWatch::call, this);

    GamepadMapper mapper;
    struct Open {
        SDL_GameController* controller = nullptr;
        bool is_virtual = false;
    };
    std::map<SDL_JoystickID, Open> controllers;
    // Open controllers that can be waited on only by reading them now and then.
    bool unwatched = false;
    Clock::time_point settle_until{}; // SDL's hot-plug check runs often until then

    // What to wait on once the set of controllers changed: their device nodes.
    const auto rewatch = [&] {
        std::vector<std::string> nodes;
        unwatched = false;
        for (const auto& [id, open] : controllers) {
            const char* path = sdl.SDL_GameControllerPath(open.controller);
            if (path && *path) nodes.emplace_back(path);
            // A virtual controller changes only when someone updates it, which pushes its
            // events and so wakes the wait; any other without a node is read on a short step.
            else if (!open.is_virtual) unwatched = true;
        }
        if (wait_) {
            wait_->watch(nodes);
            if (wait_->watched() < static_cast<int>(nodes.size())) unwatched = true;
        }
    };

    while (!stopping_.load()) {
        // Everything SDL has now: each call pumps its devices once more.
        SDL_Event event;
        bool changed = false;
        while (!stopping_.load() && sdl.SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_CONTROLLERDEVICEADDED) {
                const int index = event.cdevice.which;
                if (SDL_GameController* controller = sdl.SDL_GameControllerOpen(index)) {
                    const SDL_JoystickID id = sdl.SDL_JoystickInstanceID(sdl.SDL_GameControllerGetJoystick(controller));
                    const Open open{controller, sdl.SDL_JoystickIsVirtual(index) == SDL_TRUE};
                    if (!controllers.emplace(id, open).second) sdl.SDL_GameControllerClose(controller);
                }
                changed = true;
            } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
                if (auto it = controllers.find(event.cdevice.which); it != controllers.end()) {
                    sdl.SDL_GameControllerClose(it->second.controller);
                    controllers.erase(it);
                }
                changed = true;
            }
            if (changed) open_controllers_.store(static_cast<int>(controllers.size()));
            if (auto command = mapper.handle(event_of(event), Clock::now())) send(*command);
        }
        if (stopping_.load()) break;
        if (changed) rewatch();
        const auto now = Clock::now();
        if (auto command = mapper.idle(now)) send(*command);

        // How long nothing can happen that is not woken for.
        std::optional<milliseconds> timeout;
        if (auto due = mapper.timing().next_due())
            timeout = std::max(milliseconds(1), std::chrono::ceil<milliseconds>(*due - now));
        if (now < settle_until) timeout = sooner(timeout, kSettleStep);
        if (unwatched) timeout = sooner(timeout, kUnwatchedStep);
        if (!wait_ || !wait_->sees_hot_plug()) timeout = sooner(timeout, kHotPlugCheck);

        if (!wait_) {
            // No wait could be made: a plain sleep, still bounded by the stop check's step.
            std::this_thread::sleep_for(std::min(*timeout, milliseconds(100)));
            continue;
        }
        if (wait_->wait(timeout) == GamepadWait::Woken::DevicesChanged) settle_until = Clock::now() + kSettleFor;
    }

    sdl.SDL_DelEventWatch(&EventWatch::call, this);
    for (auto& [id, open] : controllers) sdl.SDL_GameControllerClose(open.controller);
    open_controllers_.store(0);
    sdl.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (sdl.SDL_WasInit(SDL_INIT_EVERYTHING) == 0) sdl.SDL_Quit();
}

} // namespace nortavine::desktop
