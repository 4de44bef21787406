// The background runtime: four worker threads for services and application tasks, a
// blocking pool for SQLite statements and other blocking library calls, cancellation, and
// delivery of a task's result to a completion callback.
#pragma once

#include "nortavine/contracts/service.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace nortavine {

struct RuntimeOptions {
    unsigned workers = 4;
    unsigned blocking_threads = 16;
};

namespace detail {
struct RuntimeCore;
struct CancelState;
} // namespace detail

// Cancels the tasks it was handed to. Copies share one state; cancel() may be called from any
// thread, any number of times. A task's waiting network request ends at once, blocking work
// that has not started yet is skipped, and the task's next step into another coroutine throws
// asio::error::operation_aborted, so the work the user has left stops instead of finishing.
class CancelSource {
public:
    CancelSource();
    void cancel() const;
    bool cancelled() const;

    // For the runtime: `on_cancel` runs once when the source is cancelled (at once if it
    // already is) unless the returned registration has been dropped by then.
    std::shared_ptr<void> on_cancel(std::function<void()> callback) const;

private:
    std::shared_ptr<detail::CancelState> state_;
};

// Why a delivered task has no result.
struct TaskFailure {
    enum class Kind : std::uint8_t {
        Cancelled, // its CancelSource was cancelled before the result was delivered
        Failed,    // something escaped the task; `text` says what
    };
    Kind kind = Kind::Failed;
    std::string text;
};

template <class T>
using TaskOutcome = std::expected<T, TaskFailure>;

// A cheap, copyable reference to the runtime. Spawning on a runtime that has shut down
// drops the task.
class RuntimeHandle {
public:
    RuntimeHandle() = default;
    explicit RuntimeHandle(std::shared_ptr<detail::RuntimeCore> core) : core_(std::move(core)) {}

    bool valid() const;
    // The executor of the worker threads; an empty executor once the runtime has stopped (any
    // use of it then throws asio::execution::bad_executor instead of touching a freed context).
    asio::any_io_executor executor() const;
    // The executor of the blocking pool, empty once the runtime has stopped.
    asio::any_io_executor blocking_executor() const;

    // Starts a task on the workers; nobody waits for it. A failure that escapes the task
    // is logged and otherwise ignored.
    void spawn(Task<void> task) const;

    // Starts a task on the workers and hands its outcome to `done`, exactly once, on a worker
    // thread: the value, Failed when something escaped the task, or Cancelled when `cancel`
    // fired first (whatever the task produced is then dropped). A task cancelled before it
    // starts never runs. When the runtime stops before the task ends, `done` is destroyed
    // without being called. `done` must not block: it posts to its own thread and returns.
    template <class T>
    void spawn_then(Task<T> task, CancelSource cancel, std::move_only_function<void(TaskOutcome<T>)> done) const;

    // Runs `work` on the blocking pool and resumes the caller on its own executor with the
    // result, or with the reason the work did not run or finish (it threw, the caller was
    // cancelled before it started, or the runtime stopped). Work that has started always
    // finishes before the caller resumes, so it may refer to the caller's locals.
    template <class F>
    auto run_blocking(F&& work) const -> Task<std::expected<std::invoke_result_t<std::decay_t<F>&>, std::string>>;

private:
    // Type-erased halves of the templates above, in runtime.cpp.
    void spawn_delivering(Task<void> task, CancelSource cancel,
                          std::move_only_function<void(std::exception_ptr, bool cancelled)> finished) const;
    struct BlockingLaunch {
        std::shared_ptr<detail::RuntimeCore> core;
        std::move_only_function<void()> job;
        template <class Handler>
        void operator()(Handler handler);
    };
    static void launch_blocking(const std::shared_ptr<detail::RuntimeCore>& core, std::move_only_function<void()> job,
                                asio::cancellation_slot slot, asio::any_io_executor home,
                                std::move_only_function<void(bool ran)> resume);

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

// Returns the message of the exception in flight, for the log.
std::string describe_current_exception();
std::string describe_exception(const std::exception_ptr& error);

template <class T>
Task<void> store_outcome(Task<T> task, std::shared_ptr<std::optional<T>> slot) {
    slot->emplace(co_await std::move(task));
}

inline Task<void> store_outcome_void(Task<void> task) { co_await std::move(task); }

} // namespace detail

template <class T>
void RuntimeHandle::spawn_then(Task<T> task, CancelSource cancel,
                               std::move_only_function<void(TaskOutcome<T>)> done) const {
    if constexpr (std::is_void_v<T>) {
        auto finished = [done = std::move(done)](std::exception_ptr error, bool cancelled) mutable {
            if (cancelled) done(std::unexpected(TaskFailure{TaskFailure::Kind::Cancelled, "the task was cancelled"}));
            else if (error) done(std::unexpected(TaskFailure{TaskFailure::Kind::Failed, detail::describe_exception(error)}));
            else done(TaskOutcome<void>{});
        };
        spawn_delivering(detail::store_outcome_void(std::move(task)), std::move(cancel), std::move(finished));
    } else {
        auto slot = std::make_shared<std::optional<T>>();
        auto finished = [done = std::move(done), slot](std::exception_ptr error, bool cancelled) mutable {
            if (cancelled) done(std::unexpected(TaskFailure{TaskFailure::Kind::Cancelled, "the task was cancelled"}));
            else if (error || !*slot)
                done(std::unexpected(TaskFailure{TaskFailure::Kind::Failed, detail::describe_exception(error)}));
            else done(TaskOutcome<T>(std::move(**slot)));
        };
        spawn_delivering(detail::store_outcome<T>(std::move(task), slot), std::move(cancel), std::move(finished));
    }
}

template <class Handler>
void RuntimeHandle::BlockingLaunch::operator()(Handler handler) {
    auto slot = asio::get_associated_cancellation_slot(handler);
    auto home = asio::get_associated_executor(handler);
    auto resume = [handler = std::move(handler)](bool ran) mutable { std::move(handler)(ran); };
    launch_blocking(core, std::move(job), slot, home, std::move(resume));
}

template <class F>
auto RuntimeHandle::run_blocking(F&& work) const
    -> Task<std::expected<std::invoke_result_t<std::decay_t<F>&>, std::string>> {
    using Work = std::decay_t<F>;
    using R = std::invoke_result_t<Work&>;
    using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
    using Result = std::expected<R, std::string>;
    if (!valid()) co_return std::unexpected(std::string("the runtime has stopped"));
    // The job refers to this frame, which waits until the job has run or been skipped. g++ 12
    // mis-handles lambdas and braced temporaries built inside a co_await operand, so every such
    // value here is a named local.
    std::optional<Value> value;
    std::optional<std::string> failure;
    auto* held = &work;
    auto job = [held, &value, &failure] {
        try {
            if constexpr (std::is_void_v<R>) {
                (*held)();
                value.emplace(true);
            } else {
                value.emplace((*held)());
            }
        } catch (...) {
            failure = detail::describe_current_exception();
        }
    };
    BlockingLaunch launch{core_, std::move(job)};
    auto waiting = asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(std::move(launch),
                                                                                   asio::use_awaitable);
    const bool ran = co_await std::move(waiting);
    if (!ran) co_return std::unexpected(std::string("the task was cancelled"));
    if (failure) co_return std::unexpected(std::move(*failure));
    if (!value) co_return std::unexpected(std::string("the task ended without a result"));
    if constexpr (std::is_void_v<R>) co_return Result{};
    else co_return Result(std::move(*value));
}

} // namespace nortavine
