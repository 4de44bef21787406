// What a game controller's buttons and left stick mean, as navigation commands.
//
// The controller thread (src/gamepad_thread.hpp) turns the gamepad library's events into
// `GamepadEvent`s and feeds them, with the time they were read, to a `GamepadMapper`; when no event
// is pending it runs the mapper's idle step. The mapper applies the same long-press and repeat
// rule as the remote control (key_repeat.hpp). No library, no clock, no threads in here.
#pragma once

#include "input/core/key_repeat.hpp"
#include "input/core/navigation.hpp"

#include <cstdint>
#include <optional>

namespace nortavine::desktop {

// Buttons by position, as on an Xbox controller.
enum class GamepadButton : std::uint8_t {
    South,          // A: select (Activate on a short press, LongPress when held)
    East,           // B: GoBack
    ExtraC,         // nothing
    North,          // Y: OpenSearch
    West,           // X: PlayPause
    ExtraZ,         // nothing
    LeftShoulder,   // PreviousPage
    RightShoulder,  // NextPage
    LeftTrigger,    // nothing
    RightTrigger,   // nothing
    Select,         // View: nothing
    Start,          // Menu: OpenAccounts
    Mode,           // Guide: OpenAccounts
    LeftStickClick, // nothing
    RightStickClick,
    DpadUp, // the four directions, with repeat
    DpadDown,
    DpadLeft,
    DpadRight,
};

enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

// Stick values beyond this (strictly) point in a direction; from -0.6 to +0.6 is the centre.
inline constexpr double kStickThreshold = 0.6;

struct GamepadEvent {
    enum class Kind : std::uint8_t { ButtonDown, ButtonUp, AxisMotion, Disconnected, Other };
    Kind kind = Kind::Other;
    GamepadButton button = GamepadButton::South;
    GamepadAxis axis = GamepadAxis::LeftX;
    double value = 0.0; // axis value, -1 ... +1, up and right positive

    static constexpr GamepadEvent down(GamepadButton b) { return {Kind::ButtonDown, b, GamepadAxis::LeftX, 0.0}; }
    static constexpr GamepadEvent up(GamepadButton b) { return {Kind::ButtonUp, b, GamepadAxis::LeftX, 0.0}; }
    static constexpr GamepadEvent axis_motion(GamepadAxis a, double v) {
        return {Kind::AxisMotion, GamepadButton::South, a, v};
    }
    static constexpr GamepadEvent disconnected() { return {Kind::Disconnected, GamepadButton::South, GamepadAxis::LeftX, 0.0}; }
    static constexpr GamepadEvent other() { return {}; }
};

// A raw axis reading of -32768 ... 32767 as -1 ... +1; `invert` flips the sign, for a library
// that counts a stick pushed down (or left) as positive.
double normalise_axis(std::int16_t raw, bool invert);

// The direction a value of one of the left stick's axes points to; empty for the centre and for
// every other axis.
std::optional<NavigationCommand> stick_direction_of(GamepadAxis axis, double value);

class GamepadMapper {
public:
    // One event, read at `now`: the command to send, if any.
    std::optional<NavigationCommand> handle(const GamepadEvent& event, SteadyTime now);
    // No event pending: LongPress when the hold is due, else the held direction when its repeat is
    // due, else nothing.
    std::optional<NavigationCommand> idle(SteadyTime now) { return timing_.tick(now); }

    const KeyRepeatState& timing() const { return timing_; }
    std::optional<NavigationCommand> stick_direction() const { return stick_; }

private:
    std::optional<NavigationCommand> press(GamepadButton button, SteadyTime now);
    std::optional<NavigationCommand> release(GamepadButton button);
    std::optional<NavigationCommand> stick(GamepadAxis axis, double value, SteadyTime now);

    KeyRepeatState timing_;
    std::optional<NavigationCommand> stick_;
};

} // namespace nortavine::desktop
