// Long press and key repeat for the remote control (and, with the same rule, the game controller).
//
// The rule, on a monotonic clock: a select held 600 ms sends LongPress once; a select released
// earlier sends Activate on release, one released after its LongPress sends nothing. A direction
// is sent once when pressed and again while held, as soon as 400 ms have passed since the press
// and 120 ms since the last sending. Nothing here reads a clock: every step is given `now`.
//
// On the UI thread a release must win over a repeat: a key event that waited while the thread was
// busy (a page being built) is handled only after the timer's run that was due meanwhile. So a
// timer run that comes late, more than `kKeyRepeatLateRun` after the thread last ran a key event
// or a run, sends nothing: the events that waited are handled first, and the next run, on time,
// sends what is still due for a key that is still held.
#pragma once

#include "input/core/navigation.hpp"

#include <chrono>
#include <optional>
#include <string_view>

namespace nortavine::desktop {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds kLongPressAfter{600};
inline constexpr std::chrono::milliseconds kRepeatAfter{400};
inline constexpr std::chrono::milliseconds kRepeatEvery{120};
// How often the UI thread runs `key_repeat_tick` while a key is held.
inline constexpr std::chrono::milliseconds kKeyRepeatTickInterval{16};
// A run this long after the UI thread's last key event or run is late (see above).
inline constexpr std::chrono::milliseconds kKeyRepeatLateRun{3 * kKeyRepeatTickInterval};

// The held select and the held direction. One per input source, on the thread that feeds it.
struct KeyRepeatState {
    std::optional<SteadyTime> repeat_started; // the held direction went down; empty: none held
    SteadyTime repeat_last{};                 // last sending of that direction (the press counts)
    NavigationCommand repeat_command = NavigationCommand::MoveUp;
    std::optional<SteadyTime> hold_started; // select went down; empty: select not held
    bool hold_fired = false;                // LongPress already sent for this hold
    std::optional<SteadyTime> last_turn;    // the UI thread's last key event or timer run

    // Select went down: starts a hold unless one is running. Sends nothing.
    void press_select(SteadyTime now);
    // Select came up: Activate unless the hold already sent LongPress; the hold ends.
    std::optional<NavigationCommand> release_select();
    // A direction went down: the direction, unless it is the one already held (the system's own
    // auto-repeat, or a second source pointing the same way), which changes nothing.
    std::optional<NavigationCommand> press_direction(NavigationCommand direction, SteadyTime now);
    // A direction came up: ends the repeat only when it is the held direction.
    void release_direction(NavigationCommand direction);
    // Ends the repeat, whatever direction it held.
    void end_repeat() { repeat_started.reset(); }
    // Forgets the hold and the repeat, sending nothing.
    void clear();
    // The timer's step: LongPress when the hold is due (and then no repeat in the same step),
    // else the held direction when its repeat is due, else nothing.
    std::optional<NavigationCommand> tick(SteadyTime now);
    // The earliest time `tick` can send something; empty when nothing is held that a tick could
    // send (no timer needs to run then).
    std::optional<SteadyTime> next_due() const;
    bool waiting() const { return next_due().has_value(); }
};

// The 16 ms key-repeat timer's step (the timer runs only while `waiting`): at most one command,
// none in a late run.
std::optional<NavigationCommand> key_repeat_tick(KeyRepeatState& state, SteadyTime now);

// The remote control's key event (the root window's `remoteKey`): `key` is the key text, one
// character U+F710 (F13) ... U+F71B (F24); an empty text or one of two or more characters is
// ignored. F13 is select; F14..F19 send GoBack, PlayPause, OpenSearch, PreviousPage, NextPage,
// OpenAccounts on press; F20..F23 are Up, Down, Left, Right with repeat; F24 does nothing. A select
// release whose press was not seen is a tap (Activate), unless the last hold sent LongPress.
// Returns the command to dispatch, if any, once the state is updated. Every call is a turn of the
// UI thread for `key_repeat_tick`.
std::optional<NavigationCommand> remote_key(KeyRepeatState& state, std::u32string_view key, bool pressed,
                                            SteadyTime now);

} // namespace nortavine::desktop
