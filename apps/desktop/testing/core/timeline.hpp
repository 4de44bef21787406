// Test support for the timing rules of the remote and the game controller: commands as they were
// sent, each with the millisecond it was sent at, on a clock of the test's own.
#pragma once

#include "input/core/key_repeat.hpp"
#include "input/core/navigation.hpp"

#include <chrono>
#include <ostream>

namespace nortavine::desktop::timeline {

struct Sent {
    int ms;
    NavigationCommand command;
    friend bool operator==(const Sent&, const Sent&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Sent& s) {
    return out << navigation_command_name(s.command) << "@" << s.ms;
}

inline const SteadyTime kStart = SteadyTime{} + std::chrono::hours(1000);

inline SteadyTime at(int ms) { return kStart + std::chrono::milliseconds(ms); }

} // namespace nortavine::desktop::timeline
