/*
 * Replaces the global operator new and delete so that each block carries its asked-for size in
 * front, letting a free subtract exactly what its allocation added to the live total that HeapStep
 * measures against.
 */
#include "counted_heap.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};
thread_local bool t_uncounted = false;
// Each block starts with its size, marked when it was not counted.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t kUncountedMark = std::size_t{1} << 63;

void* counted_alloc(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t mark = t_uncounted ? (size | kUncountedMark) : size;
    std::memcpy(block, &mark, sizeof mark);
    if (!t_uncounted) {
        const auto bytes = static_cast<std::int64_t>(size);
        const std::int64_t live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        std::int64_t peak = g_peak.load(std::memory_order_relaxed);
        // A failed exchange reloads peak, so the loop ends once this thread's value is stored or
        // another thread's is at least as high.
        while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return static_cast<char*>(block) + kHeader;
}

void counted_free(void* p) {
    if (p == nullptr) return;
    char* block = static_cast<char*>(p) - kHeader;
    std::size_t mark = 0;
    std::memcpy(&mark, block, sizeof mark);
    // The block's own mark decides, not the freeing thread's flag, so a block may be freed on
    // another thread and the total still balances.
    if ((mark & kUncountedMark) == 0) g_live.fetch_sub(static_cast<std::int64_t>(mark), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace nortavine::bench {

std::int64_t heap_held() { return g_live.load(); }

// Restarts the shared peak: with 100 bytes held, making 50, then freeing them, gives peak 50 and
// held 0.
HeapStep::HeapStep() : before_(g_live.load()) { g_peak.store(before_); }

std::int64_t HeapStep::held() const { return g_live.load() - before_; }

std::int64_t HeapStep::peak() const { return g_peak.load() - before_; }

void leave_thread_uncounted() { t_uncounted = true; }

} // namespace nortavine::bench
