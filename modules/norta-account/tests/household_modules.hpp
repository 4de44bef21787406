// The household modules a restore writes into (accounts, profiles, settings, library and watch
// progress), as the application runs them, and lookups of their services in a started host.
#pragma once

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace nortavine::norta_account::household_testing {

inline LinkedModules household_modules() {
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(std::make_shared<MemoryCredentialStore>()));
    modules.emplace_back("profiles", new_profiles_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    return modules;
}

template <class T>
T run_in(ModuleHost& host, Task<T> task) {
    return wait_for_task(host.runtime(), std::move(task), std::chrono::seconds(60));
}

template <class I>
std::shared_ptr<I> need(ModuleHost& host, const Capability<I>& key) {
    auto found = require_service(*host.capabilities(), key);
    if (!found) throw std::runtime_error("missing " + fmt_capability_key(key));
    return *found;
}

} // namespace nortavine::norta_account::household_testing
