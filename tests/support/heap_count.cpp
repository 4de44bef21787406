#include "heap_count.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::ptrdiff_t> g_heap_count_held{0};
std::atomic<std::ptrdiff_t> g_heap_count_most{0};

void* heap_count_take(std::size_t size) noexcept {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) return nullptr;
    const auto bytes = static_cast<std::ptrdiff_t>(::malloc_usable_size(block));
    const std::ptrdiff_t now = g_heap_count_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::ptrdiff_t most = g_heap_count_most.load(std::memory_order_relaxed);
    while (now > most && !g_heap_count_most.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
    return block;
}

void* heap_count_take_or_throw(std::size_t size) {
    if (void* block = heap_count_take(size)) return block;
    throw std::bad_alloc();
}

void heap_count_give(void* block) noexcept {
    if (block == nullptr) return;
    g_heap_count_held.fetch_sub(static_cast<std::ptrdiff_t>(::malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return heap_count_take_or_throw(size); }
void* operator new[](std::size_t size) { return heap_count_take_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap_count_take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heap_count_take(size); }
void operator delete(void* block) noexcept { heap_count_give(block); }
void operator delete[](void* block) noexcept { heap_count_give(block); }
void operator delete(void* block, std::size_t) noexcept { heap_count_give(block); }
void operator delete[](void* block, std::size_t) noexcept { heap_count_give(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { heap_count_give(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { heap_count_give(block); }

namespace nortavine::testing_support {

HeapCount::HeapCount() : start_(g_heap_count_held.load()) { g_heap_count_most.store(start_); }

std::size_t HeapCount::most_bytes() const {
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, g_heap_count_most.load() - start_));
}

std::size_t HeapCount::held_bytes() const {
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, g_heap_count_held.load() - start_));
}

} // namespace nortavine::testing_support
