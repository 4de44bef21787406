// The heap of a test program that links this: its operator new and delete (heap_count.cpp) add up
// the size malloc gave each block, so a test sees how much reading a reply held at most, whatever
// the sanitizers do to the process's size.
#pragma once

#include <cstddef>

namespace nortavine::testing_support {

// Counts from its start: the bytes held beyond what was held then. One at a time.
class HeapCount {
public:
    HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    std::size_t most_bytes() const; // the most held at once since the start
    std::size_t held_bytes() const; // held now

private:
    std::ptrdiff_t start_;
};

} // namespace nortavine::testing_support
