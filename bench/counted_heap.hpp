// The heap of a bench program that links this: its operator new and delete (counted_heap.cpp)
// count the bytes each block was asked for, so that the figures do not depend on how malloc
// rounds, and the most held at once. What a thread makes after leaving itself uncounted (a local
// server's) is never counted.
#pragma once

#include <cstdint>

namespace nortavine::bench {

// The bytes held now.
std::int64_t heap_held();

// The heap of one measured step, from its start: what is held beyond what was held then, and the
// most that has been held at once. One at a time.
class HeapStep {
public:
    HeapStep();
    std::int64_t held() const;
    std::int64_t peak() const;

private:
    std::int64_t before_;
};

// What the calling thread makes from now on is never counted.
void leave_thread_uncounted();

inline double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

} // namespace nortavine::bench
