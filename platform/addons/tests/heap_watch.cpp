/*
 * Replaces the program's global operator new and delete so that a block's usable size is added to
 * one shared counter when it is handed out and taken off when it is released, with the highest sum
 * kept beside it. A HeapWatch notes the counter when it is built and reports both figures relative
 * to that. Building one also resets the shared peak, so a second one would disturb the first.
 */
#include "heap_watch.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::ptrdiff_t> g_heap_watch_held{0};
std::atomic<std::ptrdiff_t> g_heap_watch_peak{0};

void* heap_watch_allocate(std::size_t size) noexcept {
    // operator new must give a non-null pointer even for 0 bytes, so such a request becomes 1.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) return nullptr;
    const auto bytes = static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    const std::ptrdiff_t now = g_heap_watch_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::ptrdiff_t peak = g_heap_watch_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this sum is stored or another thread
    // has stored one at least as high.
    while (now > peak && !g_heap_watch_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return block;
}

void* heap_watch_allocate_or_throw(std::size_t size) {
    void* block = heap_watch_allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void heap_watch_release(void* block) noexcept {
    if (block == nullptr) return;
    // The size must be read before free, with the same call that counted it.
    g_heap_watch_held.fetch_sub(static_cast<std::ptrdiff_t>(::malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return heap_watch_allocate_or_throw(size); }
void* operator new[](std::size_t size) { return heap_watch_allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap_watch_allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heap_watch_allocate(size); }
void operator delete(void* block) noexcept { heap_watch_release(block); }
void operator delete[](void* block) noexcept { heap_watch_release(block); }
void operator delete(void* block, std::size_t) noexcept { heap_watch_release(block); }
void operator delete[](void* block, std::size_t) noexcept { heap_watch_release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { heap_watch_release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { heap_watch_release(block); }

namespace nortavine::testing_support {

HeapWatch::HeapWatch() : start_(g_heap_watch_held.load()) { g_heap_watch_peak.store(start_); }

std::size_t HeapWatch::peak_bytes() const {
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, g_heap_watch_peak.load() - start_));
}

std::size_t HeapWatch::held_bytes() const {
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, g_heap_watch_held.load() - start_));
}

} // namespace nortavine::testing_support
