// What the app's own update check shows: its timing, and what one finished check leads to. An
// update is never installed from here; the household installs it from About in Settings, so a
// newer version is only announced, once per version and session. No Qt in here.
#pragma once

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace nortavine::desktop {

// The first check comes 6 s after the window's first frame (never during start-up), then one
// every 15 minutes.
struct UpdateCheckTimes {
    std::chrono::milliseconds first{std::chrono::seconds(6)};
    std::chrono::milliseconds every{std::chrono::seconds(900)};
};

// One finished check: no newer release, an offer (its version), or a failure (its text).
struct UpdateCheckAnswer {
    enum class Kind : unsigned char { Latest, Offer, Failure };
    Kind kind = Kind::Latest;
    std::string text;
};

// What this session has said so far: the versions announced and the failure texts logged.
struct UpdateCheckMemory {
    std::set<std::string, std::less<>> announced;
    std::set<std::string, std::less<>> logged;
};

enum class UpdateCheckReaction : unsigned char {
    Nothing,  // nothing new to say
    Announce, // an offer of a version not announced before: one notice
    Log,      // a failure whose text was not logged before: one log line, nothing shown
};

UpdateCheckReaction update_check_reaction(const UpdateCheckMemory& memory, const UpdateCheckAnswer& answer);

// "Nortavine <version> is available. Install it from About in Settings."
std::string update_available_notice(std::string_view version);

} // namespace nortavine::desktop
