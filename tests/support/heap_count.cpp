#include "heap_count.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// Under AddressSanitizer or ThreadSanitizer the blocks are counted through the sanitizer
// allocator's own hooks, and operator new and delete stay the sanitizer's: it still sees every
// block as the program made it (a write just before one, a new[] given back with delete). Without
// a sanitizer, operator new and delete are replaced and each block carries a small header.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NORTAVINE_HEAP_COUNT_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NORTAVINE_HEAP_COUNT_HOOKS 1
#endif
#endif

namespace {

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
    void restart_most() noexcept { most.store(held.load()); }
};

std::atomic<std::uint64_t> g_count{0}; // the count under way, 0 for none
std::atomic<std::uint64_t> g_counts{0};
Figures g_asked;
Figures g_given;
thread_local bool t_uncounted = false;

std::uint64_t counting_now() noexcept { return t_uncounted ? 0 : g_count.load(std::memory_order_relaxed); }

std::size_t at_least_none(std::int64_t bytes) { return static_cast<std::size_t>(std::max<std::int64_t>(0, bytes)); }

#ifdef NORTAVINE_HEAP_COUNT_HOOKS

} // namespace

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace {

// The blocks made during the count under way, with their sizes, so that giving back a block
// made before it takes nothing off. An open-addressing table in pages of its own (the hooks run
// inside the allocator, which they cannot call), under a spin lock.
class CountedBlocks {
public:
    void add(std::uintptr_t block, std::size_t asked, std::size_t given) noexcept {
        Lock lock(busy_);
        if ((used_ + 1) * 2 > capacity_ && !grow()) return; // out of memory: the block goes uncounted
        place(Entry{block, asked, given});
        ++used_;
    }

    // Takes the block out; false when it was not counted.
    bool take(std::uintptr_t block, std::size_t& asked, std::size_t& given) noexcept {
        if (used_.load(std::memory_order_relaxed) == 0) return false;
        Lock lock(busy_);
        if (capacity_ == 0) return false;
        std::size_t at = slot_of(block);
        while (entries_[at].block != block) {
            if (entries_[at].block == 0) return false;
            at = (at + 1) & (capacity_ - 1);
        }
        asked = entries_[at].asked;
        given = entries_[at].given;
        // Linear probing: the entries after the hole move back into it where their slot allows.
        std::size_t hole = at;
        for (std::size_t next = (hole + 1) & (capacity_ - 1); entries_[next].block != 0;
             next = (next + 1) & (capacity_ - 1)) {
            const std::size_t home = slot_of(entries_[next].block);
            if (((next - home) & (capacity_ - 1)) >= ((next - hole) & (capacity_ - 1))) {
                entries_[hole] = entries_[next];
                hole = next;
            }
        }
        entries_[hole] = Entry{};
        --used_;
        return true;
    }

    void clear() noexcept {
        Lock lock(busy_);
        if (entries_ != nullptr) ::munmap(entries_, capacity_ * sizeof(Entry));
        entries_ = nullptr;
        capacity_ = 0;
        used_ = 0;
    }

private:
    struct Entry {
        std::uintptr_t block = 0;
        std::size_t asked = 0;
        std::size_t given = 0;
    };
    struct Lock {
        explicit Lock(std::atomic_flag& flag) noexcept : flag_(flag) {
            while (flag_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { flag_.clear(std::memory_order_release); }
        std::atomic_flag& flag_;
    };

    std::size_t slot_of(std::uintptr_t block) const noexcept {
        return static_cast<std::size_t>((block >> 4) * 0x9e3779b97f4a7c15ULL >> 20) & (capacity_ - 1);
    }

    void place(const Entry& entry) noexcept {
        std::size_t at = slot_of(entry.block);
        while (entries_[at].block != 0) at = (at + 1) & (capacity_ - 1);
        entries_[at] = entry;
    }

    bool grow() noexcept {
        const std::size_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
        void* pages = ::mmap(nullptr, capacity * sizeof(Entry), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return false;
        Entry* old = entries_;
        const std::size_t old_capacity = capacity_;
        entries_ = static_cast<Entry*>(pages); // fresh pages are zero: every slot empty
        capacity_ = capacity;
        for (std::size_t i = 0; i < old_capacity; ++i)
            if (old[i].block != 0) place(old[i]);
        if (old != nullptr) ::munmap(old, old_capacity * sizeof(Entry));
        return true;
    }

    std::atomic_flag busy_;
    Entry* entries_ = nullptr;
    std::size_t capacity_ = 0;
    std::atomic<std::size_t> used_{0};
};

// Set up before any code runs and never torn down: blocks are given back until the process ends.
constinit CountedBlocks g_blocks;

void on_made(const volatile void* pointer, std::size_t size) {
    if (pointer == nullptr || counting_now() == 0) return;
    const auto block = reinterpret_cast<std::uintptr_t>(pointer);
    const std::size_t given = __sanitizer_get_allocated_size(pointer);
    g_blocks.add(block, size, given);
    g_asked.add(size);
    g_given.add(given);
}

void on_given_back(const volatile void* pointer) {
    if (pointer == nullptr) return;
    std::size_t asked = 0;
    std::size_t given = 0;
    if (!g_blocks.take(reinterpret_cast<std::uintptr_t>(pointer), asked, given)) return;
    g_asked.take(asked);
    g_given.take(given);
}

void start_counting() {
    static const bool installed = [] {
        return __sanitizer_install_malloc_and_free_hooks(&on_made, &on_given_back) != 0;
    }();
    if (!installed) std::abort(); // the sanitizer took no more hooks: nothing would be counted
    g_blocks.clear();
}

void stop_counting() { g_blocks.clear(); }

#else // no sanitizer: operator new and delete count, with a header before each block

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

// The room before a block of the given alignment: the header's, or the alignment itself.
std::size_t room_for(std::size_t align) noexcept { return std::max(align, kHeaderRoom); }

void* heap_count_take(std::size_t size, std::size_t align = kHeaderRoom) noexcept {
    const std::size_t room = room_for(align);
    void* block = align <= alignof(std::max_align_t)
                      ? std::malloc(size + room)
                      : std::aligned_alloc(room, (size + room + room - 1) / room * room);
    if (block == nullptr) return nullptr;
    const std::uint64_t count = counting_now();
    const Header header{size, ::malloc_usable_size(block) - room, count};
    std::memcpy(static_cast<char*>(block) + room - kHeaderRoom, &header, sizeof header);
    if (count != 0) {
        g_asked.add(header.asked);
        g_given.add(header.given);
    }
    return static_cast<char*>(block) + room;
}

void* heap_count_take_or_throw(std::size_t size, std::size_t align = kHeaderRoom) {
    if (void* block = heap_count_take(size, align)) return block;
    throw std::bad_alloc();
}

void heap_count_give(void* pointer, std::size_t align = kHeaderRoom) noexcept {
    if (pointer == nullptr) return;
    const std::size_t room = room_for(align);
    char* block = static_cast<char*>(pointer) - room;
    Header header{};
    std::memcpy(&header, block + room - kHeaderRoom, sizeof header);
    if (header.count != 0 && header.count == g_count.load(std::memory_order_relaxed)) {
        g_asked.take(header.asked);
        g_given.take(header.given);
    }
    std::free(block);
}

std::size_t align_of(std::align_val_t align) { return static_cast<std::size_t>(align); }

void start_counting() {}
void stop_counting() {}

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
void* operator new(std::size_t size, std::align_val_t align) { return heap_count_take_or_throw(size, align_of(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return heap_count_take_or_throw(size, align_of(align)); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return heap_count_take(size, align_of(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return heap_count_take(size, align_of(align));
}
void operator delete(void* block, std::align_val_t align) noexcept { heap_count_give(block, align_of(align)); }
void operator delete[](void* block, std::align_val_t align) noexcept { heap_count_give(block, align_of(align)); }
void operator delete(void* block, std::size_t, std::align_val_t align) noexcept { heap_count_give(block, align_of(align)); }
void operator delete[](void* block, std::size_t, std::align_val_t align) noexcept {
    heap_count_give(block, align_of(align));
}
void operator delete(void* block, std::align_val_t align, const std::nothrow_t&) noexcept {
    heap_count_give(block, align_of(align));
}
void operator delete[](void* block, std::align_val_t align, const std::nothrow_t&) noexcept {
    heap_count_give(block, align_of(align));
}

namespace {

#endif

const Figures& figures(nortavine::testing_support::HeapBytes bytes) {
    return bytes == nortavine::testing_support::HeapBytes::asked ? g_asked : g_given;
}

} // namespace

namespace nortavine::testing_support {

HeapCount::HeapCount(HeapBytes bytes) : bytes_(bytes) {
    // The figures start from nothing before blocks are counted in them.
    g_count.store(0);
    start_counting();
    g_asked.reset();
    g_given.reset();
    g_count.store(g_counts.fetch_add(1) + 1);
}

HeapCount::~HeapCount() {
    g_count.store(0);
    stop_counting();
}

std::size_t HeapCount::most_bytes() const { return at_least_none(figures(bytes_).most.load()); }

std::size_t HeapCount::held_bytes() const { return at_least_none(figures(bytes_).held.load()); }

void HeapCount::restart_most() {
    g_asked.restart_most();
    g_given.restart_most();
}

void leave_thread_uncounted() { t_uncounted = true; }

} // namespace nortavine::testing_support
