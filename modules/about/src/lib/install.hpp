// The installation of an offered release: the download into the updates folder, its check
// against the remembered release, the wait for playback to end, and the hand-over of the
// package to the desktop's package installer. Every step reports through the status text.
#pragma once

#include "lib/state.hpp"

#include "nortavine/contracts/services/updates.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace nortavine::about {

inline constexpr std::string_view kAppClosing = "The app is closing; update installation was cancelled.";
inline constexpr std::string_view kAlreadyPreparing = "An update is already being prepared.";
inline constexpr std::string_view kCheckBeforeInstalling = "Check for updates before installing this release.";
inline constexpr std::string_view kDownloadTimedOut = "The update download timed out. It will be retried later.";
inline constexpr std::string_view kRedirectedOffSite =
    "The update download was redirected away from the update site. It will not be installed.";
inline constexpr std::string_view kVerificationStopped = "The update verification task stopped.";
inline constexpr std::string_view kWaitingForPlayback =
    "Update downloaded. Waiting for playback to finish before installation.";
inline constexpr std::string_view kInstallerUnavailable = "The package installer could not start.";
inline constexpr std::string_view kHandedToInstaller =
    "The update was handed to your package installer. Restart Nortavine once it is installed.";

// "Nortavine-<version>-<process id>.deb" in the updates folder; of the version, at most
// kLongestVersion characters, and any character a version does not use as '_'.
std::filesystem::path package_path(const AboutState& state, std::string_view version);
// The package path with ".part" in place of ".deb".
std::filesystem::path temporary_package_path(const std::filesystem::path& package);

// Updates@1's installation; the card's Install action runs it too.
Task<ServiceResult<void>> install_update(State state, UpdateOffer offer);

} // namespace nortavine::about
