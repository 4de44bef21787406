/*
 * Keeps the timing of one select hold and one repeating direction, and maps the remote's keys onto
 * it. Presses and releases change the state, and a regular tick then yields the long press or the
 * next repeat once it is due. All times are passed in by the caller, and a call returns at most
 * one command.
 */
#include "input/core/key_repeat.hpp"

#include "input/core/keys.hpp"

#include <algorithm>
#include <array>

namespace nortavine::desktop {

namespace {

// `now - since >= span`, where a time before `since` counts as no time at all.
bool at_least(SteadyTime now, SteadyTime since, std::chrono::milliseconds span) {
    return now >= since && now - since >= span;
}

// F14 .. F23: what a press sends (F20 .. F23 are directions).
constexpr std::array<NavigationCommand, 10> kRemoteCommands{
    NavigationCommand::GoBack,       NavigationCommand::PlayPause, NavigationCommand::OpenSearch,
    NavigationCommand::PreviousPage, NavigationCommand::NextPage,  NavigationCommand::OpenAccounts,
    NavigationCommand::MoveUp,       NavigationCommand::MoveDown,  NavigationCommand::MoveLeft,
    NavigationCommand::MoveRight,
};

} // namespace

void KeyRepeatState::press_select(SteadyTime now) {
    // A press repeated while the key is down must not restart the hold, or the long press would
    // never fall due.
    if (hold_started) return;
    hold_started = now;
    hold_fired = false;
}

std::optional<NavigationCommand> KeyRepeatState::release_select() {
    const bool activate = hold_started && !hold_fired;
    // The fired flag stays set until the next press or a clear, so a second release after a long
    // press stays silent too.
    hold_started.reset();
    if (activate) return NavigationCommand::Activate;
    return std::nullopt;
}

std::optional<NavigationCommand> KeyRepeatState::press_direction(NavigationCommand direction, SteadyTime now) {
    // The same direction pressed again while held sends nothing; another direction takes over the
    // single repeat at once.
    if (repeat_started && repeat_command == direction) return std::nullopt;
    repeat_started = now;
    repeat_last = now;
    repeat_command = direction;
    return direction;
}

void KeyRepeatState::release_direction(NavigationCommand direction) {
    // With left pressed, then right, then left released, the repeat belongs to right and goes on.
    if (repeat_started && repeat_command == direction) repeat_started.reset();
}

void KeyRepeatState::clear() {
    repeat_started.reset();
    hold_started.reset();
    hold_fired = false;
}

std::optional<NavigationCommand> KeyRepeatState::tick(SteadyTime now) {
    if (hold_started && !hold_fired && at_least(now, *hold_started, kLongPressAfter)) {
        hold_fired = true;
        return NavigationCommand::LongPress;
    }
    if (repeat_started && at_least(now, *repeat_started, kRepeatAfter) && at_least(now, repeat_last, kRepeatEvery)) {
        // Counted from now and not from the time it was due, so a late tick sends one repeat and
        // does not catch up on missed ones.
        repeat_last = now;
        return repeat_command;
    }
    return std::nullopt;
}

std::optional<NavigationCommand> key_repeat_tick(KeyRepeatState& state, SteadyTime now) {
    // After too long a gap this turn sends nothing, which leaves room for a release that waited
    // meanwhile to be handled first. The next turn in time sends what is still due.
    const bool late = state.last_turn && now > *state.last_turn + kKeyRepeatLateRun;
    state.last_turn = now;
    if (late) return std::nullopt;
    return state.tick(now);
}

std::optional<SteadyTime> KeyRepeatState::next_due() const {
    std::optional<SteadyTime> due;
    if (hold_started && !hold_fired) due = *hold_started + kLongPressAfter;
    if (repeat_started) {
        // The tick needs both spans to have passed, so the later of the two times counts; between
        // hold and repeat the earlier one wins.
        const SteadyTime repeat = std::max(*repeat_started + kRepeatAfter, repeat_last + kRepeatEvery);
        if (!due || repeat < *due) due = repeat;
    }
    return due;
}

std::optional<NavigationCommand> remote_key(KeyRepeatState& state, std::u32string_view key, bool pressed,
                                            SteadyTime now) {
    // Set before any filtering, so even a key that is ignored below counts as a turn for the
    // lateness test.
    state.last_turn = now;
    if (key.size() != 1) return std::nullopt;
    const auto index = remote_key_index(key.front());
    if (!index || *index == 11) return std::nullopt; // not a remote key, or F24
    if (*index == 0) {
        if (pressed) {
            state.press_select(now);
            return std::nullopt;
        }
        // A tap whose press went astray still counts: only a hold that sent LongPress ends silently.
        if (!state.hold_started && !state.hold_fired) return NavigationCommand::Activate;
        return state.release_select();
    }
    // Index 0 is select, so the table starts at index 1: index 7 reads entry 6, MoveUp.
    const NavigationCommand command = kRemoteCommands[static_cast<std::size_t>(*index - 1)];
    if (is_direction(command)) {
        if (pressed) return state.press_direction(command, now);
        state.release_direction(command);
        return std::nullopt;
    }
    if (pressed) return command;
    return std::nullopt;
}

} // namespace nortavine::desktop
