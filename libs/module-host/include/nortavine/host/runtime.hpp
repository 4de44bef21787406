// The background runtime: four worker threads for services and application tasks, a
// blocking pool for SQLite statements and other blocking library calls, and timers.
#pragma once

#include "nortavine/contracts/service.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace nortavine {

struct RuntimeOptions {
    unsigned workers = 4;
    unsigned blocking_threads = 16;
};

namespace detail {
struct RuntimeCore;
}

// A cheap, copyable reference to the runtime. Spawning on a runtime that has shut down
// drops the task.
class RuntimeHandle {
public:
    RuntimeHandle() = default;
    explicit RuntimeHandle(std::shared_ptr<detail::RuntimeCore> core) : core_(std::move(core)) {}

    bool valid() const;
    // The executor of the worker threads.
    asio::any_io_executor executor() const;
    // The executor of the blocking pool.
    asio::any_io_executor blocking_executor() const;

    // Starts a task on the workers; nobody waits for it. A failure that escapes the task
    // is logged and otherwise ignored.
    void spawn(Task<void> task) const;

    // Runs `work` on the blocking pool and resumes the caller on its own executor with the
    // result, or with the reason the work did not finish (it threw, or the runtime stopped).
    // `work` is taken by reference: callers write co_await run_blocking([..] {..}) and the
    // temporary lives until that co_await completes.
    template <class F>
    auto run_blocking(F&& work) const -> Task<std::expected<std::invoke_result_t<std::decay_t<F>&>, std::string>>;

private:
    std::shared_ptr<detail::RuntimeCore> core_;
};

class Runtime {
public:
    // Builds the runtime and starts its threads, or says why it could not.
    static std::expected<std::unique_ptr<Runtime>, std::string> start(RuntimeOptions options = {});

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    RuntimeHandle handle() const { return RuntimeHandle(core_); }

    // Stops both pools, joins every thread and destroys the work still queued. Idempotent.
    void shutdown();

private:
    explicit Runtime(std::shared_ptr<detail::RuntimeCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::RuntimeCore> core_;
};

namespace detail {

// An io_context whose queued work can be destroyed before the context itself, so that two
// contexts whose handlers refer to each other can both be emptied before either goes away.
class Context final : public asio::io_context {
public:
    using asio::io_context::io_context;
    void drop_pending() { shutdown(); }
};

struct RuntimeCore {
    using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
    std::optional<Context> workers;
    std::optional<Context> blocking;
    std::optional<Guard> workers_guard;
    std::optional<Guard> blocking_guard;
    std::atomic<bool> stopped{false};
    std::shared_mutex lifetime; // held shared by spawns from outside, exclusively while tearing down
    std::vector<std::thread> threads;
};

// Returns the message of the exception in flight, for the log.
std::string describe_current_exception();

} // namespace detail

template <class F>
auto RuntimeHandle::run_blocking(F&& work) const
    -> Task<std::expected<std::invoke_result_t<std::decay_t<F>&>, std::string>> {
    using Work = std::decay_t<F>;
    using R = std::invoke_result_t<Work&>;
    using Result = std::expected<R, std::string>;
    if (!valid()) co_return std::unexpected(std::string("the runtime has stopped"));
    // g++ 12 mis-handles lambdas and braced temporaries passed by value into a coroutine or
    // built inside a co_await operand (it moves from one frame slot and destroys another), so
    // the work travels in a unique_ptr and every such value is a named local.
    try {
        auto job = std::make_unique<Work>(std::forward<F>(work));
        if constexpr (std::is_void_v<R>) {
            auto body = [](std::unique_ptr<Work> held) -> asio::awaitable<void> {
                (*held)();
                co_return;
            };
            auto spawned = asio::co_spawn(blocking_executor(), body(std::move(job)), asio::use_awaitable);
            co_await std::move(spawned);
            co_return Result{};
        } else {
            // Wrapped in optional because a spawned coroutine's result must be default-constructible.
            auto body = [](std::unique_ptr<Work> held) -> asio::awaitable<std::optional<R>> {
                co_return std::optional<R>((*held)());
            };
            auto spawned = asio::co_spawn(blocking_executor(), body(std::move(job)), asio::use_awaitable);
            std::optional<R> value = co_await std::move(spawned);
            if (!value) co_return std::unexpected(std::string("the task ended without a result"));
            co_return Result(std::move(*value));
        }
    } catch (...) {
        co_return std::unexpected(detail::describe_current_exception());
    }
}

} // namespace nortavine
