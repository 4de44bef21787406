// Running a task on the runtime from a plain thread and waiting for its result.
#pragma once

#include "nortavine/runtime/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace nortavine {

namespace detail {

// The task and the promise travel as parameters, never captures (g++ 12 loses captures of
// coroutine lambdas). The promise is shared so a task that outlives the wait can still settle it.
template <class T>
Task<void> settle(Task<T> task, std::shared_ptr<std::promise<T>> done) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            done->set_value();
        } else {
            done->set_value(co_await std::move(task));
        }
    } catch (...) {
        done->set_exception(std::current_exception());
    }
}

} // namespace detail

// For tests and tools that may block a thread: runs `task` on the runtime's workers and
// waits for its result, rethrowing what escaped it; throws if it is not done within `limit`.
template <class T>
T wait_for_task(const RuntimeHandle& runtime, Task<T> task,
                std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto done = std::make_shared<std::promise<T>>();
    auto result = done->get_future();
    asio::co_spawn(runtime.executor(), detail::settle<T>(std::move(task), std::move(done)), asio::detached);
    if (result.wait_for(limit) != std::future_status::ready) throw std::runtime_error("task did not finish in time");
    return result.get();
}

} // namespace nortavine
