// ConnectionZAbout@1: the About card of the settings page, and its two actions.
#pragma once

#include "lib/state.hpp"

#include "nortavine/contracts/connection.hpp"

#include <string>
#include <string_view>

namespace nortavine::about {

inline constexpr std::string_view kCheckAction = "check";
inline constexpr std::string_view kInstallAction = "install";
inline constexpr std::string_view kLatestVersion = "You have the latest published version.";
inline constexpr std::string_view kCheckFirst = "Check for updates first.";
inline constexpr std::string_view kUnknownAction = "Unknown update action.";
inline constexpr std::string_view kInstallerOpened = "The package installer has opened the update.";
// A check the household asked for that failed on the way, in its words (what the network said
// goes to the log).
inline constexpr std::string_view kCheckUnreachable =
    "The update site could not be reached. Check your connection, then press Check for updates to try again.";
inline constexpr std::string_view kCheckSilent = "The update site did not answer. Press Check for updates to try again.";
inline constexpr std::string_view kCheckTrouble =
    "The update site could not say which version is the latest. Try again later.";

// The update site's host as the privacy note names it.
std::string update_domain(const AboutState& state);
// The card's description: the licence line, then the privacy note.
std::string about_text(std::string_view domain);

ConnectionCard about_card(const AboutState& state);
Task<ServiceResult<std::string>> about_action(State state, std::string action_id);

} // namespace nortavine::about
