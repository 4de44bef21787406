// The heap count the bound tests and the benches read: what it counts, and that in a sanitizer
// build the sanitizer still sees every block as the program made it.
#include "heap_count.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nortavine::testing_support {
namespace {

TEST(HeapCount, CountsTheBlocksMadeWhileItLives) {
    auto before = std::make_unique<std::vector<char>>(std::size_t{1} << 20);
    std::size_t held_after_made = 0;
    std::size_t held_after_given_back = 0;
    std::size_t most = 0;
    {
        HeapCount count(HeapBytes::asked);
        auto made = std::make_unique<std::vector<char>>(std::size_t{4} << 20);
        held_after_made = count.held_bytes();
        before.reset(); // made before the count: taken off nothing
        EXPECT_EQ(count.held_bytes(), held_after_made);
        made.reset();
        held_after_given_back = count.held_bytes();
        most = count.most_bytes();
    }
    EXPECT_GE(held_after_made, std::size_t{4} << 20);
    EXPECT_LT(held_after_made, (std::size_t{4} << 20) + 4096);
    EXPECT_LT(held_after_given_back, std::size_t{4096});
    EXPECT_GE(most, std::size_t{4} << 20);
}

TEST(HeapCount, AThreadLeftUncountedIsNotCountedAndTheMostRestarts) {
    HeapCount count(HeapBytes::given);
    std::thread([] {
        leave_thread_uncounted();
        std::vector<char> server_side(std::size_t{8} << 20);
        server_side[0] = 1;
    }).join();
    EXPECT_LT(count.most_bytes(), std::size_t{1} << 20);

    auto held = std::make_unique<std::string>(std::size_t{2} << 20, 'x');
    { std::vector<char> gone(std::size_t{3} << 20); }
    EXPECT_GE(count.most_bytes(), std::size_t{5} << 20);
    count.restart_most();
    EXPECT_LT(count.most_bytes(), std::size_t{3} << 20);
    EXPECT_GE(count.most_bytes(), std::size_t{2} << 20);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// A block's first byte less one and a new[] given back with delete are reported as in a program
// that counts nothing: the count keeps no header before the blocks nor its own operator new.
TEST(HeapCountDeathTest, TheSanitizerStillSeesEveryBlock) {
    if (!kAddressSanitizer) GTEST_SKIP() << "only AddressSanitizer checks the blocks";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            HeapCount count(HeapBytes::given);
            char* volatile block = new char[16];
            block[-1] = 1;
            delete[] block;
        },
        "heap-buffer-overflow");
    EXPECT_DEATH(
        {
            HeapCount count(HeapBytes::given);
            int* volatile block = new int[4];
            delete block;
        },
        "alloc-dealloc-mismatch");
}

} // namespace
} // namespace nortavine::testing_support
