// The event bus on which modules announce what happened, and the host's identity slot.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/identity.hpp"

#include <deque>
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
//
// Changes are stored under the lock and queued; one thread at a time publishes the queue, in
// store order, outside the lock. A thread that stores a change while another publishes leaves
// it to that publisher and returns, so subscribers may read the identity or change it again
// (even from inside their callback) without a deadlock, and never see events out of order.
class HostIdentity final : public IdentityService {
public:
    explicit HostIdentity(std::shared_ptr<EventBus> bus) : bus_(std::move(bus)) {}
    IdentityState current_identity() const override;
    void set_identity(IdentityState identity) override;
    bool compare_and_set_identity(const IdentityState& expected, IdentityState next) override;
    bool set_identity_if(const std::function<bool(const IdentityState&)>& decide, IdentityState next) override;
    void poison();

private:
    // Stores `next` when `decide` (if any) agrees, then publishes what is queued unless another
    // thread is already doing so. Answers whether `decide` agreed.
    template <class Decide>
    bool store(const Decide& decide, IdentityState next);
    void publish_queued();

    mutable std::mutex lock_;
    bool poisoned_ = false;
    IdentityState current_;
    std::deque<IdentityState> unpublished_; // stored, not yet published, oldest first
    bool publishing_ = false;               // a thread is emptying unpublished_
    std::shared_ptr<EventBus> bus_;
};

} // namespace nortavine
