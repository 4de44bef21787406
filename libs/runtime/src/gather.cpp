/*
 * Starts a batch of tasks together and resumes the awaiting coroutine once the last has ended.
 * run_all hands the tasks to Launch, which spawns each on its own strand and ties them together
 * through one shared Gathering. Each completion records its error and counts down; the one that
 * reaches zero posts the caller's resumption to the caller's executor. Cancellation goes the other
 * way, from the caller's slot to one signal per task.
 */
#include "nortavine/runtime/gather.hpp"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <functional>
#include <mutex>

namespace nortavine::detail {
namespace {

using Strand = asio::strand<asio::any_io_executor>;

struct Gathering {
    // Guards the countdown, the error slots and the taking of resume, as tasks may end on
    // different threads.
    std::mutex lock;
    std::size_t remaining = 0;
    // One slot per task in the order given; null means the task ended without throwing.
    std::vector<std::exception_ptr> errors;
    std::vector<Strand> strands;
    std::vector<asio::cancellation_signal> signals;
    std::move_only_function<void()> resume; // set once before any task starts
};

struct Launch {
    std::vector<Task<void>> tasks;
    asio::any_io_executor executor;

    template <class Handler>
    void operator()(Handler handler) {
        // Once the first task is spawned, the last one may finish and resume the caller on another
        // thread before this function returns, which destroys this object: from here on only
        // locals are touched.
        std::vector<Task<void>> owned = std::move(tasks);
        const asio::any_io_executor base = executor;
        // Slot and executor must be read before the handler is moved into resume.
        auto slot = asio::get_associated_cancellation_slot(handler);
        auto home = asio::get_associated_executor(handler);
        auto state = std::make_shared<Gathering>();
        const std::size_t count = owned.size();
        state->remaining = count;
        state->errors.resize(count);
        // Built at full size in one go because a cancellation_signal can be neither copied nor
        // moved.
        state->signals = std::vector<asio::cancellation_signal>(count);
        for (std::size_t i = 0; i < count; ++i) state->strands.push_back(asio::make_strand(base));

        // Holds a raw pointer because resume lives inside the Gathering, and a shared one would
        // form a cycle. The completion that calls it still owns the state.
        state->resume = [slot, home, handler = std::move(handler), state_ptr = state.get()]() mutable {
            // The first failure in the tasks' own order wins.
            std::exception_ptr first;
            // With errors {null, B, C} the caller gets B, even if C was thrown earlier.
            for (auto& error : state_ptr->errors)
                if (error) {
                    first = error;
                    break;
                }
            auto finish = [slot, handler = std::move(handler), first]() mutable {
                // Detaches the cancel handler before the caller goes on and may use the slot for
                // its next wait.
                if (slot.is_connected()) slot.clear();
                std::move(handler)(first);
            };
            asio::post(home, std::move(finish));
        };
        if (slot.is_connected()) {
            // Signalled on the caller's strand; each task hears it on its own.
            slot.assign([weak = std::weak_ptr<Gathering>(state)](asio::cancellation_type type) {
                auto held = weak.lock();
                if (!held || type == asio::cancellation_type::none) return;
                for (std::size_t i = 0; i < held->strands.size(); ++i)
                    asio::post(held->strands[i], [held, i, type] { held->signals[i].emit(type); });
            });
        }
        for (std::size_t i = 0; i < count; ++i) {
            auto done = [state, i](std::exception_ptr error) {
                std::move_only_function<void()> resume;
                {
                    std::lock_guard guard(state->lock);
                    state->errors[i] = std::move(error);
                    // With three tasks the count goes 3, 2, 1, 0, so exactly one completion takes
                    // resume; it is called after the lock is released.
                    if (--state->remaining == 0) resume = std::move(state->resume);
                }
                if (resume) resume();
            };
            asio::co_spawn(state->strands[i], std::move(owned[i]),
                           asio::bind_cancellation_slot(state->signals[i].slot(), std::move(done)));
        }
    }
};

} // namespace

Task<void> run_all(std::vector<Task<void>> tasks) {
    // With no tasks no completion would ever run, and the caller would wait forever.
    if (tasks.empty()) co_return;
    auto executor = co_await asio::this_coro::executor;
    Launch launch{std::move(tasks), executor};
    auto waiting = asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(
        std::move(launch), asio::use_awaitable);
    // A non-null exception_ptr passed to the handler is rethrown here by use_awaitable.
    co_await std::move(waiting);
}

} // namespace nortavine::detail
