#include "nortavine/host/runtime.hpp"

#include <asio/detached.hpp>

#include <cstdio>
#include <exception>
#include <fmt/format.h>
#include <mutex>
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

} // namespace detail

namespace {

void run_context(detail::Context& context, const char* name) {
    pthread_setname_np(pthread_self(), name);
    // A handler that throws must not take the thread down with it.
    for (;;) {
        try {
            context.run();
            return;
        } catch (...) {
            std::fputs(fmt::format("[host] background task failed: {}\n", detail::describe_current_exception()).c_str(),
                       stderr);
        }
    }
}

} // namespace

bool RuntimeHandle::valid() const { return core_ && !core_->stopped.load(std::memory_order_acquire); }

asio::any_io_executor RuntimeHandle::executor() const { return core_->workers->get_executor(); }

asio::any_io_executor RuntimeHandle::blocking_executor() const { return core_->blocking->get_executor(); }

void RuntimeHandle::spawn(Task<void> task) const {
    if (!core_) return;
    std::shared_lock lock(core_->lifetime);
    if (core_->stopped.load(std::memory_order_acquire)) return;
    asio::co_spawn(executor(), std::move(task), [](std::exception_ptr error) {
        if (!error) return;
        try {
            std::rethrow_exception(error);
        } catch (...) {
            std::fputs(fmt::format("[host] background task failed: {}\n", detail::describe_current_exception()).c_str(),
                       stderr);
        }
    });
}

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
