#include "nortavine/runtime/once_signal.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace nortavine;
using namespace std::chrono_literals;

namespace {

Task<void> wait_then_count(std::shared_ptr<OnceSignal> signal, std::shared_ptr<std::atomic<int>> resumed) {
    co_await signal->wait();
    ++*resumed;
}

bool eventually(const std::function<bool()>& done) {
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Waiters enlisted before the moment all resume once it is set from another thread, and not
// before; a wait that begins after it returns at once; setting it again changes nothing.
TEST(OnceSignal, WakesEveryWaiterOnceAndLetsLaterWaitsThrough) {
    auto runtime = std::move(*Runtime::start());
    auto signal = std::make_shared<OnceSignal>();
    auto resumed = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 5; ++i) runtime->handle().spawn(wait_then_count(signal, resumed));
    ASSERT_TRUE(eventually([&] { return signal->waiting() == 5; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(resumed->load(), 0);
    EXPECT_FALSE(signal->is_set());

    std::thread([signal] { signal->set(); }).join();
    EXPECT_TRUE(eventually([&] { return resumed->load() == 5; }));
    EXPECT_EQ(signal->waiting(), 0U);
    signal->set();
    wait_for_task(runtime->handle(), signal->wait(), 5s);
    EXPECT_EQ(resumed->load(), 5);
}

} // namespace
