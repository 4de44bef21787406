// The heap this test program holds: its own operator new and delete (heap_watch.cpp) count every
// block they hand out by the size malloc gave it, so a test can see how much reading a reply or
// filling a cache holds at most and at the end, whatever the sanitizers do to the process's size.
#pragma once

#include <cstddef>

namespace nortavine::testing_support {

// Counts from its start: what is held beyond what was held then. One at a time.
class HeapWatch {
public:
    HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    // The most held at once since the start, and what is held now (0 when less than at the start).
    std::size_t peak_bytes() const;
    std::size_t held_bytes() const;

private:
    std::ptrdiff_t start_;
};

} // namespace nortavine::testing_support
