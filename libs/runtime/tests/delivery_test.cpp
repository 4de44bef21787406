/*
 * Spawns coroutines on a live runtime through spawn_then and checks what their callbacks receive:
 * a value, a failure text or a cancellation, and no call at all once the runtime has shut down.
 * Coroutines report through shared atomics how far they got, while Delivery carries an outcome
 * from the worker back to the test thread. Latches and promises order the threads where a test
 * depends on it; elsewhere short sleeps or bounded polling give the workers time.
 */
#include "nortavine/runtime/runtime.hpp"

#include <asio/cancellation_state.hpp>
#include <asio/cancellation_type.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

// Bridges one task's callback, which runs on a worker, to a test thread waiting in get. The
// callback captures this, so the object must stay in place until the outcome has arrived.
template <class T>
struct Delivery {
    std::promise<TaskOutcome<T>> promise;
    std::future<TaskOutcome<T>> future = promise.get_future();
    std::atomic<int> calls{0};
    auto callback() {
        return [this](TaskOutcome<T> outcome) {
            // Counted before the promise is fulfilled, so a repeated call shows up here even
            // though its set_value would throw.
            ++calls;
            promise.set_value(std::move(outcome));
        };
    }
    TaskOutcome<T> get() {
        if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("nothing was delivered");
        return future.get();
    }
};

Task<int> answer(int value) { co_return value; }

Task<int> throws() {
    throw std::runtime_error("broken");
    // Unreachable, but the co_return makes this function a coroutine; without it the exception
    // would leave the call itself, before spawn_then had a task.
    co_return 0;
}

Task<int> sleeps(std::shared_ptr<std::atomic<bool>> woke) {
    asio::steady_timer timer(co_await asio::this_coro::executor, 1h);
    // A cancelled wait throws here, so woke is set only if the full hour passes.
    co_await timer.async_wait(asio::use_awaitable);
    woke->store(true);
    co_return 1;
}

class Delivered : public ::testing::Test {
protected:
    void SetUp() override { runtime = std::move(*Runtime::start(RuntimeOptions{2, 1})); }
    std::unique_ptr<Runtime> runtime;
};

TEST_F(Delivered, ValueAndFailure) {
    Delivery<int> value, failure;
    runtime->handle().spawn_then<int>(answer(42), CancelSource(), value.callback());
    runtime->handle().spawn_then<int>(throws(), CancelSource(), failure.callback());
    EXPECT_EQ(value.get(), 42);
    auto failed = failure.get();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, TaskFailure::Kind::Failed);
    EXPECT_EQ(failed.error().text, "broken");
}

Task<void> records(std::shared_ptr<std::atomic<bool>> ran) {
    ran->store(true);
    co_return;
}

// A source that is already cancelled makes spawn_delivering post the callback with the cancelled
// flag and never hand the coroutine to co_spawn.
TEST_F(Delivered, CancelledBeforeItStartsNeverRuns) {
    CancelSource cancel;
    cancel.cancel();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    Delivery<void> delivery;
    runtime->handle().spawn_then<void>(records(ran), cancel, delivery.callback());
    auto outcome = delivery.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, TaskFailure::Kind::Cancelled);
    EXPECT_FALSE(ran->load());
}

TEST_F(Delivered, CancelWhileWaitingEndsTheWaitOnce) {
    CancelSource cancel;
    auto woke = std::make_shared<std::atomic<bool>>(false);
    Delivery<int> delivery;
    runtime->handle().spawn_then<int>(sleeps(woke), cancel, delivery.callback());
    std::this_thread::sleep_for(30ms);
    cancel.cancel();
    cancel.cancel(); // a second call changes nothing
    auto outcome = delivery.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, TaskFailure::Kind::Cancelled);
    EXPECT_FALSE(woke->load());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(delivery.calls.load(), 1);
}

// The only blocking thread is busy; work queued behind it for a task that is then cancelled
// never runs.
Task<std::string> queued_blocking(RuntimeHandle runtime, std::shared_ptr<std::atomic<bool>> ran,
                                  std::latch* about_to_wait) {
    auto work = [ran] {
        ran->store(true);
        return 5;
    };
    // Counted down while the task still runs on its strand. The cancellation is posted to that
    // same strand, so it cannot get in before the task has suspended in run_blocking with its work
    // queued.
    if (about_to_wait) about_to_wait->count_down();
    auto result = co_await runtime.run_blocking(std::move(work));
    co_return result ? std::string("ran") : result.error();
}

// `signalled` is set as the cancellation reaches the task's strand, just before it is passed on
// to the blocking work the task waits for (as the default filter passes it on).
Task<std::string> then_steps_on(RuntimeHandle runtime, std::shared_ptr<std::atomic<bool>> ran,
                                std::shared_ptr<std::string> first, std::latch* about_to_wait,
                                std::shared_ptr<std::atomic<bool>> signalled) {
    auto tell = [signalled](asio::cancellation_type type) {
        if (type != asio::cancellation_type::none) signalled->store(true);
        return type;
    };
    auto terminal_only = asio::enable_terminal_cancellation();
    // The first filter admits terminal, the type spawn_delivering emits. The second sees it on its
    // way to the awaited operation; tell returns the type unchanged, so it only observes.
    co_await asio::this_coro::reset_cancellation_state(std::move(terminal_only), std::move(tell));
    *first = co_await queued_blocking(runtime, ran, about_to_wait);
    // The first call returned its reason as a plain value, but the task stays marked as cancelled.
    // The next co_await checks that mark and throws, so this second work never runs.
    co_return co_await queued_blocking(runtime, ran, nullptr); // throws: the task was cancelled
}

