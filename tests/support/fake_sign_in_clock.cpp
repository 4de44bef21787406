/*
 * Hands a poller a clock whose time is a stored value, and logs the sleeps it asks for. Both sleep
 * coroutines report to slept(), which alone decides whether time moves. The mutex lets a test call
 * advance() while the poller runs on another thread.
 */
#include "fake_sign_in_clock.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace nortavine::testing_support {

namespace {

Task<void> moving_sleep(FakeSignInClock* clock, std::chrono::milliseconds by) {
    clock->slept(by);
    co_return;
}

// A short real pause, so that a poller waiting for the user does not spin.
Task<void> standing_sleep(FakeSignInClock* clock, std::chrono::milliseconds by) {
    clock->slept(by);
    asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(2));
    co_await timer.async_wait(asio::use_awaitable);
}

} // namespace

SignInClock FakeSignInClock::clock() {
    SignInClock made;
    made.now = [this] { return now(); };
    if (sleeps_mode_ == Sleeps::MoveTime)
        made.sleep = [this](std::chrono::milliseconds by) { return moving_sleep(this, by); };
    else
        made.sleep = [this](std::chrono::milliseconds by) { return standing_sleep(this, by); };
    return made;
}

std::chrono::steady_clock::time_point FakeSignInClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeSignInClock::advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
}

void FakeSignInClock::slept(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(by);
    // Three sleeps of 5 s put now() 15 s ahead here, while under StandStill they are only logged
    // and advance() alone moves it.
    if (sleeps_mode_ == Sleeps::MoveTime) now_ += by;
}

std::vector<std::chrono::milliseconds> FakeSignInClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

} // namespace nortavine::testing_support
