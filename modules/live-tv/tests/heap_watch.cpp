/*
 * Replaces the global operator new and delete so that a header goes before each block and running
 * totals are kept while a watch is under way. A HeapWatch zeroes the totals, then publishes a new
 * watch number; allocate stamps blocks with it and release takes off those stamped with the
 * current one. The totals belong to the whole process, so watches can't overlap: a second would
 * reset the first.
 */
#include "heap_watch.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block starts with a header: the bytes asked for and the watch it was counted in (0 for
// none), so that releasing it later takes it off only that watch's figures.
struct Header {
    std::size_t size;
    std::uint64_t watch;
};
static_assert(sizeof(Header) <= alignof(std::max_align_t) * 2);
// A multiple of the strictest basic alignment, so the pointer handed out is aligned as well as
// malloc's own.
constexpr std::size_t kHeaderRoom = alignof(std::max_align_t) * 2;

std::atomic<std::uint64_t> g_watch{0}; // the watch under way, 0 for none
// Counts up and is never reset, so a block from an earlier watch can't match a later one.
std::atomic<std::uint64_t> g_watches{0};
std::atomic<std::int64_t> g_held{0};
std::atomic<std::int64_t> g_most{0};
thread_local bool t_uncounted = false;

void* allocate(std::size_t size) noexcept {
    void* block = std::malloc(size + kHeaderRoom);
    if (block == nullptr) return nullptr;
    const std::uint64_t watch = t_uncounted ? 0 : g_watch.load(std::memory_order_relaxed);
    const Header header{size, watch};
    std::memcpy(block, &header, sizeof header);
    if (watch != 0) {
        const auto bytes = static_cast<std::int64_t>(size);
        const std::int64_t held = g_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        std::int64_t most = g_most.load(std::memory_order_relaxed);
        // A failed exchange reloads `most`, so the loop ends once this thread or another has
        // stored a figure at least as high.
        while (held > most && !g_most.compare_exchange_weak(most, held, std::memory_order_relaxed)) {
        }
    }
    return static_cast<char*>(block) + kHeaderRoom;
}

void* allocate_or_throw(std::size_t size) {
    void* block = allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - kHeaderRoom;
    Header header{};
    std::memcpy(&header, block, sizeof header);
    // A block left from an earlier watch would otherwise pull this one's total below zero.
    if (header.watch != 0 && header.watch == g_watch.load(std::memory_order_relaxed))
        g_held.fetch_sub(static_cast<std::int64_t>(header.size), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }

namespace nortavine::live_tv_testing {

HeapWatch::HeapWatch() {
    g_held.store(0);
    g_most.store(0);
    // Published last, so counting under the new number starts from zeroed totals.
    g_watch.store(g_watches.fetch_add(1) + 1);
}

HeapWatch::~HeapWatch() { g_watch.store(0); }

std::size_t HeapWatch::held() const { return static_cast<std::size_t>(std::max<std::int64_t>(0, g_held.load())); }

std::size_t HeapWatch::most() const { return static_cast<std::size_t>(std::max<std::int64_t>(0, g_most.load())); }

void leave_thread_uncounted() { t_uncounted = true; }

} // namespace nortavine::live_tv_testing
