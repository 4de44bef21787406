// The heap of a test or bench program that links this (heap_count.cpp): the blocks made while a
// HeapCount lives are counted, so a test sees how much reading a reply or filling a cache holds
// at most and at the end, whatever the sanitizers do to the process's size. Blocks made before
// the count, and those made on a thread that left itself uncounted (a local server's), are not
// counted. In a sanitizer build the sanitizer's allocator reports every block made (malloc's too)
// and keeps checking them all; elsewhere the program's operator new and delete count.
#pragma once

#include <cstddef>

namespace nortavine::testing_support {

// What a counted byte is.
enum class HeapBytes {
    // What malloc gave each block (its usable size, the count's own header aside): what the
    // process really holds, malloc's rounding included.
    given,
    // What each new asked for: the figure that a record's own count of its buffers (a text's
    // capacity and its terminator, an array's elements) can match to the byte.
    asked,
};

// Counts from its start: the bytes of the blocks made since then and not yet given back, and the
// most they have been. One at a time.
class HeapCount {
public:
    explicit HeapCount(HeapBytes bytes);
    ~HeapCount();
    HeapCount(const HeapCount&) = delete;
    HeapCount& operator=(const HeapCount&) = delete;

    std::size_t most_bytes() const; // the most held at once since the start
    std::size_t held_bytes() const; // held now
    // The most held at once counts again from what is held now (one step of a longer count).
    void restart_most();

private:
    HeapBytes bytes_;
};

// What the calling thread makes from now on is never counted, by this count or a later one.
void leave_thread_uncounted();

} // namespace nortavine::testing_support
