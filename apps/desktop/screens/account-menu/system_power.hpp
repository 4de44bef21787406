// Restarting and shutting down the computer through the login manager (org.freedesktop.login1 on
// the system bus: Reboot and PowerOff). The request is asynchronous and bounded in time; `done`
// runs later on the UI thread with nothing when the login manager took the request, or with why it
// could not: no system bus or no login manager (unreachable), a refusal for missing rights (not
// allowed), or anything else; with the detail for the log.
#pragma once

#include "kit/core/failure_texts.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDBusConnection;

namespace nortavine::desktop {

struct PowerFailure {
    PowerProblem problem = PowerProblem::Failed;
    std::string detail; // for the log: the login manager's own message, or what was missing
    friend bool operator==(const PowerFailure&, const PowerFailure&) = default;
};

class SystemPower {
public:
    using Done = std::function<void(std::optional<PowerFailure> failure)>;
    virtual ~SystemPower() = default;
    virtual void restart(Done done) = 0;
    virtual void power_off(Done done) = 0;
};

// The login manager on `bus` (tests give a private bus with a stand-in).
std::unique_ptr<SystemPower> make_login_manager_power(const QDBusConnection& bus);
// The same on the system bus.
std::unique_ptr<SystemPower> make_login_manager_power();

inline constexpr const char* kNoSystemBusText = "there is no system bus to reach the login manager";

} // namespace nortavine::desktop
