#include "core.hpp"

#include "nortavine/log/log.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>

#include <exception>
#include <memory>
#include <mutex>
#include <fmt/format.h>
#include <pthread.h>
#include <system_error>

namespace nortavine {
namespace detail {

std::string describe_current_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

std::string describe_exception(const std::exception_ptr& error) {
    if (!error) return "the task ended without a result";
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return describe_current_exception();
    }
}

} // namespace detail

namespace {

constexpr log::Logger kLog("host");

void run_context(detail::Context& context, const char* name) {
    pthread_setname_np(pthread_self(), name);
    // A handler that throws must not take the thread down with it.
    for (;;) {
        try {
            context.run();
            return;
        } catch (...) {
            kLog.error("background task failed: {}", detail::describe_current_exception());
        }
    }
}

} // namespace

// ---------------------------------------------------------------- cancellation

CancelSource::CancelSource() : state_(std::make_shared<detail::CancelState>()) {}

void CancelSource::cancel() const {
    std::vector<std::shared_ptr<std::function<void()>>> fire;
    {
        std::lock_guard lock(state_->lock);
        if (state_->cancelled) return;
        state_->cancelled = true;
        for (auto& weak : state_->callbacks)
            if (auto callback = weak.lock()) fire.push_back(std::move(callback));
        state_->callbacks.clear();
    }
    for (auto& callback : fire) (*callback)();
}

bool CancelSource::cancelled() const {
    std::lock_guard lock(state_->lock);
    return state_->cancelled;
}

std::shared_ptr<void> CancelSource::on_cancel(std::function<void()> callback) const {
    auto held = std::make_shared<std::function<void()>>(std::move(callback));
    {
        std::lock_guard lock(state_->lock);
        if (!state_->cancelled) {
            std::erase_if(state_->callbacks, [](const auto& weak) { return weak.expired(); });
            state_->callbacks.push_back(held);
            return held;
        }
    }
    (*held)();
    return held;
}

// ---------------------------------------------------------------- delivery

namespace {

// The cancellation callback of one delivered task, kept while the task runs. The spawning
// thread stores it once co_spawn has queued the task; the worker that completes the task drops
// it. Whichever comes second releases it, each under the lock and never both.
class DeliveryRegistration {
public:
    void keep(std::shared_ptr<void> handle) {
        {
            std::lock_guard lock(lock_);
            if (!done_) {
                handle_ = std::move(handle);
                return;
            }
        }
        // The task has completed already: the registration goes here, outside the lock.
    }

    void finish() {
        std::shared_ptr<void> released;
        std::lock_guard lock(lock_);
        done_ = true;
        released = std::move(handle_);
    }

private:
    std::mutex lock_;
    std::shared_ptr<void> handle_;
    bool done_ = false;
};

} // namespace

// ---------------------------------------------------------------- handles

bool RuntimeHandle::valid() const { return core_ && !core_->stopped.load(std::memory_order_acquire); }

asio::any_io_executor RuntimeHandle::executor() const {
    if (!core_) return {};
    std::shared_lock lock(core_->lifetime);
    if (!core_->workers) return {};
    return core_->workers->get_executor();
}

asio::any_io_executor RuntimeHandle::blocking_executor() const {
    if (!core_) return {};
    std::shared_lock lock(core_->lifetime);
    if (!core_->blocking) return {};
    return core_->blocking->get_executor();
}

void RuntimeHandle::spawn(Task<void> task) const {
    if (!core_) return;
    std::shared_lock lock(core_->lifetime);
    if (core_->stopped.load(std::memory_order_acquire)) return;
    asio::co_spawn(core_->workers->get_executor(), std::move(task), [](std::exception_ptr error) {
        if (error) kLog.error("background task failed: {}", detail::describe_exception(error));
    });
}

