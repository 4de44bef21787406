#include "input/gamepad_thread.hpp"

#include "input/core/gamepad.hpp"
#include "nortavine/log/log.hpp"

#include <SDL.h>
#include <pthread.h>

#include <chrono>
#include <map>
#include <system_error>

namespace nortavine::desktop {

namespace {

constexpr log::Logger kLog("gamepad");
constexpr std::chrono::milliseconds kIdleWait{10};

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

void CommandChannel::send(NavigationCommand command) {
    const std::lock_guard lock(mutex_);
    queue_.push_back(command);
}

std::vector<NavigationCommand> CommandChannel::drain() {
    const std::lock_guard lock(mutex_);
    std::vector<NavigationCommand> out(queue_.begin(), queue_.end());
    queue_.clear();
    return out;
}

std::unique_ptr<GamepadThread> GamepadThread::start() {
    std::unique_ptr<GamepadThread> owner(new GamepadThread());
    try {
        owner->thread_ = std::thread([self = owner.get()] { self->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return owner;
}

GamepadThread::~GamepadThread() {
    {
        const std::lock_guard lock(stop_mutex_);
        stop_ = true;
    }
    stopping_.store(true);
    stop_signal_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool GamepadThread::idle_wait() {
    std::unique_lock lock(stop_mutex_);
    return stop_signal_.wait_for(lock, kIdleWait, [this] { return stop_; });
}

void GamepadThread::run() {
    pthread_setname_np(pthread_self(), "gamepad");
    // Controllers keep working while another window has the focus; Ctrl+C and SIGTERM stay the
    // app's own (SDL's event subsystem would otherwise turn them into its quit event).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        kLog.error("controller support unavailable: {}", SDL_GetError());
        finished_.store(true);
        return;
    }

    GamepadMapper mapper;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    const auto now = [] { return std::chrono::steady_clock::now(); };

    while (!stopping_.load()) {
        SDL_Event event;
        if (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_CONTROLLERDEVICEADDED) {
                if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                    if (!controllers.emplace(id, controller).second) SDL_GameControllerClose(controller);
                }
            } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
                if (auto it = controllers.find(event.cdevice.which); it != controllers.end()) {
                    SDL_GameControllerClose(it->second);
                    controllers.erase(it);
                }
            }
            open_controllers_.store(static_cast<int>(controllers.size()));
            if (auto command = mapper.handle(event_of(event), now())) channel_.send(*command);
            continue;
        }
        if (auto command = mapper.idle(now())) channel_.send(*command);
        if (idle_wait()) break;
    }

    for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
    open_controllers_.store(0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

} // namespace nortavine::desktop