TEST_F(Delivered, CancellationReachesTheBlockingPool) {
    auto handle = runtime->handle();
    std::latch busy(1);
    std::promise<void> release;
    auto hold = [&busy, gate = release.get_future().share()] {
        busy.count_down();
        gate.wait();
    };
    // The lambda takes everything as parameters, which the coroutine frame keeps; captures would
    // die with the closure at the end of this statement.
    handle.spawn([](RuntimeHandle rt, decltype(hold) work) -> Task<void> {
        co_await rt.run_blocking(std::move(work));
    }(handle, hold));
    // Until hold is running, the blocking thread is free and could pick up the cancelled task's
    // work first.
    busy.wait();

    CancelSource cancel;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto first = std::make_shared<std::string>();
    Delivery<std::string> delivery;
    std::latch waiting(1);
    auto signalled = std::make_shared<std::atomic<bool>>(false);
    handle.spawn_then<std::string>(then_steps_on(handle, ran, first, &waiting, signalled), cancel,
                                   delivery.callback());
    waiting.wait();
    cancel.cancel();
    // The cancellation is signalled on the task's strand; the pool frees once it has come there.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!signalled->load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(signalled->load()) << "the cancellation reached the task";
    release.set_value();
    auto outcome = delivery.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, TaskFailure::Kind::Cancelled);
    EXPECT_EQ(*first, "the task was cancelled");
    EXPECT_FALSE(ran->load());
}

TEST(DeliveredAfterShutdown, NothingRunsAndTheExecutorIsEmpty) {
    auto runtime = std::move(*Runtime::start());
    auto handle = runtime->handle();
    runtime->shutdown();
    EXPECT_FALSE(handle.valid());
    // The handle outlives the pools: shutdown resets both contexts, and the getters then return an
    // empty executor.
    EXPECT_FALSE(static_cast<bool>(handle.executor()));
    EXPECT_FALSE(static_cast<bool>(handle.blocking_executor()));
    auto ran = std::make_shared<std::atomic<bool>>(false);
    bool called = false;
    handle.spawn_then<void>(records(ran), CancelSource(), [&called](TaskOutcome<void>) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(ran->load());
}

// Many tasks that finish at once, while they are being spawned and cancelled from other threads:
// the worker completing a task and the spawner registering its cancellation hand one
// registration over, and every task is delivered exactly once. ThreadSanitizer checks the
// hand-over in its build.
TEST_F(Delivered, ManyFastTasksAreDeliveredOnceEach) {
    // Four spawners with 2,000 tasks each make 8,000 deliveries. Each spawner cancels 1,000 of its
    // own: even i where s is 0 or 2, odd i where s is 1 or 3.
    constexpr int kSpawners = 4;
    constexpr int kTasksEach = 2'000;
    std::atomic<int> delivered{0};
    std::atomic<int> twice{0};
    std::latch go(kSpawners);
    std::vector<std::thread> spawners;
    for (int s = 0; s < kSpawners; ++s) {
        spawners.emplace_back([&, s] {
            go.arrive_and_wait();
            for (int i = 0; i < kTasksEach; ++i) {
                CancelSource cancel;
                // One flag per task: exchange returns the old value, so only a repeated call for
                // the same task finds true and raises twice.
                auto seen = std::make_shared<std::atomic<bool>>(false);
                runtime->handle().spawn_then<int>(answer(i), cancel, [&delivered, &twice, seen](TaskOutcome<int>) {
                    if (seen->exchange(true)) ++twice;
                    ++delivered;
                });
                // Every other task is cancelled straight away, racing its own completion.
                if ((i + s) % 2 == 0) cancel.cancel();
            }
        });
    }
    for (auto& spawner : spawners) spawner.join();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (delivered.load() < kSpawners * kTasksEach && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(delivered.load(), kSpawners * kTasksEach);
    // Needed beside the total, where one lost delivery and one doubled one would still add up to
    // 8,000.
    EXPECT_EQ(twice.load(), 0);
}

// A task still waiting when the runtime stops: its callback is destroyed without a call.
TEST(DeliveredAfterShutdown, PendingCallbackIsDroppedNotCalled) {
    auto runtime = std::move(*Runtime::start());
    auto woke = std::make_shared<std::atomic<bool>>(false);
    auto marker = std::make_shared<int>(1);
    std::weak_ptr<int> watch = marker;
    std::atomic<bool> called{false};
    runtime->handle().spawn_then<int>(sleeps(woke), CancelSource(),
                                      [marker, &called](TaskOutcome<int>) { called = true; });
    // From here the callback holds the only strong reference, so watch expires when the callback
    // is destroyed.
    marker.reset();
    std::this_thread::sleep_for(20ms);
    runtime->shutdown();
    // shutdown destroys pending handlers before it returns, so no further waiting is needed.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(called.load());
}

} // namespace
