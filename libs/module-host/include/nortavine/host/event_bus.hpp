// The event bus on which modules announce what happened, and the host's identity slot.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/identity.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nortavine {

using EventSubscriber = std::function<void(const HostEvent&)>;

namespace detail {
struct BusCore;
struct ModuleGate;
} // namespace detail

// A handle to the host's bus. Handles given to a module while it registers hold its
// subscriptions back until the module has started, and drop them if it fails.
class EventBus {
public:
    EventBus();

    // Calls every subscriber in subscription order on this thread, outside the bus lock.
    // A subscriber that throws loses that event; the others still get it.
    void publish(const HostEvent& event) const;
    // There is no way to unsubscribe; subscribers live until the host clears the bus.
    void subscribe(EventSubscriber subscriber) const;
    void clear_subscribers() const;

    bool poisoned() const;
    void poison() const;

    // A handle on the same bus whose subscriptions go through a module's start gate.
    EventBus gated(std::shared_ptr<detail::ModuleGate> gate) const;

private:
    friend struct detail::ModuleGate;
    std::shared_ptr<detail::BusCore> core_;
    std::shared_ptr<detail::ModuleGate> gate_;
};

// Identity@1: who is signed in. Immediate operations, safe from any thread.
class HostIdentity final : public IdentityService {
public:
    explicit HostIdentity(std::shared_ptr<EventBus> bus) : bus_(std::move(bus)) {}
    IdentityState current_identity() const override;
    void set_identity(IdentityState identity) override;
    void poison();

private:
    mutable std::mutex lock_;
    bool poisoned_ = false;
    IdentityState current_;
    std::shared_ptr<EventBus> bus_;
};

} // namespace nortavine
