// The heap a test watches: this test program's operator new and delete count the bytes asked
// for while a HeapWatch lives (the bytes, not what malloc rounds them to, so the figures are the
// same under the sanitizers), and the most held at once. Blocks made before the watch, and those
// made on a thread that left itself uncounted (a local server's), are not counted.
#pragma once

#include <cstddef>

namespace nortavine::live_tv_testing {

class HeapWatch {
public:
    HeapWatch();
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;

    // Bytes of the blocks made while watching and not yet released.
    std::size_t held() const;
    // The most `held` has been.
    std::size_t most() const;
};

// What the calling thread allocates from now on is never counted.
void leave_thread_uncounted();

} // namespace nortavine::live_tv_testing
