// What the services that sign in on another device (a code typed at the service's site, a PIN
// confirmed there) share: the pending sign-ins the connection card shows, and the clock and
// sleep their pollers use, which tests replace.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/host/registry.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine {


// One sign-in waiting for the user: where to go, the code to type there, and when it lapses.
struct PendingSignIn {
    std::string verification_url;
    std::string user_code;
    std::chrono::steady_clock::time_point deadline;
    friend bool operator==(const PendingSignIn&, const PendingSignIn&) = default;
};

// Pending sign-ins by the credential entry name of their scope. Thread-safe; every call holds
// the lock for one lookup or change only.
class PendingSignIns {
public:
    // Records (or replaces) the scope's pending sign-in.
    void put(const std::string& entry, PendingSignIn sign_in);
    std::optional<PendingSignIn> get(std::string_view entry) const;
    // Removes the entry; false when there was none.
    bool remove(std::string_view entry);
    // True while the entry is recorded, is still `mine` (not replaced by a newer sign-in) and its
    // deadline has not passed. A poller checks this so a replaced sign-in stops polling.
    bool current(std::string_view entry, const PendingSignIn& mine,
                 std::chrono::steady_clock::time_point now) const;
    // Removes the entry only while it is still `mine`; false when it is absent or was replaced.
    bool remove_if_current(std::string_view entry, const PendingSignIn& mine);

private:
    mutable std::mutex mutex_;
    std::map<std::string, PendingSignIn, std::less<>> entries_;
};

// The time source and the pause of a sign-in poller.
struct SignInClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    // Suspends the calling task for the given time; resumes on the task's executor.
    std::function<Task<void>(std::chrono::milliseconds)> sleep;

    // steady_clock and a timer on the current executor.
    static SignInClock system();
};

// Whether the caller may change what every account of this installation shares (the app keys of
// an outside service): the master account, in any of its profiles, or anybody while the settings
// are unlocked. An installation without accounts has no master, so anybody may.
Task<bool> may_change_shared_settings(CapabilityReader capabilities, IdentityState identity);

// What anybody else is told when they try to change such a setting.
inline constexpr std::string_view kSharedSettingsRefused =
    "Only the master account can change the app keys. Unlock the settings to change them.";

} // namespace nortavine
