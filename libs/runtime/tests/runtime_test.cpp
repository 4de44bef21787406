#include "nortavine/runtime/runtime.hpp"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>
#include <pthread.h>
#include <stdexcept>
#include <string>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

std::string thread_name() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

} // namespace

TEST(Runtime, BlockingWorkRunsOnThePoolAndResumesOnAWorker) {
    auto runtime = Runtime::start();
    ASSERT_TRUE(runtime);
    auto handle = (*runtime)->handle();
    std::promise<std::tuple<std::string, std::string, int>> done;
    handle.spawn([](RuntimeHandle rt, auto* promise) -> Task<void> {
        auto names = [] { return std::make_pair(thread_name(), 42); };
        auto result = co_await rt.run_blocking(names);
        promise->set_value({result->first, thread_name(), result->second});
    }(handle, &done));
    auto [blocking, worker, value] = done.get_future().get();
    EXPECT_EQ(blocking, "nortavine-block");
    EXPECT_EQ(worker, "nortavine-work");
    EXPECT_EQ(value, 42);
}

// g++ 12 corrupts lambdas and braced temporaries built inside a co_await operand, so work is
// always a named local; captures that fit a string's inline buffer showed the fault.
TEST(Runtime, BlockingWorkKeepsItsCapturesIntact) {
    auto runtime = Runtime::start();
    auto handle = (*runtime)->handle();
    std::promise<std::string> done;
    handle.spawn([](RuntimeHandle rt, std::promise<std::string>* promise) -> Task<void> {
        std::string shorty = "ab", empty;
        auto concatenate = [shorty, empty] { return shorty + empty + "c"; };
        auto result = co_await rt.run_blocking(std::move(concatenate));
        auto touch = [shorty] { (void)shorty.size(); };
        auto nothing = co_await rt.run_blocking(touch);
        promise->set_value(result.value_or("failed") + (nothing ? "" : "!"));
    }(handle, &done));
    EXPECT_EQ(done.get_future().get(), "abc");
}

TEST(Runtime, BlockingWorkThatThrowsGivesItsReason) {
    auto runtime = Runtime::start();
    auto handle = (*runtime)->handle();
    std::promise<std::expected<int, std::string>> done;
    handle.spawn([](RuntimeHandle rt, auto* promise) -> Task<void> {
        auto fail = []() -> int { throw std::runtime_error("disk on fire"); };
        promise->set_value(co_await rt.run_blocking(fail));
    }(handle, &done));
    auto result = done.get_future().get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "disk on fire");
}

TEST(Runtime, ATaskThatThrowsDoesNotStopTheWorkers) {
    auto runtime = Runtime::start(RuntimeOptions{1, 1});
    auto handle = (*runtime)->handle();
    handle.spawn([]() -> Task<void> {
        throw std::runtime_error("boom");
        co_return;
    }());
    std::promise<void> done;
    handle.spawn([](std::promise<void>* promise) -> Task<void> {
        promise->set_value();
        co_return;
    }(&done));
    EXPECT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

TEST(Runtime, ShutdownJoinsThreadsAndDropsPendingWork) {
    auto runtime = Runtime::start();
    auto handle = (*runtime)->handle();
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    // A task parked on a long timer keeps `held` alive until the runtime drops it.
    handle.spawn([](std::shared_ptr<int>, RuntimeHandle rt) -> Task<void> {
        asio::steady_timer timer(rt.executor(), 1h);
        co_await timer.async_wait(asio::use_awaitable);
    }(std::move(held), handle));
    std::this_thread::sleep_for(20ms);
    (*runtime)->shutdown();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(handle.valid());
    handle.spawn([]() -> Task<void> { co_return; }()); // dropped, no crash
    (*runtime)->shutdown();                              // idempotent
}

// Shutting down while one blocking task runs and another waits in the queue: the queued one
// holds work on the workers, so the pools must be emptied before either goes away (a
// use-after-free under the sanitizers otherwise). The running work finishes, the queued one is
// dropped, and everything the waiting tasks held is released.
TEST(Runtime, ShutdownWhileBlockingWorkIsInFlight) {
    auto runtime = Runtime::start(RuntimeOptions{2, 1});
    auto handle = (*runtime)->handle();
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::latch second_waiting(1);
    auto finished = std::make_shared<std::atomic<int>>(0);
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;

    auto caller = [](RuntimeHandle rt, std::promise<void>* began, std::latch* waiting, std::shared_future<void> hold,
                     std::shared_ptr<std::atomic<int>> done, std::shared_ptr<int> keep) -> Task<void> {
        auto slow = [began, hold, done] {
            if (began) began->set_value();
            hold.wait();
            ++*done;
            return std::string(64, 'x');
        };
        if (waiting) waiting->count_down();
        auto result = co_await rt.run_blocking(std::move(slow));
        (void)result;
        (void)keep;
    };
    handle.spawn(caller(handle, &started, nullptr, gate, finished, nullptr));
    started.get_future().wait();
    handle.spawn(caller(handle, nullptr, &second_waiting, gate, finished, std::move(held)));
    second_waiting.wait();
    // The running work is let go once the shutdown has stopped the blocking pool, so that its
    // thread takes nothing more from the queue. The pool cannot go away before: shutdown() joins
    // the thread still running the work first.
    auto& blocking = static_cast<asio::io_context&>(asio::query(handle.blocking_executor(), asio::execution::context));
    std::thread releaser([&release, &blocking] {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!blocking.stopped() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        release.set_value();
    });
    (*runtime)->shutdown();
    releaser.join();
    EXPECT_EQ(finished->load(), 1) << "the running work finishes; the queued one never starts";
    EXPECT_TRUE(watch.expired()) << "the task still waiting was not released";
    EXPECT_FALSE(handle.valid());
}
