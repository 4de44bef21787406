#include "frame/screen_awake.hpp"

#include "nortavine/log/log.hpp"
#include "testing/bus_service.hpp"
#include "testing/qt_app.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace nortavine::desktop;
using namespace std::chrono_literals;
using nortavine::desktop::scene_support::process_until;
using nortavine::desktop::scene_support::qt_app;

namespace {

constexpr ScreenAwakeTiming kFast{10ms, 10ms};

// Collects the "[screen-awake]" lines.
class LogCapture {
public:
    LogCapture() {
        nortavine::log::set_sink([this](std::string_view tag, nortavine::log::Level, std::string_view text) {
            const std::lock_guard lock(mutex_);
            if (tag == "screen-awake") lines_.emplace_back(text);
        });
    }
    ~LogCapture() { nortavine::log::set_sink({}); }
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t count(std::string_view text) const {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), std::string(text)));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The player's answer, changed by the test.
struct Player {
    std::atomic<bool> playing{false};
    std::atomic<int> asked{0};
    std::function<bool()> probe() {
        return [this] {
            asked.fetch_add(1);
            return playing.load();
        };
    }
};

// A player that says when its state changed: `tell` calls what the display hold gave it.
struct StateWatch {
    std::mutex mutex;
    std::function<void()> changed;
    int given = 0; // functions given, the empty one at the end included
    PlayerStateWatch watch() {
        return [this](std::function<void()> fn) {
            const std::lock_guard lock(mutex);
            changed = std::move(fn);
            ++given;
            return true;
        };
    }
    void tell() {
        const std::lock_guard lock(mutex);
        if (changed) changed();
    }
};

// An inhibitor in memory: answers at once, or holds the answer back until `complete`.
class FakeInhibitor final : public DisplayIdleInhibitor {
public:
    struct Shared {
        int holds = 0;
        int releases = 0;
        int released_at_exit = 0;
        bool holding = false;
        std::optional<std::string> refuse; // every hold and release fails with this
        bool defer = false;
        Done pending;
    };
    explicit FakeInhibitor(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    void hold(Done done) override {
        ++shared_->holds;
        finish(std::move(done), true);
    }
    void release(Done done) override {
        ++shared_->releases;
        finish(std::move(done), false);
    }
    void release_now() override {
        if (shared_->holding) ++shared_->released_at_exit;
        shared_->holding = false;
    }

private:
    void finish(Done done, bool hold) {
        if (!shared_->refuse) shared_->holding = hold;
        if (!hold) shared_->holding = false;
        if (shared_->defer) {
            shared_->pending = std::move(done);
            return;
        }
        done(shared_->refuse);
    }
    std::shared_ptr<Shared> shared_;
};

class ScreenAwakeLogic : public ::testing::Test {
protected:
    void SetUp() override { qt_app(); }
    std::unique_ptr<ScreenAwake> make() {
        return std::make_unique<ScreenAwake>(player.probe(), std::make_unique<FakeInhibitor>(fake), kFast);
    }
    Player player;
    std::shared_ptr<FakeInhibitor::Shared> fake = std::make_shared<FakeInhibitor::Shared>();
};

} // namespace

TEST_F(ScreenAwakeLogic, HoldsWhilePlayingAndLetsGoWhenPlaybackStops) {
    auto awake = make();
    ASSERT_TRUE(process_until([&] { return awake->playing() == false; }));
    EXPECT_EQ(fake->holds, 0);

    player.playing = true;
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    EXPECT_EQ(fake->holds, 1);
    EXPECT_TRUE(fake->holding);

    player.playing = false;
    ASSERT_TRUE(process_until([&] { return !awake->display_held(); }));
    EXPECT_EQ(fake->releases, 1);
    EXPECT_FALSE(fake->holding);
    // Later runs with nothing to change ask nothing.
    process_until([] { return false; }, 50ms);
    EXPECT_EQ(fake->holds, 1);
    EXPECT_EQ(fake->releases, 1);
}

TEST_F(ScreenAwakeLogic, TheUiThreadRunsNothingWhileTheHoldIsAsWanted) {
    auto awake = make();
    process_until([] { return false; }, 50ms);
    EXPECT_FALSE(awake->retrying()) << "idle with nothing to change";
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    process_until([] { return false; }, 30ms);
    EXPECT_FALSE(awake->retrying()) << "held as wanted";
    fake->defer = true; // the release stays on its way
    player.playing = false;
    ASSERT_TRUE(process_until([&] { return fake->releases == 1; }));
    EXPECT_TRUE(awake->retrying());
    auto done = std::move(fake->pending);
    done(std::nullopt);
    ASSERT_TRUE(process_until([&] { return !awake->retrying(); }));
    EXPECT_FALSE(awake->display_held());
}

