#include "screens/account-menu/system_power.hpp"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>

namespace nortavine::desktop {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kCallTimeoutMs = 10000;

// Why a call failed: nobody on the bus answers to the login manager's name, it refused for want
// of rights (a television has nobody to type a password), or something else; the detail is the
// login manager's own message, else the error's name.
PowerFailure failure_of(const QDBusError& error) {
    const QString message = error.message().trimmed();
    PowerFailure failure{PowerProblem::Failed, (message.isEmpty() ? error.name() : message).toStdString()};
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::Disconnected:
        failure.problem = PowerProblem::Unreachable;
        break;
    case QDBusError::AccessDenied:
        failure.problem = PowerProblem::NotAllowed;
        break;
    default:
        if (error.name() == QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
            failure.problem = PowerProblem::NotAllowed;
        break;
    }
    return failure;
}

class LoginManagerPower final : public SystemPower {
public:
    explicit LoginManagerPower(const QDBusConnection& bus) : bus_(bus) {}

    void restart(Done done) override { call(QStringLiteral("Reboot"), std::move(done)); }
    void power_off(Done done) override { call(QStringLiteral("PowerOff"), std::move(done)); }

private:
    void call(const QString& method, Done done) {
        if (!bus_.isConnected()) {
            done(PowerFailure{PowerProblem::Unreachable, kNoSystemBusText});
            return;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        // Not interactive: a television has nobody to type an administrator's password, so a
        // refusal comes back at once instead of waiting for an agent.
        message << false;
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, kCallTimeoutMs), &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                         [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             if (finished->isError()) done(failure_of(finished->error()));
                             else done(std::nullopt);
                         });
    }

    QDBusConnection bus_;
    QObject context_; // answers after the power object is gone are dropped with it
};

} // namespace

std::unique_ptr<SystemPower> make_login_manager_power(const QDBusConnection& bus) {
    return std::make_unique<LoginManagerPower>(bus);
}

std::unique_ptr<SystemPower> make_login_manager_power() { return make_login_manager_power(QDBusConnection::systemBus()); }

} // namespace nortavine::desktop
