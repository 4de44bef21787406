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

// The reason of a failed call: the login manager's own message, else the error's name.
std::string problem_of(const QDBusError& error) {
    const QString message = error.message().trimmed();
    return (message.isEmpty() ? error.name() : message).toStdString();
}

class LoginManagerPower final : public SystemPower {
public:
    explicit LoginManagerPower(const QDBusConnection& bus) : bus_(bus) {}

    void restart(Done done) override { call(QStringLiteral("Reboot"), std::move(done)); }
    void power_off(Done done) override { call(QStringLiteral("PowerOff"), std::move(done)); }

private:
    void call(const QString& method, Done done) {
        if (!bus_.isConnected()) {
            done(std::string(kNoSystemBusText));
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
                             if (finished->isError()) done(problem_of(finished->error()));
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
