/*
 * Hands one permit from task to task, suspending coroutines instead of blocking threads. The mutex
 * guards the flags and the queue only briefly, and resuming happens after it is released. Once
 * open_all has run, acquire still returns, but with an empty Held.
 */
#include "link/permit.hpp"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <utility>

namespace nortavine::norta_account {

namespace {

// Queues or resumes one waiting task; it always resumes through its own executor, never inside
// the call that let the permit go.
struct Enter {
    std::mutex* mutex;
    bool* held;
    bool* open;
    std::deque<std::move_only_function<void()>>* waiting;

    template <class Handler>
    void operator()(Handler handler) {
        // Fetched before the handler is moved into the lambda.
        auto executor = asio::get_associated_executor(handler);
        std::move_only_function<void()> resume = [handler = std::move(handler), executor]() mutable {
            asio::post(executor, std::move(handler));
        };
        {
            std::lock_guard guard(*mutex);
            // Testing and queueing share one lock, so a release cannot slip between them and leave
            // this task waiting.
            if (!*open && *held) {
                waiting->push_back(std::move(resume));
                return;
            }
            if (!*open) *held = true;
        }
        resume();
    }
};

} // namespace

Task<AsyncPermit::Held> AsyncPermit::acquire() {
    Enter enter{&mutex_, &held_, &open_, &waiting_};
    auto entering = asio::async_initiate<const asio::use_awaitable_t<>&, void()>(std::move(enter), asio::use_awaitable);
    co_await std::move(entering);
    bool counted = false;
    {
        std::lock_guard guard(mutex_);
        // If the lock was opened meanwhile, there is no permit to give back.
        counted = !open_;
    }
    co_return counted ? Held(this) : Held();
}

void AsyncPermit::let_go() {
    std::move_only_function<void()> next;
    {
        std::lock_guard guard(mutex_);
        // With a waiter in line, held_ stays true, so a newcomer cannot overtake it.
        if (waiting_.empty() || open_) {
            held_ = false;
            return;
        }
        // The permit passes straight to the next task in line.
        next = std::move(waiting_.front());
        waiting_.pop_front();
    }
    next();
}

void AsyncPermit::open_all() {
    std::deque<std::move_only_function<void()>> waiting;
    {
        std::lock_guard guard(mutex_);
        open_ = true;
        held_ = false;
        // Emptied under the mutex, so no waiter is resumed twice.
        waiting.swap(waiting_);
    }
    for (auto& resume : waiting) resume();
}

} // namespace nortavine::norta_account
