// The heap of a bench program that links nortavine_heap_count (tests/support/heap_count.cpp):
// from the first figure asked for, every block made is counted by the bytes it asked for, so that
// the figures do not depend on how malloc rounds, with the most held at once. What a thread makes
// after leaving itself uncounted (a local server's) is never counted.
#pragma once

#include "heap_count.hpp"

#include <cstdint>

namespace nortavine::bench {

// The count the program's figures come from, started on first use and kept to its end.
inline testing_support::HeapCount& program_heap() {
    static testing_support::HeapCount count(testing_support::HeapBytes::asked);
    return count;
}

// The bytes held now.
inline std::int64_t heap_held() { return static_cast<std::int64_t>(program_heap().held_bytes()); }

// The heap of one measured step, from its start: what is held beyond what was held then, and the
// most that has been held at once. One at a time.
class HeapStep {
public:
    HeapStep() : before_(heap_held()) { program_heap().restart_most(); }
    std::int64_t held() const { return heap_held() - before_; }
    std::int64_t peak() const { return static_cast<std::int64_t>(program_heap().most_bytes()) - before_; }

private:
    std::int64_t before_;
};

// What the calling thread makes from now on is never counted.
inline void leave_thread_uncounted() { testing_support::leave_thread_uncounted(); }

inline double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

} // namespace nortavine::bench
