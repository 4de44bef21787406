#include "nortavine/runtime/once_signal.hpp"

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace nortavine {

void OnceSignal::set() {
    std::vector<std::move_only_function<void()>> waiters;
    {
        std::lock_guard lock(mutex_);
        if (set_) return;
        set_ = true;
        waiters.swap(waiters_);
    }
    for (auto& wake : waiters) wake();
}

bool OnceSignal::is_set() const {
    std::lock_guard lock(mutex_);
    return set_;
}

std::size_t OnceSignal::waiting() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

Task<void> OnceSignal::wait() {
    // The initiation runs once this coroutine is suspended; the look and the enlisting share the
    // lock with set, so the moment cannot slip between them.
    auto initiate = [this](auto handler) {
        std::unique_lock lock(mutex_);
        if (set_) {
            lock.unlock();
            asio::post(std::move(handler));
            return;
        }
        waiters_.emplace_back([handler = std::move(handler)]() mutable { asio::post(std::move(handler)); });
    };
    co_await asio::async_initiate<const asio::use_awaitable_t<>, void()>(std::move(initiate), asio::use_awaitable);
}

} // namespace nortavine
