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
inline constexpr std::string_view kDownloadTimedOut = "The update download timed out. Press Install to try again.";
inline constexpr std::string_view kRedirectedOffSite =
    "The update download was redirected away from the update site. It will not be installed.";
inline constexpr std::string_view kVerificationStopped = "The update verification task stopped.";
// A download that failed on the way, in the household's words (what the network said goes to the log).
inline constexpr std::string_view kUpdateSiteUnreachable =
    "The update site could not be reached. Check your connection, then press Install to try again.";
inline constexpr std::string_view kUpdateSiteSilent = "The update site stopped answering. Press Install to try again.";
inline constexpr std::string_view kUpdateGone =
    "The update is no longer on the update site. Check for updates, then try again.";
inline constexpr std::string_view kUpdateSiteTrouble =
    "The update site could not send the update. Press Install to try again later.";
inline constexpr std::string_view kUpdateTooLarge =
    "The update site sent more than the update's size. It will not be installed.";
inline constexpr std::string_view kUpdateNotSaved =
    "The update could not be saved on this computer. Check that there is free disk space, then press Install again.";
// The Install action's label while an installation runs: it downloads (and verifies), then waits
// for playback to end.
inline constexpr std::string_view kDownloadingLabel = "Downloading\u2026";
inline constexpr std::string_view kWaitingLabel = "Waiting for playback\u2026";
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
