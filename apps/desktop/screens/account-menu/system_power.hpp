// Restarting and shutting down the computer through the login manager (org.freedesktop.login1 on
// the system bus: Reboot and PowerOff). The request is asynchronous and bounded in time; `done`
// runs later on the UI thread with nothing when the login manager took the request, or with the
// reason it could not: no system bus, no login manager, or a refusal such as missing rights.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDBusConnection;

namespace nortavine::desktop {

class SystemPower {
public:
    using Done = std::function<void(std::optional<std::string> problem)>;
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
