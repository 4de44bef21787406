// The app's update check on the real root window (offscreen) with a real module host and a fake
// Updates service: its timing, one notice per version newly offered, failures logged once and
// never shown, nothing installed, no check without the service, and a stop that drops the answer
// of a check on its way.
#include "app/controller.hpp"
#include "frame/update_check.hpp"
#include "function_module.hpp"
#include "log_capture.hpp"
#include "testing/qt_scene.hpp"
#include "testing/test_door.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/updates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::update_scenarios {
namespace {

using scene_support::closed_door;
using scene_support::Door;
using scene_support::process_until;
using testing_support::LogCapture;
using testing_support::module_of;

using Answer = ServiceResult<std::optional<UpdateOffer>>;

// Answers each check with the next scripted answer (no newer release once they run out), behind
// a door the test may close; counts the checks begun, those answered, and installations.
class FakeUpdates final : public UpdatesService {
public:
    Task<Answer> check_for_update(IdentityState) override {
        asked_ += 1;
        std::shared_ptr<Door> waiting = door;
        co_await waiting->pass();
        std::lock_guard lock(mutex_);
        ++checks_;
        if (script_.empty()) co_return std::optional<UpdateOffer>();
        Answer next = std::move(script_.front());
        script_.pop_front();
        co_return next;
    }
    Task<ServiceResult<void>> install_update(IdentityState, UpdateOffer) override {
        std::lock_guard lock(mutex_);
        ++installs_;
        co_return ServiceResult<void>{};
    }

    void then_offer(const std::string& version) {
        std::lock_guard lock(mutex_);
        script_.emplace_back(UpdateOffer{version, "https://updates.invalid/Updates/nortavine2/Nortavine-" + version + ".deb"});
    }
    void then_fail(const std::string& message) {
        std::lock_guard lock(mutex_);
        script_.emplace_back(std::unexpected(ServiceError{message, true, ServiceErrorKind::Unavailable}));
    }
    void then_latest() {
        std::lock_guard lock(mutex_);
        script_.emplace_back(std::optional<UpdateOffer>());
    }
    int asked() const { return asked_; }
    int checks() const {
        std::lock_guard lock(mutex_);
        return checks_;
    }
    int installs() const {
        std::lock_guard lock(mutex_);
        return installs_;
    }

    std::shared_ptr<Door> door = std::make_shared<Door>();

private:
    std::atomic<int> asked_{0}; // checks begun, answered or not
    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    int checks_ = 0;
    int installs_ = 0;
};

const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"about", "About and updates", "0.1.0", {"Updates@1"}, {}, {}, {}},
    };
    return entries;
}

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(bool with_updates = true) : ShellScene("nortavine-updates-") {
        LinkedModules modules;
        if (with_updates) modules.emplace_back("about", module_of(capability_updates(), updates));
        start(table(), std::move(modules));
    }

    TimerSlot& timer() { return controller->update_check().timer(); }
    std::uint64_t notices_shown() const { return controller->notices().generation(); }
    // Runs the pending check now and waits until its answer has been handled (the next check is
    // then due again).
    bool check_now() {
        if (!timer().fire()) return false;
        return process_until([&] { return timer().active(); });
    }

    std::shared_ptr<FakeUpdates> updates = std::make_shared<FakeUpdates>();
};

std::size_t failure_lines(const LogCapture& log, const std::string& text) {
    const auto lines = log.lines();
    return static_cast<std::size_t>(std::ranges::count_if(lines, [&](const std::string& line) {
        return line.starts_with("[shell] ") && line.find(text) != std::string::npos;
    }));
}

TEST(UpdateScenarios, ANewVersionIsAnnouncedOnceAndNothingIsInstalled) {
    LogCapture log;
    Scene scene;
    scene.controller->update_check().start();
    ASSERT_TRUE(scene.controller->update_check().running());
    // The first check is 6 s away; nothing was asked yet.
    EXPECT_EQ(scene.timer().interval(), 6000);
    EXPECT_EQ(scene.updates->checks(), 0);

    const std::string first_notice = "Nortavine 0.2.0 is available. Install it from About in Settings.";
    scene.updates->then_offer("0.2.0");
    ASSERT_TRUE(scene.check_now());
    EXPECT_EQ(scene.updates->checks(), 1);
    EXPECT_EQ(scene.notices_shown(), 1U);
    EXPECT_EQ(scene.text("noticeText").toStdString(), first_notice);
    EXPECT_EQ(scene.controller->notices().text(), first_notice);
    // Then one every 15 minutes.
    EXPECT_EQ(scene.timer().interval(), 900000);

    // The same offer again, and no newer release: nothing more is said.
    scene.updates->then_offer("0.2.0");
    scene.updates->then_latest();
    ASSERT_TRUE(scene.check_now());
    ASSERT_TRUE(scene.check_now());
    EXPECT_EQ(scene.notices_shown(), 1U);

    // A newer version is announced in its turn.
    scene.updates->then_offer("0.3.0");
    ASSERT_TRUE(scene.check_now());
    EXPECT_EQ(scene.notices_shown(), 2U);
    EXPECT_EQ(scene.controller->notices().text(), "Nortavine 0.3.0 is available. Install it from About in Settings.");

    // Failures show nothing and are logged once per text, without the address they name.
    const std::string failure = "could not connect: https://updates.invalid/Updates/nortavine2/latest.php timed out";
    scene.updates->then_fail(failure);
    scene.updates->then_fail(failure);
    scene.updates->then_fail("the server answered with error 503");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(scene.check_now());
    EXPECT_EQ(scene.notices_shown(), 2U);
    EXPECT_EQ(failure_lines(log, "the update check failed: could not connect"), 1U);
    EXPECT_EQ(failure_lines(log, "the update check failed: the server answered with error 503"), 1U);
    EXPECT_EQ(failure_lines(log, "latest.php"), 0U);

    // An offer announced before a failure is not announced again after it.
    scene.updates->then_offer("0.3.0");
    ASSERT_TRUE(scene.check_now());
    EXPECT_EQ(scene.notices_shown(), 2U);
    EXPECT_EQ(scene.updates->checks(), 8);
    EXPECT_EQ(scene.updates->installs(), 0);
}

TEST(UpdateScenarios, WithoutAnUpdatesServiceNothingRuns) {
    Scene scene(false);
    scene.controller->update_check().start();
    EXPECT_FALSE(scene.controller->update_check().running());
    EXPECT_FALSE(scene.timer().active());
}

TEST(UpdateScenarios, StoppingDropsTheCheckOnItsWay) {
    Scene scene;
    scene.updates->door->close();
    scene.updates->then_offer("0.2.0");
    scene.controller->update_check().start(UpdateCheckTimes{std::chrono::milliseconds(1), std::chrono::hours(1)});
    // The first check starts by itself once its short delay has passed, and waits at the door.
    ASSERT_TRUE(process_until([&] { return scene.updates->asked() == 1; }));
    scene.controller->update_check().stop();
    EXPECT_FALSE(scene.controller->update_check().running());
    EXPECT_FALSE(scene.timer().active());
    scene.updates->door->open();
    // Whatever becomes of it, its answer changes nothing: no notice, and no next check.
    EXPECT_FALSE(process_until([&] { return scene.notices_shown() > 0 || scene.timer().active(); },
                               std::chrono::milliseconds(300)));
    EXPECT_EQ(scene.updates->asked(), 1);
}

} // namespace
} // namespace nortavine::desktop::update_scenarios
