// The version of this build, as the build system's project version gives it.
#pragma once

#include <string_view>

#ifndef NORTAVINE_APP_VERSION
#error "NORTAVINE_APP_VERSION must be defined by the build (the project's version)"
#endif

namespace nortavine::about {

inline constexpr std::string_view kRunningVersion = NORTAVINE_APP_VERSION;

} // namespace nortavine::about
