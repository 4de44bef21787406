#include "heap_count.hpp"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Each block starts with a header: its bytes in both measures and the count it was counted in (0
// for none), so that giving it back later takes it off only that count's figures. The room keeps
// the block's own alignment, and is a multiple of malloc's granule so that the usable size less
// the room is what malloc would have given the block alone.
struct Header {
    std::size_t asked;
    std::size_t given;
    std::uint64_t count;
};
constexpr std::size_t kHeaderRoom = alignof(std::max_align_t) * 2;
static_assert(sizeof(Header) <= kHeaderRoom);

struct Figures {
    std::atomic<std::int64_t> held{0};
    std::atomic<std::int64_t> most{0};

    void add(std::size_t size) noexcept {
        const auto bytes = static_cast<std::int64_t>(size);
        const std::int64_t now = held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        std::int64_t before = most.load(std::memory_order_relaxed);
        while (now > before && !most.compare_exchange_weak(before, now, std::memory_order_relaxed)) {
        }
    }
    void take(std::size_t size) noexcept { held.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed); }
    void reset() noexcept {
        held.store(0);
        most.store(0);
    }
};

std::atomic<std::uint64_t> g_count{0}; // the count under way, 0 for none
std::atomic<std::uint64_t> g_counts{0};
Figures g_asked;
Figures g_given;
thread_local bool t_uncounted = false;

void* heap_count_take(std::size_t size) noexcept {
    void* block = std::malloc(size + kHeaderRoom);
    if (block == nullptr) return nullptr;
    const std::uint64_t count = t_uncounted ? 0 : g_count.load(std::memory_order_relaxed);
    const Header header{size, ::malloc_usable_size(block) - kHeaderRoom, count};
    std::memcpy(block, &header, sizeof header);
    if (count != 0) {
        g_asked.add(header.asked);
        g_given.add(header.given);
    }
    return static_cast<char*>(block) + kHeaderRoom;
}

void* heap_count_take_or_throw(std::size_t size) {
    if (void* block = heap_count_take(size)) return block;
    throw std::bad_alloc();
}

void heap_count_give(void* pointer) noexcept {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - kHeaderRoom;
    Header header{};
    std::memcpy(&header, block, sizeof header);
    if (header.count != 0 && header.count == g_count.load(std::memory_order_relaxed)) {
        g_asked.take(header.asked);
        g_given.take(header.given);
    }
    std::free(block);
}

const Figures& figures(nortavine::testing_support::HeapBytes bytes) {
    return bytes == nortavine::testing_support::HeapBytes::asked ? g_asked : g_given;
}

std::size_t at_least_none(std::int64_t bytes) { return static_cast<std::size_t>(std::max<std::int64_t>(0, bytes)); }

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

HeapCount::HeapCount(HeapBytes bytes) : bytes_(bytes) {
    // The figures start from nothing before blocks are counted in them.
    g_asked.reset();
    g_given.reset();
    g_count.store(g_counts.fetch_add(1) + 1);
}

HeapCount::~HeapCount() { g_count.store(0); }

std::size_t HeapCount::most_bytes() const { return at_least_none(figures(bytes_).most.load()); }

std::size_t HeapCount::held_bytes() const { return at_least_none(figures(bytes_).held.load()); }

void leave_thread_uncounted() { t_uncounted = true; }

} // namespace nortavine::testing_support
