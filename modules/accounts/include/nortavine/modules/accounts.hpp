// The accounts module: the household's local accounts (Accounts@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

class CredentialStore;

// The credential store keeps the remembered master sign-in; without one (nullptr) the master
// is simply never signed in again after a restart.
std::unique_ptr<Module> new_accounts_module(std::shared_ptr<CredentialStore> credentials);

} // namespace nortavine
