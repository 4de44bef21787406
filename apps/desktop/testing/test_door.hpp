// A door a fake service's answer waits behind until the test opens it (at most 5 s, so that a
// test whose code never opens it still ends): how the scenarios hold an answer back to let
// something else happen first.
#pragma once

#include "nortavine/runtime/runtime.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <memory>

namespace nortavine::desktop::scene_support {

class Door {
public:
    void open() { open_ = true; }
    void close() { open_ = false; }
    Task<void> pass() const {
        auto executor = co_await asio::this_coro::executor;
        asio::steady_timer timer(executor);
        for (int i = 0; i < 2500 && !open_; ++i) {
            timer.expires_after(std::chrono::milliseconds(2));
            co_await timer.async_wait(asio::use_awaitable);
        }
    }

private:
    std::atomic<bool> open_{true};
};

inline std::shared_ptr<Door> closed_door() {
    auto door = std::make_shared<Door>();
    door->close();
    return door;
}

} // namespace nortavine::desktop::scene_support