TEST_F(ScreenAwakeLogic, APlayerThatTellsItsChangesIsAskedOnlyThen) {
    StateWatch watch;
    auto awake = std::make_unique<ScreenAwake>(player.probe(), std::make_unique<FakeInhibitor>(fake),
                                               ScreenAwakeTiming{10ms, 10ms}, watch.watch());
    ASSERT_TRUE(process_until([&] { return player.asked.load() == 1; }));
    process_until([] { return false; }, 100ms);
    EXPECT_EQ(player.asked.load(), 1) << "asked on a timer although the player tells its changes";

    player.playing = true;
    watch.tell();
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    const int asked = player.asked.load();
    process_until([] { return false; }, 100ms);
    EXPECT_EQ(player.asked.load(), asked);

    player.playing = false;
    watch.tell();
    ASSERT_TRUE(process_until([&] { return !awake->display_held(); }));
    EXPECT_EQ(fake->releases, 1);

    awake.reset();
    EXPECT_EQ(watch.given, 2);
    EXPECT_FALSE(watch.changed) << "the player would call into a display hold that is gone";
}

TEST_F(ScreenAwakeLogic, ClosingWhilePlayingLetsGoAndJoinsTheMonitorAtOnce) {
    player.playing = true;
    // The monitor asks once at its start; an hour-long wait must not delay the close.
    auto awake = std::make_unique<ScreenAwake>(player.probe(), std::make_unique<FakeInhibitor>(fake),
                                               ScreenAwakeTiming{1h, 10ms});
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    const auto before = std::chrono::steady_clock::now();
    awake.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_EQ(fake->released_at_exit, 1);
    EXPECT_FALSE(fake->holding);
}

TEST_F(ScreenAwakeLogic, ARefusalIsLoggedOnceInARowAndAgainAfterAQuietRun) {
    LogCapture log;
    fake->refuse = kHoldRejected;
    auto awake = make();
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return fake->holds >= 5; }));
    EXPECT_FALSE(awake->display_held());
    EXPECT_EQ(log.count(kHoldRejected), 1u);

    player.playing = false; // nothing to do: a run without a problem
    ASSERT_TRUE(process_until([&] { return !awake->playing(); }));
    const int holds = fake->holds;
    process_until([] { return false; }, 50ms);
    EXPECT_EQ(fake->holds, holds);

    player.playing = true;
    ASSERT_TRUE(process_until([&] { return fake->holds > holds; }));
    EXPECT_EQ(log.count(kHoldRejected), 2u);
}

TEST_F(ScreenAwakeLogic, AFailedReleaseForgetsTheHold) {
    LogCapture log;
    auto awake = make();
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    fake->refuse = kReleaseRejected;
    player.playing = false;
    ASSERT_TRUE(process_until([&] { return !awake->display_held(); }));
    EXPECT_EQ(log.count(kReleaseRejected), 1u);
    process_until([] { return false; }, 50ms);
    EXPECT_EQ(fake->releases, 1);
}

TEST_F(ScreenAwakeLogic, NoSecondRequestWhileOneIsOnItsWay) {
    fake->defer = true;
    auto awake = make();
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return fake->holds == 1; }));
    process_until([] { return false; }, 50ms);
    EXPECT_EQ(fake->holds, 1);
    EXPECT_FALSE(awake->display_held());
    auto done = std::move(fake->pending);
    done(std::nullopt);
    EXPECT_TRUE(awake->display_held());
}

TEST_F(ScreenAwakeLogic, WithoutAPlayerOrWithOneThatFailsNothingIsHeld) {
    auto without = std::make_unique<ScreenAwake>(std::function<bool()>{}, std::make_unique<FakeInhibitor>(fake), kFast);
    auto failing = std::make_unique<ScreenAwake>([]() -> bool { throw std::runtime_error("player gone"); },
                                                 std::make_unique<FakeInhibitor>(fake), kFast);
    process_until([] { return false; }, 60ms);
    EXPECT_FALSE(without->display_held());
    EXPECT_FALSE(failing->display_held());
    EXPECT_EQ(fake->holds, 0);
}

