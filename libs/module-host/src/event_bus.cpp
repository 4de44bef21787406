/*
 * Delivers host events to subscribers, holds back what a module sets in motion while it registers,
 * and keeps the current identity. A gated bus handle sends new subscriptions through its
 * ModuleGate, which stores them until commit passes them to the shared BusCore or revoke drops
 * them. HostIdentity changes its state under its own lock and then announces changes on the bus
 * from one thread at a time. Subscribers are called with none of these locks held, so they may
 * publish, subscribe or change the identity themselves.
 */
#include "nortavine/host/event_bus.hpp"

#include "gate.hpp"

#include <exception>

namespace nortavine {
namespace detail {

void BusCore::add(EventSubscriber subscriber) {
    std::lock_guard guard(lock);
    if (poisoned) return;
    try {
        // Held by shared_ptr so that publish copies only pointers, and a subscriber removed during
        // a publish lives on until its call is over.
        subscribers.push_back(std::make_shared<EventSubscriber>(std::move(subscriber)));
    } catch (...) {
        poisoned = true; // failed while holding the lock
    }
}

void ModuleGate::subscribe(const std::shared_ptr<BusCore>& bus, EventSubscriber subscriber) {
    std::unique_lock guard(lock);
    switch (state) {
    case State::Staging: subscriptions.emplace_back(bus, std::move(subscriber)); return;
    case State::Revoked: return;
    case State::Live: break;
    }
    guard.unlock();
    bus->add(std::move(subscriber));
}

void ModuleGate::spawn(Task<void> task) {
    std::unique_lock guard(lock);
    switch (state) {
    case State::Staging: tasks.push_back(std::move(task)); return;
    case State::Revoked: return;
    case State::Live: break;
    }
    guard.unlock();
    runtime.spawn(std::move(task));
}

void ModuleGate::commit() {
    std::vector<std::pair<std::shared_ptr<BusCore>, EventSubscriber>> staged_subscriptions;
    std::vector<Task<void>> staged_tasks;
    {
        std::lock_guard guard(lock);
        if (state != State::Staging) return;
        // From here on, subscribe and spawn go straight through instead of adding to the vectors
        // emptied below.
        state = State::Live;
        staged_subscriptions.swap(subscriptions);
        staged_tasks.swap(tasks);
    }
    // Subscriptions go first, so an event published by one of the staged tasks already finds these
    // subscribers.
    for (auto& [bus, subscriber] : staged_subscriptions) bus->add(std::move(subscriber));
    for (auto& task : staged_tasks) runtime.spawn(std::move(task));
}

void ModuleGate::revoke() {
    std::vector<std::pair<std::shared_ptr<BusCore>, EventSubscriber>> dropped_subscriptions;
    std::vector<Task<void>> dropped_tasks;
    {
        std::lock_guard guard(lock);
        state = State::Revoked;
        dropped_subscriptions.swap(subscriptions);
        dropped_tasks.swap(tasks);
    }
    // Released outside the lock: a dropped subscriber may own things that call back here.
}

} // namespace detail

EventBus::EventBus() : core_(std::make_shared<detail::BusCore>()) {}

// The copy shares core_ with this bus, so both see the same subscribers. Only subscribe looks at
// the gate; an event published through the copy goes out at once, even while the module is
// staging.
EventBus EventBus::gated(std::shared_ptr<detail::ModuleGate> gate) const {
    EventBus handle = *this;
    handle.gate_ = std::move(gate);
    return handle;
}

void EventBus::publish(const HostEvent& event) const {
    std::vector<std::shared_ptr<EventSubscriber>> copy;
    {
        std::lock_guard guard(core_->lock);
        if (core_->poisoned) return;
        try {
            copy = core_->subscribers;
        } catch (...) {
            core_->poisoned = true;
            return;
        }
    }
    for (auto& subscriber : copy) {
        try {
            (*subscriber)(event);
        } catch (...) {
            // A failing subscriber loses this event only.
        }
        // Drops this reference right after the call, so a subscriber cleared in the meantime need
        // not wait for the rest of the loop to be destroyed.
        subscriber.reset();
    }
}

void EventBus::subscribe(EventSubscriber subscriber) const {
    if (gate_) gate_->subscribe(core_, std::move(subscriber));
    else core_->add(std::move(subscriber));
}

void EventBus::clear_subscribers() const {
    std::vector<std::shared_ptr<EventSubscriber>> released;
    {
        std::lock_guard guard(core_->lock);
        if (core_->poisoned) return;
        released.swap(core_->subscribers);
    }
}

bool EventBus::poisoned() const {
    std::lock_guard guard(core_->lock);
    return core_->poisoned;
}

void EventBus::poison() const {
    std::lock_guard guard(core_->lock);
    core_->poisoned = true;
}

IdentityState HostIdentity::current_identity() const {
    std::lock_guard guard(lock_);
    // Once poisoned, the identity reads as anonymous, not as the last stored value.
    return poisoned_ ? IdentityState::anonymous() : current_;
}

// decide runs with lock_ held, so the test and the change are one step for other threads. True
// means the identity was accepted, not that subscribers have heard of it yet.
template <class Decide>
bool HostIdentity::store(const Decide& decide, IdentityState next) {
    {
        std::lock_guard guard(lock_);
        if (poisoned_ || !decide(current_)) return false;
        // Storing the same identity again succeeds without an event.
        if (next == current_) return true;
        try {
            // Queued before current_ changes, so a failed push leaves the old identity in place.
            unpublished_.push_back(next);
        } catch (...) {
            poisoned_ = true; // failed while holding the lock
            return false;
        }
        current_ = next;
        if (publishing_) return true; // the publishing thread takes it, after the ones before it
        publishing_ = true;
    }
    publish_queued();
    return true;
}

// Runs in the one thread that set publishing_. Example: while it publishes B, another thread
// stores C, finds publishing_ true and returns at once; this loop then sends C after B. A
// subscriber that stores an identity from its callback takes the same path, so publishing does not
// recurse.
void HostIdentity::publish_queued() {
    for (;;) {
        IdentityState next;
        {
            std::lock_guard guard(lock_);
            if (unpublished_.empty() || poisoned_) {
                unpublished_.clear();
                // Reset under the same lock as the empty check; otherwise a store in between could
                // queue an identity that nobody publishes.
                publishing_ = false;
                return;
            }
            next = unpublished_.front();
            unpublished_.pop_front();
        }
        try {
            bus_->publish(IdentityChanged{next});
        } catch (...) {
            // The bus loses this event only; the queue goes on.
        }
    }
}

void HostIdentity::set_identity(IdentityState identity) {
    store([](const IdentityState&) { return true; }, identity);
}

bool HostIdentity::compare_and_set_identity(const IdentityState& expected, IdentityState next) {
    return store([&expected](const IdentityState& current) { return current == expected; }, next);
}

bool HostIdentity::set_identity_if(const std::function<bool(const IdentityState&)>& decide, IdentityState next) {
    auto guarded = [&decide](const IdentityState& current) {
        try {
            // An empty function counts as a refusal.
            return decide && decide(current);
        } catch (...) {
            return false; // a failing decision stores nothing
        }
    };
    return store(guarded, next);
}

void HostIdentity::poison() {
    std::lock_guard guard(lock_);
    poisoned_ = true;
}

} // namespace nortavine
