// Holds back what a module sets in motion while it registers: its bus subscriptions and
// the tasks it spawns reach the bus and the runtime only once the module has started.
#pragma once

#include "nortavine/host/event_bus.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace nortavine::detail {

struct BusCore {
    std::mutex lock;
    bool poisoned = false;
    std::vector<std::shared_ptr<EventSubscriber>> subscribers;

    void add(EventSubscriber subscriber);
};

struct ModuleGate {
    enum class State { Staging, Live, Revoked };

    explicit ModuleGate(RuntimeHandle handle) : runtime(std::move(handle)) {}

    void subscribe(const std::shared_ptr<BusCore>& bus, EventSubscriber subscriber);
    void spawn(Task<void> task);
    // The module started: staged subscriptions join the bus in order, staged tasks start.
    void commit();
    // The module failed: everything staged is dropped and later requests are ignored.
    void revoke();

    RuntimeHandle runtime;
    std::mutex lock;
    State state = State::Staging;
    std::vector<std::pair<std::shared_ptr<BusCore>, EventSubscriber>> subscriptions;
    std::vector<Task<void>> tasks;
};

} // namespace nortavine::detail