void RuntimeHandle::spawn_delivering(Task<void> task, CancelSource cancel,
                                     std::move_only_function<void(std::exception_ptr, bool)> finished) const {
    if (!core_) return;
    std::shared_lock lock(core_->lifetime);
    if (core_->stopped.load(std::memory_order_acquire)) return;
    // Each delivered task runs on a strand of its own, so a cancellation can be signalled on
    // the same strand as the task, never concurrently with it.
    auto strand = asio::make_strand(core_->workers->get_executor());
    if (cancel.cancelled()) {
        asio::post(strand, [finished = std::move(finished)]() mutable { finished(nullptr, true); });
        return;
    }
    auto signal = std::make_shared<asio::cancellation_signal>();
    auto emit = [strand, signal] {
        asio::post(strand, [signal] { signal->emit(asio::cancellation_type::terminal); });
    };
    // The cancellation registration is handed over between this thread, which makes it, and the
    // worker that completes the task, which drops it; a task may well complete before it is made.
    auto registration = std::make_shared<DeliveryRegistration>();
    auto complete = [signal, cancel, registration, finished = std::move(finished)](std::exception_ptr error) mutable {
        registration->finish();
        finished(std::move(error), cancel.cancelled());
    };
    asio::co_spawn(strand, std::move(task), asio::bind_cancellation_slot(signal->slot(), std::move(complete)));
    // Registered after the start is queued, so a cancellation always finds the task's slot.
    registration->keep(cancel.on_cancel(std::move(emit)));
}

void RuntimeHandle::launch_blocking(const std::shared_ptr<detail::RuntimeCore>& core,
                                    std::move_only_function<void()> job, asio::cancellation_slot slot,
                                    asio::any_io_executor home, std::move_only_function<void(bool)> resume) {
    auto skip = std::make_shared<std::atomic<bool>>(false);
    if (slot.is_connected()) {
        slot.assign([skip](asio::cancellation_type type) {
            if (type != asio::cancellation_type::none) skip->store(true);
        });
    }
    auto back = [slot, resume = std::move(resume)](bool ran) mutable {
        // On the caller's own executor: nothing else touches its slot here.
        if (slot.is_connected()) slot.clear();
        resume(ran);
    };
    auto run = [skip, job = std::move(job), home, back = std::move(back)]() mutable {
        const bool ran = !skip->load();
        if (ran) job();
        asio::post(home, [back = std::move(back), ran]() mutable { back(ran); });
    };
    std::shared_lock lock(core->lifetime);
    if (!core->blocking || core->stopped.load(std::memory_order_acquire)) return; // dropped with the caller
    asio::post(core->blocking->get_executor(), std::move(run));
}

// ---------------------------------------------------------------- the runtime

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::start(RuntimeOptions options) {
    auto core = std::make_shared<detail::RuntimeCore>();
    core->workers.emplace(static_cast<int>(options.workers));
    core->blocking.emplace(static_cast<int>(options.blocking_threads));
    auto runtime = std::unique_ptr<Runtime>(new Runtime(core));
    // Keep both contexts running while they have nothing to do.
    core->workers_guard.emplace(core->workers->get_executor());
    core->blocking_guard.emplace(core->blocking->get_executor());
    try {
        for (unsigned i = 0; i < options.workers; ++i)
            core->threads.emplace_back([c = core.get()] { run_context(*c->workers, "nortavine-work"); });
        for (unsigned i = 0; i < options.blocking_threads; ++i)
            core->threads.emplace_back([c = core.get()] { run_context(*c->blocking, "nortavine-block"); });
    } catch (const std::system_error& e) {
        runtime->shutdown();
        return std::unexpected(fmt::format("could not start background runtime: {}", e.code().message()));
    }
    return runtime;
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
    if (core_->stopped.exchange(true)) return;
    core_->workers_guard.reset();
    core_->blocking_guard.reset();
    core_->workers->stop();
    core_->blocking->stop();
    for (auto& thread : core_->threads)
        if (thread.joinable()) thread.join();
    core_->threads.clear();
    // Destroy the handlers and coroutine frames still queued, which releases whatever they
    // hold (services, handles to this runtime). Work queued on one pool can hold work on the
    // other, so both are emptied before either context goes away. A spawn from another
    // thread that is still placing its task is waited for.
    std::unique_lock lock(core_->lifetime);
    core_->blocking->drop_pending();
    core_->workers->drop_pending();
    core_->workers.reset();
    core_->blocking.reset();
}

} // namespace nortavine
