/*
 * Checks that gather and gather_all run tasks side by side, return results in the given order, let
 * the other tasks end before a failure comes out, and pass a cancellation on to the tasks. Timer
 * coroutines stand in for work, wrapped in a coroutine that awaits them together; wait_for_task
 * blocks the test thread on it, while the cancellation test goes through spawn_then. The shared
 * finished counter shows how many waits ran to their end.
 */
#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

Task<int> after(std::chrono::milliseconds delay, int value, std::shared_ptr<std::atomic<int>> finished) {
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
    // Reached only when the timer expires, since a cancelled wait throws from the co_await above.
    ++*finished;
    co_return value;
}

Task<int> failing_after(std::chrono::milliseconds delay, std::string why) {
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
    throw std::runtime_error(why);
}

Task<std::vector<int>> gather_delays(std::vector<std::chrono::milliseconds> delays,
                                     std::shared_ptr<std::atomic<int>> finished) {
    std::vector<Task<int>> tasks;
    // Each task returns its own index, so the result shows which slot it landed in.
    for (std::size_t i = 0; i < delays.size(); ++i) tasks.push_back(after(delays[i], static_cast<int>(i), finished));
    auto results = co_await gather(std::move(tasks));
    co_return results;
}

class Gather : public ::testing::Test {
protected:
    void SetUp() override { runtime = std::move(*Runtime::start()); }
    std::unique_ptr<Runtime> runtime;
};

TEST_F(Gather, RunsTogetherAndKeepsTheGivenOrder) {
    auto finished = std::make_shared<std::atomic<int>>(0);
    // The last task ends first; the results still come back in the tasks' order.
    std::vector<std::chrono::milliseconds> delays{400ms, 300ms, 200ms, 100ms, 10ms};
    const auto start = std::chrono::steady_clock::now();
    auto results = wait_for_task(runtime->handle(), gather_delays(delays, finished));
    const auto took = std::chrono::steady_clock::now() - start;
    // Filled in order of completion, this would read 4, 3, 2, 1, 0.
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(finished->load(), 5);
    // One after another the delays add up to 1,010 ms; together they take about 400 ms, the
    // longest one.
    EXPECT_LT(took, 900ms) << "the tasks ran one after another";
}

TEST_F(Gather, NoTasksIsNoWait) {
    auto finished = std::make_shared<std::atomic<int>>(0);
    // With nothing to wait for, gather must still resume its caller and return an empty vector.
    EXPECT_TRUE(wait_for_task(runtime->handle(), gather_delays({}, finished)).empty());
}

Task<std::string> first_failure_wins(std::shared_ptr<std::atomic<int>> finished) {
    std::vector<Task<int>> tasks;
    tasks.push_back(after(150ms, 0, finished));
    tasks.push_back(failing_after(100ms, "second"));
    tasks.push_back(failing_after(1ms, "third"));
    tasks.push_back(after(50ms, 3, finished));
    try {
        // The third task fails at 1 ms and the second at 100 ms, but the failure that stands first
        // in the list wins, giving "second".
        co_await gather(std::move(tasks));
    } catch (const std::exception& e) {
        co_return std::string(e.what());
    }
    co_return std::string("no failure");
}

TEST_F(Gather, TheFirstFailureInOrderIsRethrownAfterAllHaveEnded) {
    auto finished = std::make_shared<std::atomic<int>>(0);
    EXPECT_EQ(wait_for_task(runtime->handle(), first_failure_wins(finished)), "second");
    // Both successful tasks count: the one due at 150 ms ends after both failures, so gather
    // neither returned early nor cancelled it.
    EXPECT_EQ(finished->load(), 2);
}

Task<std::string> text_after(std::chrono::milliseconds delay, std::string text) {
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
    co_return text;
}

Task<std::tuple<int, std::string>> mixed(std::shared_ptr<std::atomic<int>> finished) {
    auto number = after(100ms, 7, finished);
    auto text = text_after(100ms, "seven");
    auto both = co_await gather_all(std::move(number), std::move(text));
    co_return both;
}

Task<std::tuple<int, std::string>> one_after_another(std::shared_ptr<std::atomic<int>> finished) {
    auto number = co_await after(100ms, 7, finished);
    auto text = co_await text_after(100ms, "seven");
    co_return std::tuple<int, std::string>(number, std::move(text));
}

TEST_F(Gather, TasksOfDifferentTypes) {
    auto finished = std::make_shared<std::atomic<int>>(0);
    // The same two waits one after the other, in this run: a loaded machine slows both alike.
    auto start = std::chrono::steady_clock::now();
    // Only the time matters here: two 100 ms waits in turn take at least 200 ms, against about 100
    // ms for gather_all.
    wait_for_task(runtime->handle(), one_after_another(finished));
    const auto in_turn = std::chrono::steady_clock::now() - start;
    start = std::chrono::steady_clock::now();
    auto [number, text] = wait_for_task(runtime->handle(), mixed(finished));
    EXPECT_LT(std::chrono::steady_clock::now() - start, in_turn) << "the tasks ran one after another";
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, "seven");
}

TEST_F(Gather, CancellingTheCallerCancelsEveryTask) {
    auto finished = std::make_shared<std::atomic<int>>(0);
    CancelSource cancel;
    std::promise<TaskOutcome<std::vector<int>>> done;
    std::vector<std::chrono::milliseconds> delays{1h, 1h, 1h};
    runtime->handle().spawn_then<std::vector<int>>(
        gather_delays(delays, finished), cancel,
        [&done](TaskOutcome<std::vector<int>> outcome) { done.set_value(std::move(outcome)); });
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    cancel.cancel();
    // Taking the future after the cancellation loses nothing, because the promise keeps an outcome
    // set earlier.
    auto future = done.get_future();
    // Generous bounds for a loaded machine, all far below the tasks' hour.
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    auto outcome = future.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, TaskFailure::Kind::Cancelled);
    // None of the one-hour waits ran out, so the outcome came from cancelling them rather than
    // from a task reaching its end.
    EXPECT_EQ(finished->load(), 0);
}

} // namespace
