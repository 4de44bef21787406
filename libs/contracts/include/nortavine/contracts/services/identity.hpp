#pragma once

#include "nortavine/contracts/identity.hpp"

#include <functional>

namespace nortavine {

// Identity@1, provided by the host itself. Every operation is immediate and safe from any
// thread. IdentityChanged events are published in the order the states were stored; a change
// stored while another thread is still publishing is published by that thread, right after the
// ones before it, so a setter may return before its event has reached every subscriber.
class IdentityService {
public:
    virtual ~IdentityService() = default;
    virtual IdentityState current_identity() const = 0;
    // Publishes IdentityChanged when the state differs from the current one.
    virtual void set_identity(IdentityState identity) = 0;
    // Stores `next` only when the current state still equals `expected`, read and stored as one
    // step; answers whether it did (also when `next` equals `expected`: nothing is published
    // then). An identity chosen after an await uses this with the state read before the await,
    // so a sign-out in between is never undone.
    virtual bool compare_and_set_identity(const IdentityState& expected, IdentityState next) = 0;
    // Stores `next` only when `decide` agrees, given the current state; answers whether it
    // agreed. `decide` runs under the identity's lock, as one step with the store: it may read
    // and record atomics of its caller, but must neither block nor call this service.
    virtual bool set_identity_if(const std::function<bool(const IdentityState& current)>& decide,
                                 IdentityState next) = 0;
};

} // namespace nortavine
