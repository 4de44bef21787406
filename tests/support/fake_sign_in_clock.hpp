// A sign-in poller's clock that the test moves. Every sleep of the poller is recorded; by
// default it returns at once with the clock moved on by its length, so that a poller runs to
// its deadline without waiting. With Sleeps::StandStill a sleep moves nothing and pauses for a
// moment of real time, so that a poller waiting for the user keeps polling until the test
// moves the clock.
#pragma once

#include "nortavine/host/sign_in.hpp"

#include <chrono>
#include <mutex>
#include <vector>

namespace nortavine::testing_support {

class FakeSignInClock {
public:
    enum class Sleeps { MoveTime, StandStill };
    explicit FakeSignInClock(Sleeps sleeps = Sleeps::MoveTime) : sleeps_mode_(sleeps) {}

    // The clock for the poller; it refers to this object, which must outlive the poller.
    SignInClock clock();
    std::chrono::steady_clock::time_point now() const;
    void advance(std::chrono::milliseconds by);
    // The lengths of the sleeps asked so far, in order.
    std::vector<std::chrono::milliseconds> sleeps() const;
    void slept(std::chrono::milliseconds by);

private:
    Sleeps sleeps_mode_;
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::now();
    std::vector<std::chrono::milliseconds> sleeps_;
};

} // namespace nortavine::testing_support
