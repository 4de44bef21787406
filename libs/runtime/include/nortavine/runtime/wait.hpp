// Running a task on the runtime from a plain thread and waiting for its result.
#pragma once

#include "nortavine/runtime/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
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

// A task still running past its limit holds what its caller made for it (servers, fixtures,
// the objects it reads): the wait may not return while it runs, or those would be freed under
// it. It is told at the limit and waited for as long again (two seconds at least); one that
// ends then fails its caller, one that does not ends the process.
inline void report_late_task(std::chrono::milliseconds limit) {
    std::fprintf(stderr, "task did not finish in time: still running after its limit of %lld ms; waiting for it to end\n",
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
}

inline std::chrono::milliseconds late_task_grace(std::chrono::milliseconds limit) {
    return std::max(limit, std::chrono::milliseconds(std::chrono::seconds(2)));
}

[[noreturn]] inline void abandon_late_task(std::chrono::milliseconds limit, std::chrono::milliseconds waited) {
    std::fprintf(stderr,
                 "task did not finish in time: still running after %lld ms (its limit is %lld ms); stopping the "
                 "process, as what the task uses cannot be freed under it\n",
                 static_cast<long long>(waited.count()), static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::abort();
}

inline std::string late_task_message(std::chrono::milliseconds limit, std::chrono::milliseconds took) {
    return "task did not finish in time: it took " + std::to_string(took.count()) + " ms, its limit is " +
           std::to_string(limit.count()) + " ms";
}

} // namespace detail

// For tests and tools that may block a thread: runs `task` on the runtime's workers and
// waits for its result, rethrowing what escaped it. A task not done within `limit` is a
// failure, told on stderr at once; the wait still returns only once the task has ended: then
// it throws std::runtime_error with the limit and the time taken (whatever the task answered).
// A task still running after as long again (at least two seconds more) aborts the process.
template <class T>
T wait_for_task(const RuntimeHandle& runtime, Task<T> task,
                std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto done = std::make_shared<std::promise<T>>();
    auto result = done->get_future();
    const auto start = std::chrono::steady_clock::now();
    asio::co_spawn(runtime.executor(), detail::settle<T>(std::move(task), std::move(done)), asio::detached);
    if (result.wait_for(limit) != std::future_status::ready) {
        detail::report_late_task(limit);
        const auto grace = detail::late_task_grace(limit);
        if (result.wait_for(grace) != std::future_status::ready) detail::abandon_late_task(limit, limit + grace);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        throw std::runtime_error(detail::late_task_message(limit, took));
    }
    return result.get();
}

} // namespace nortavine
