// The profiles module: household profiles per account (Profiles@1, ProfileImport@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace nortavine {

struct ProfilesOptions {
    // The clock of the wait after wrong PINs; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> now;
    // Checks a PIN against its stored PHC string, on the blocking pool; verify_password when
    // empty. Tests put a check here that they can hold up.
    std::function<bool(std::string_view pin, std::string_view stored)> verify_pin;
};

std::unique_ptr<Module> new_profiles_module();
std::unique_ptr<Module> new_profiles_module(ProfilesOptions options);

} // namespace nortavine
