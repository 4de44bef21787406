// Restart and shut down through the login manager, against a stand-in login manager on a private
// session bus (run_with_session_bus.sh): the method, its argument, a refusal and a missing service.
#include "screens/account-menu/system_power.hpp"

#include "testing/qt_app.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace nortavine::desktop;
using nortavine::desktop::scene_support::process_until;
using nortavine::desktop::scene_support::qt_app;

namespace {

class FakeLoginManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    std::atomic<bool> refuse{false};

    std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

public slots:
    void Reboot(bool interactive) { record("Reboot", interactive); }
    void PowerOff(bool interactive) { record("PowerOff", interactive); }

private:
    void record(const char* method, bool interactive) {
        if (refuse) {
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                           QStringLiteral("Interactive authentication required."));
            return;
        }
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::string(method) + (interactive ? " interactive" : " quiet"));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

const QString kLoginConnection = QStringLiteral("fake-login1");

class SessionBusPower : public ::testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("NORTAVINE_TEST_SESSION_BUS") != "1") GTEST_SKIP() << "needs a private session bus";
        qt_app();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        service_thread_.start();
        fake_ = new FakeLoginManager();
        fake_->moveToThread(&service_thread_);
    }

    void TearDown() override {
        if (!fake_) return;
        QDBusConnection service = QDBusConnection(kLoginConnection);
        if (service.isConnected()) {
            service.unregisterService(QStringLiteral("org.freedesktop.login1"));
            service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        }
        QDBusConnection::disconnectFromBus(kLoginConnection);
        service_thread_.quit();
        service_thread_.wait();
        delete fake_;
    }

    void serve() {
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kLoginConnection);
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), fake_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    }

    // The answer of one request, once it came.
    std::optional<std::optional<std::string>> ask(bool restart) {
        auto power = make_login_manager_power(QDBusConnection::sessionBus());
        std::optional<std::optional<std::string>> answer;
        SystemPower::Done done = [&answer](std::optional<std::string> problem) { answer = std::move(problem); };
        if (restart) power->restart(std::move(done));
        else power->power_off(std::move(done));
        process_until([&] { return answer.has_value(); });
        return answer;
    }

    QThread service_thread_;
    FakeLoginManager* fake_ = nullptr;
};

} // namespace

TEST_F(SessionBusPower, RestartAndPowerOffAskTheLoginManagerWithoutAPasswordPrompt) {
    serve();
    const auto restarted = ask(true);
    ASSERT_TRUE(restarted.has_value());
    EXPECT_EQ(*restarted, std::nullopt);
    const auto powered_off = ask(false);
    ASSERT_TRUE(powered_off.has_value());
    EXPECT_EQ(*powered_off, std::nullopt);
    EXPECT_EQ(fake_->calls(), (std::vector<std::string>{"Reboot quiet", "PowerOff quiet"}));
}

TEST_F(SessionBusPower, ARefusalComesBackWithTheLoginManagersReason) {
    fake_->refuse = true;
    serve();
    const auto answer = ask(false);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::optional<std::string>("Interactive authentication required."));
    EXPECT_TRUE(fake_->calls().empty());
}

TEST_F(SessionBusPower, NoLoginManagerIsAProblemNotASuccess) {
    const auto answer = ask(true);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_FALSE((*answer)->empty());
}

TEST(SystemPower, NoBusIsSaid) {
    qt_app();
    auto power = make_login_manager_power(QDBusConnection(QStringLiteral("never-connected")));
    std::optional<std::optional<std::string>> answer;
    power->restart([&answer](std::optional<std::string> problem) { answer = std::move(problem); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::optional<std::string>(kNoSystemBusText));
}

#include "system_power_test.moc"
