// Restart and shut down through the login manager, against a stand-in login manager on a private
// session bus (run_with_session_bus.sh): the method, its argument, a refusal and a missing service.
#include "screens/account-menu/system_power.hpp"

#include "testing/bus_service.hpp"
#include "testing/qt_app.hpp"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace nortavine::desktop;
using nortavine::desktop::scene_support::process_until;
using nortavine::desktop::scene_support::qt_app;

namespace {

// Qt offers the slots on the bus under their C++ names, so Reboot and PowerOff must keep the
// spelling the caller uses, and the class info sets the interface they answer on. QDBusContext is
// what lets a slot reply with an error.
class FakeLoginManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // Atomic, so that a test may set it while a slot reads it on another thread.
    std::atomic<bool> refuse{false};

    // Returns a copy made under the lock, so the caller can compare it while further calls arrive.
    std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

public slots:
    void Reboot(bool interactive) { record("Reboot", interactive); }
    void PowerOff(bool interactive) { record("PowerOff", interactive); }

private:
    void record(const char* method, bool interactive) {
        // A refused call returns before it is recorded, so calls() lists only the accepted ones.
        if (refuse) {
            // An error sent from within the slot takes the place of the normal empty reply, so the
            // caller sees a failed call.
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

class SessionBusPower : public ::testing::Test {
protected:
    // A skip here leaves out the test body, but TearDown still runs; resetting the empty bus_ is
    // then harmless.
    void SetUp() override {
        if (!scene_support::private_session_bus()) GTEST_SKIP() << "needs a private session bus";
        qt_app();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        bus_ = std::make_unique<scene_support::BusService<FakeLoginManager>>(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("fake-login1"));
        // Borrowed from bus_, so it is valid only until TearDown resets that.
        fake_ = &bus_->service();
    }

    void TearDown() override { bus_.reset(); }

    // Kept apart from SetUp so that a test can set refuse first, or leave the service off the bus
    // altogether.
    void serve() { ASSERT_TRUE(bus_->serve()); }

    // The answer of one request, once it came.
    std::optional<std::optional<PowerFailure>> ask(bool restart) {
        auto power = make_login_manager_power(QDBusConnection::sessionBus());
        // The outer optional tells whether an answer came, the inner one whether it was a failure:
        // an answer holding nullopt is a success.
        std::optional<std::optional<PowerFailure>> answer;
        SystemPower::Done done = [&answer](std::optional<PowerFailure> failure) { answer = std::move(failure); };
        if (restart) power->restart(std::move(done));
        else power->power_off(std::move(done));
        // The callback writes into a local variable, so the wait has to come before the return. If
        // no answer came, the outer optional stays empty and the caller's has_value check fails.
        process_until([&] { return answer.has_value(); });
        return answer;
    }

    std::unique_ptr<scene_support::BusService<FakeLoginManager>> bus_;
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
    // "quiet" stands for interactive being false, so this checks the argument as well as the
    // method and the order.
    EXPECT_EQ(fake_->calls(), (std::vector<std::string>{"Reboot quiet", "PowerOff quiet"}));
}

TEST_F(SessionBusPower, ARefusalIsNotAllowedWithTheLoginManagersReasonForTheLog) {
    fake_->refuse = true;
    serve();
    const auto answer = ask(false);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (PowerFailure{PowerProblem::NotAllowed, "Interactive authentication required."}));
    EXPECT_TRUE(fake_->calls().empty());
}

// serve() is deliberately not called here, so nobody answers under the login manager's name.
TEST_F(SessionBusPower, NoLoginManagerIsUnreachableNotASuccess) {
    const auto answer = ask(true);
    ASSERT_TRUE(answer.has_value());
    // Checks the inner optional: an answer came, and it must hold a failure before its fields are
    // read.
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->problem, PowerProblem::Unreachable);
    EXPECT_FALSE((*answer)->detail.empty());
}

TEST(SystemPower, NoBusIsUnreachable) {
    qt_app();
    // Looking up a connection name that was never opened gives a disconnected connection, so this
    // test needs neither the fixture nor a bus.
    auto power = make_login_manager_power(QDBusConnection(QStringLiteral("never-connected")));
    std::optional<std::optional<PowerFailure>> answer;
    power->restart([&answer](std::optional<PowerFailure> failure) { answer = std::move(failure); });
    // There is no wait before this check: without a connection the callback has to run before
    // restart returns.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (PowerFailure{PowerProblem::Unreachable, kNoSystemBusText}));
}

#include "system_power_test.moc"
