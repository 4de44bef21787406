#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

// What a task reads and writes that its caller owns (a fixture's server or harness, say).
struct CallerOwned {
    std::atomic<bool> ended{false};
};

// Waits `delay` on the runtime, then marks `owned` and answers `value`.
Task<int> answer_after(std::chrono::milliseconds delay, CallerOwned* owned, int value) {
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
    owned->ended = true;
    co_return value;
}

Task<int> throw_after(std::chrono::milliseconds delay, std::string why) {
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
    throw std::runtime_error(why);
}

class WaitForTask : public ::testing::Test {
protected:
    void SetUp() override { runtime = std::move(*Runtime::start()); }
    std::unique_ptr<Runtime> runtime;
};

TEST_F(WaitForTask, ATaskDoneInTimeGivesItsAnswerOrItsError) {
    CallerOwned owned;
    EXPECT_EQ(wait_for_task(runtime->handle(), answer_after(10ms, &owned, 7), 10s), 7);
    EXPECT_TRUE(owned.ended);
    try {
        wait_for_task(runtime->handle(), throw_after(10ms, "the shelf is missing"), 10s);
        ADD_FAILURE() << "the task's error did not reach the caller";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the shelf is missing");
    }
}

// A task past its limit still uses what its caller owns: the wait fails the caller only once the
// task has ended, so the caller can free it on the way out; the failure names the limit.
TEST_F(WaitForTask, ALateTaskFailsItsCallerOnlyOnceItHasEnded) {
    auto owned = std::make_unique<CallerOwned>();
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    try {
        // Whatever the task answers, it came too late.
        wait_for_task(runtime->handle(), answer_after(300ms, owned.get(), 7), 50ms);
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    EXPECT_TRUE(owned->ended) << "the wait gave up while the task still ran";
    owned.reset();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(failure.starts_with("task did not finish in time: it took ")) << failure;
    EXPECT_TRUE(failure.ends_with(" ms, its limit is 50 ms")) << failure;
}

// A task that never ends cannot be waited for to the end nor left running over what it uses:
// the process stops, saying why.
TEST_F(WaitForTask, ATaskThatNeverEndsStopsTheProcessSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallerOwned owned;
    EXPECT_DEATH(wait_for_task(runtime->handle(), answer_after(1h, &owned, 7), 50ms),
                 "task did not finish in time: still running after its limit of 50 ms; waiting for it to end\n"
                 "task did not finish in time: still running after 2050 ms \\(its limit is 50 ms\\); stopping the "
                 "process");
}

} // namespace
