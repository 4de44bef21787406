/*
 * Turns controller events into navigation commands. Plain buttons map straight to a command on
 * press, while select, the D-pad and the left stick go through one shared timing state, which
 * decides between a short and a long press and repeats a held direction. Commands that depend on
 * time passing come from the mapper's idle step, so the caller must run that as well as feed
 * events.
 */
#include "input/core/gamepad.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {

std::optional<NavigationCommand> dpad_direction(GamepadButton button) {
    switch (button) {
    case GamepadButton::DpadUp: return NavigationCommand::MoveUp;
    case GamepadButton::DpadDown: return NavigationCommand::MoveDown;
    case GamepadButton::DpadLeft: return NavigationCommand::MoveLeft;
    case GamepadButton::DpadRight: return NavigationCommand::MoveRight;
    default: return std::nullopt;
    }
}

// What a plain button sends on press.
std::optional<NavigationCommand> button_command(GamepadButton button) {
    switch (button) {
    case GamepadButton::East: return NavigationCommand::GoBack;
    case GamepadButton::North: return NavigationCommand::OpenSearch;
    case GamepadButton::West: return NavigationCommand::PlayPause;
    case GamepadButton::LeftShoulder: return NavigationCommand::PreviousPage;
    case GamepadButton::RightShoulder: return NavigationCommand::NextPage;
    case GamepadButton::Start:
    case GamepadButton::Mode: return NavigationCommand::OpenAccounts;
    default: return std::nullopt;
    }
}

// Tells whether a direction belongs to an axis, so that one axis coming to rest does not end a
// direction the other one set.
bool on_axis(GamepadAxis axis, NavigationCommand direction) {
    if (axis == GamepadAxis::LeftX) return direction == NavigationCommand::MoveLeft || direction == NavigationCommand::MoveRight;
    if (axis == GamepadAxis::LeftY) return direction == NavigationCommand::MoveUp || direction == NavigationCommand::MoveDown;
    return false;
}

} // namespace

// The negative end reaches one step further than the positive: -32768 / 32767 is about -1.00003,
// which the clamp brings back to -1. Clamping comes after the sign flip, so an inverted -32768
// gives exactly 1.
double normalise_axis(std::int16_t raw, bool invert) {
    double value = static_cast<double>(raw) / 32767.0;
    if (invert) value = -value;
    return std::clamp(value, -1.0, 1.0);
}

std::optional<NavigationCommand> stick_direction_of(GamepadAxis axis, double value) {
    if (axis != GamepadAxis::LeftX && axis != GamepadAxis::LeftY) return std::nullopt;
    const bool horizontal = axis == GamepadAxis::LeftX;
    // Both comparisons are strict: 0.6 is still the centre, 0.61 on LeftY is MoveUp and -0.61 is
    // MoveDown.
    if (value > kStickThreshold) return horizontal ? NavigationCommand::MoveRight : NavigationCommand::MoveUp;
    if (value < -kStickThreshold) return horizontal ? NavigationCommand::MoveLeft : NavigationCommand::MoveDown;
    return std::nullopt;
}

std::optional<NavigationCommand> GamepadMapper::handle(const GamepadEvent& event, SteadyTime now) {
    switch (event.kind) {
    case GamepadEvent::Kind::ButtonDown: return press(event.button, now);
    case GamepadEvent::Kind::ButtonUp: return release(event.button);
    case GamepadEvent::Kind::AxisMotion: return stick(event.axis, event.value, now);
    case GamepadEvent::Kind::Disconnected:
        // A controller that is gone sends no release, so a held button or stick would otherwise go
        // on producing commands from the idle step.
        stick_.reset();
        timing_.clear();
        return std::nullopt;
    case GamepadEvent::Kind::Other: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<NavigationCommand> GamepadMapper::press(GamepadButton button, SteadyTime now) {
    // Nothing is sent yet: whether this is a tap or a long press is known only at the release or
    // when the hold falls due.
    if (button == GamepadButton::South) {
        timing_.press_select(now);
        return std::nullopt;
    }
    if (auto direction = dpad_direction(button)) return timing_.press_direction(*direction, now);
    return button_command(button);
}

std::optional<NavigationCommand> GamepadMapper::release(GamepadButton button) {
    if (button == GamepadButton::South) return timing_.release_select();
    if (auto direction = dpad_direction(button)) timing_.release_direction(*direction);
    return std::nullopt;
}

std::optional<NavigationCommand> GamepadMapper::stick(GamepadAxis axis, double value, SteadyTime now) {
    if (axis != GamepadAxis::LeftX && axis != GamepadAxis::LeftY) return std::nullopt;
    // A tilted stick reports many values; the timing state answers only the first in a direction,
    // so 0.7, 0.8 and 0.9 on LeftX give one MoveRight.
    if (auto direction = stick_direction_of(axis, value)) {
        stick_ = direction;
        return timing_.press_direction(*direction, now);
    }
    // With the stick held right, a small LeftY value also reads as centre but must not stop the
    // repeat; only LeftX returning to the centre does.
    if (stick_ && on_axis(axis, *stick_)) {
        stick_.reset();
        timing_.end_repeat();
    }
    return std::nullopt;
}

} // namespace nortavine::desktop
