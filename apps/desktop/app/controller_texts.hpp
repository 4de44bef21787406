#pragma once

// Texts and small conversions the controller's parts share.
#include "focus/core/routes.hpp"

#include "nortavine/host/host.hpp"

#include <QString>

#include <string_view>

namespace nortavine::desktop {

// Put before the error of a background task that failed, in the notice the user sees.
inline constexpr const char* kTaskFailedText = "A background task failed: ";

// No player module: what a Play, a trailer or a chosen source says.
inline constexpr const char* kNoPlayerText = "Playback isn't available.";

inline QString utf8_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The host's reason a module is unavailable, as the status the pages name.
inline ModuleStatus module_status(UnavailableReason reason) { return static_cast<ModuleStatus>(reason); }

} // namespace nortavine::desktop