// ---- against a screen-saver service on a private session bus (run_with_session_bus.sh)

namespace {

class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    std::atomic<bool> refuse{false};

    struct Seen {
        std::vector<std::pair<QString, QString>> inhibits; // application, reason
        std::vector<uint> uninhibits;
        std::set<uint> active;
    };
    Seen seen() const {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return 0;
        }
        const std::lock_guard lock(mutex_);
        seen_.inhibits.emplace_back(application, reason);
        seen_.active.insert(next_cookie_);
        return next_cookie_++;
    }
    void UnInhibit(uint cookie) {
        const std::lock_guard lock(mutex_);
        seen_.uninhibits.push_back(cookie);
        if (seen_.active.erase(cookie) == 0) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("unknown cookie"));
    }

private:
    mutable std::mutex mutex_;
    Seen seen_;
    uint next_cookie_ = 41;
};

// The fake service answers on a thread of its own, so the app's blocking call at exit is answered.
class SessionBusScreenSaver : public ::testing::Test {
protected:
    void SetUp() override {
        if (!scene_support::private_session_bus()) GTEST_SKIP() << "needs a private session bus";
        qt_app();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        bus_ = std::make_unique<scene_support::BusService<FakeScreenSaver>>(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("fake-screensaver"));
        fake_ = &bus_->service();
    }

    void TearDown() override { bus_.reset(); }

    void serve() { ASSERT_TRUE(bus_->serve()); }

    std::unique_ptr<ScreenAwake> make(ScreenAwakeTiming timing = kFast) {
        return std::make_unique<ScreenAwake>(player.probe(), make_screensaver_inhibitor(QDBusConnection::sessionBus()),
                                             timing);
    }

    Player player;
    std::unique_ptr<scene_support::BusService<FakeScreenSaver>> bus_;
    FakeScreenSaver* fake_ = nullptr;
};

} // namespace

TEST_F(SessionBusScreenSaver, InhibitsWhilePlayingAndUninhibitsWithTheSameCookie) {
    serve();
    auto awake = make();
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    auto seen = fake_->seen();
    ASSERT_EQ(seen.inhibits.size(), 1u);
    EXPECT_EQ(seen.inhibits[0].first, QStringLiteral("Nortavine"));
    EXPECT_FALSE(seen.inhibits[0].second.isEmpty());
    ASSERT_EQ(seen.active.size(), 1u);
    const uint cookie = *seen.active.begin();

    player.playing = false;
    ASSERT_TRUE(process_until([&] { return !awake->display_held(); }));
    seen = fake_->seen();
    EXPECT_EQ(seen.uninhibits, std::vector<uint>{cookie});
    EXPECT_TRUE(seen.active.empty());
}

TEST_F(SessionBusScreenSaver, ClosingWhilePlayingUninhibits) {
    serve();
    auto awake = make();
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return awake->display_held(); }));
    awake.reset();
    const auto seen = fake_->seen();
    EXPECT_EQ(seen.uninhibits.size(), 1u);
    EXPECT_TRUE(seen.active.empty());
}

TEST_F(SessionBusScreenSaver, ClosingWhileTheRequestIsOnItsWayStillLetsGo) {
    serve();
    // The UI step runs once, then the app closes before the answer was handled.
    auto awake = make(ScreenAwakeTiming{10ms, 1h});
    player.playing = true;
    ASSERT_TRUE(process_until([&] { return awake->playing(); }));
    awake->apply();
    awake.reset();
    const auto seen = fake_->seen();
    EXPECT_EQ(seen.inhibits.size(), 1u);
    EXPECT_TRUE(seen.active.empty());
}

TEST_F(SessionBusScreenSaver, ARefusingDesktopIsLoggedOnce) {
    LogCapture log;
    serve();
    fake_->refuse = true;
    auto awake = make();
    player.playing = true;
    process_until([] { return false; }, 300ms);
    EXPECT_FALSE(awake->display_held());
    EXPECT_EQ(log.lines(), std::vector<std::string>{kHoldRejected});
}

TEST_F(SessionBusScreenSaver, NoServiceIsLoggedOnceAndNothingIsHeld) {
    LogCapture log;
    auto awake = make();
    player.playing = true;
    process_until([] { return false; }, 300ms);
    EXPECT_FALSE(awake->display_held());
    EXPECT_EQ(log.lines(), std::vector<std::string>{kHoldRejected});
}

#include "screen_awake_test.moc"
