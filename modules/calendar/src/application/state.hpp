// What the calendar's two services share for the life of the module: the registry reader (to
// find Preferences@1, Library@1 and Catalog@1), the credential store holding the TheSportsDB
// key, the runtime (its blocking pool runs every credential call), where the sports services
// are, and the sports caches. Nothing here changes after registration but the caches, which
// have their own locks.
#pragma once

#include "sports/schedule.hpp"

#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <memory>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::calendar {

struct CalendarState {
    std::shared_ptr<CapabilityReader> capabilities;
    std::shared_ptr<CredentialStore> credentials;
    RuntimeHandle runtime;
    SportsEndpoints endpoints;
    std::shared_ptr<SportsCaches> caches;
};

using State = std::shared_ptr<const CalendarState>;

} // namespace nortavine::calendar
