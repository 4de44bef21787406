#pragma once

#include "nortavine/contracts/identity.hpp"

namespace nortavine {

// Identity@1, provided by the host itself. Both operations are immediate.
class IdentityService {
public:
    virtual ~IdentityService() = default;
    virtual IdentityState current_identity() const = 0;
    // Publishes IdentityChanged when the state differs from the current one.
    virtual void set_identity(IdentityState identity) = 0;
};

} // namespace nortavine
