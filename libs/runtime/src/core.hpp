// Inside the runtime: the two pools and what guards their lifetime.
#pragma once

#include "nortavine/runtime/runtime.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace nortavine::detail {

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
    // Held shared by everything that reaches into the contexts from outside, exclusively
    // while tearing them down.
    std::shared_mutex lifetime;
    std::vector<std::thread> threads;
};

struct CancelState {
    std::mutex lock;
    bool cancelled = false;
    std::vector<std::weak_ptr<std::function<void()>>> callbacks;
};

} // namespace nortavine::detail
