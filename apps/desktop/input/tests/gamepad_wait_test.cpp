// The controller thread's wait against stand-ins: temporary folders for /dev/input and /dev, and
// named pipes for the controllers' device nodes (a reader of its own, input, hang-up).
#include "input/gamepad_wait.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace nortavine::desktop;
using namespace std::chrono_literals;
using Woken = GamepadWait::Woken;

namespace {

// Gives each test its own wait over an empty dev and dev/input tree in the temporary folder, so
// the machine's real devices cannot wake it.
class DeviceWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Tests within one process share the path, so
        // leftovers are removed before the tree is built.
        root_ = std::filesystem::temp_directory_path() / ("nortavine-gamepad-wait-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        // Both folders must exist before the wait is made: without them it reports that it sees no
        // hot plug, and the last assertion here would fail.
        std::filesystem::create_directories(root_ / "dev" / "input");
        wait_ = make_device_wait((root_ / "dev" / "input").string(), (root_ / "dev").string());
        ASSERT_TRUE(wait_);
        ASSERT_TRUE(wait_->sees_hot_plug());
    }
    void TearDown() override {
        // The wait goes first, so it is not left watching folders while they are deleted.
        wait_.reset();
        std::filesystem::remove_all(root_);
    }

    // A stand-in device node: a named pipe, watched; answers its path.
    std::string node(const std::string& name) {
        // The pipe lies directly in the root, beside dev and not in it, so making it does not
        // count as a device change.
        const auto path = (root_ / name).string();
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    std::filesystem::path root_;
    std::unique_ptr<GamepadWait> wait_;
};

} // namespace

TEST_F(DeviceWaitTest, WaitsForEverUntilAskedAndAnswersPromptly) {
    std::atomic<bool> returned{false};
    Woken woken = Woken::Timeout;
    // The waiter thread writes `woken` without a lock; the join below is what makes reading it
    // safe.
    std::thread waiter([&] {
        woken = wait_->wait(std::nullopt);
        returned.store(true);
    });
    std::this_thread::sleep_for(200ms);
    // A fatal assertion here would leave the test with the thread still joinable, which ends the
    // process.
    EXPECT_FALSE(returned.load()) << "woke with nothing to wake for";
    const auto asked = std::chrono::steady_clock::now();
    wait_->wake();
    waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 100ms);
    EXPECT_EQ(woken, Woken::Asked);

    // Asked before the wait: answered at once, and only once however often asked.
    wait_->wake();
    wait_->wake();
    EXPECT_EQ(wait_->wait(5s), Woken::Asked);
    EXPECT_EQ(wait_->wait(30ms), Woken::Timeout);
}

TEST_F(DeviceWaitTest, ControllerNodesComingGoingOrOpeningUpWakeOthersDoNot) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> change;
        Woken expected;
    };
    // The cases run in order on one wait and one tree, each building on the last: event7 is made,
    // changed, then removed. The final case shows that the remade input folder is watched again.
    const std::vector<Case> cases{
        {"a node appears in the input folder", [](const auto& root) { std::ofstream(root / "dev" / "input" / "event7"); },
         Woken::DevicesChanged},
        {"its permissions change (udev, late)",
         [](const auto& root) { std::filesystem::permissions(root / "dev" / "input" / "event7", std::filesystem::perms::owner_all); },
         Woken::DevicesChanged},
        {"it goes", [](const auto& root) { std::filesystem::remove(root / "dev" / "input" / "event7"); }, Woken::DevicesChanged},
        {"a hidraw node appears in /dev", [](const auto& root) { std::ofstream(root / "dev" / "hidraw3"); },
         Woken::DevicesChanged},
        {"another node appears in /dev", [](const auto& root) { std::ofstream(root / "dev" / "tty9"); }, Woken::Timeout},
        {"the input folder goes", [](const auto& root) { std::filesystem::remove_all(root / "dev" / "input"); },
         Woken::DevicesChanged},
        {"it is made again (the first controller on a system without one)",
         [](const auto& root) { std::filesystem::create_directory(root / "dev" / "input"); }, Woken::DevicesChanged},
        {"a node appears in it", [](const auto& root) { std::ofstream(root / "dev" / "input" / "event0"); },
         Woken::DevicesChanged},
    };
    for (const auto& c : cases) {
        c.change(root_);
        EXPECT_EQ(wait_->wait(300ms), c.expected) << c.what;
        // One change can raise several file events, such as create and close, yet it must give one
        // answer.
        EXPECT_EQ(wait_->wait(20ms), Woken::Timeout) << c.what << ": answered twice";
    }
}

TEST_F(DeviceWaitTest, InputOnAWatchedNodeWakesOnceAndAHungUpNodeIsLeftOut) {
    const std::string path = node("event3");
    const std::vector<std::string> nodes{path, (root_ / "missing").string()};
    wait_->watch(nodes);
    EXPECT_EQ(wait_->watched(), 1); // the missing one is left out
    // Opening a pipe for writing without blocking fails when nobody reads it, so this must follow
    // the watch call, and its success shows that the wait holds the node open.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(wait_->wait(30ms), Woken::Timeout);

    const char report[24] = {};
    ASSERT_EQ(::write(writer, report, sizeof report), static_cast<ssize_t>(sizeof report));
    EXPECT_EQ(wait_->wait(1s), Woken::Input);
    EXPECT_EQ(wait_->wait(30ms), Woken::Timeout) << "the input was not dropped: the wait would spin";

    ::close(writer); // unplugged
    // Closing the only writer hangs the pipe up. That is answered as input, once, and the node is
    // dropped, taking the count from 1 to 0.
    EXPECT_EQ(wait_->wait(1s), Woken::Input);
    EXPECT_EQ(wait_->watched(), 0);
    EXPECT_EQ(wait_->wait(30ms), Woken::Timeout) << "the hung-up node is still waited on";

    // Named again after being dropped: opened again.
    wait_->watch(nodes); // still named: still left out
    EXPECT_EQ(wait_->watched(), 0);
    // An empty list makes the wait forget the dropped node, so naming it again counts as new and
    // reopens it.
    wait_->watch({});
    wait_->watch(nodes);
    EXPECT_EQ(wait_->watched(), 1);
}

TEST(DeviceWait, WithoutDeviceFoldersSaysSoAndStillWaits) {
    auto wait = make_device_wait("/nonexistent/nortavine/input", "/nonexistent/nortavine/dev");
    ASSERT_TRUE(wait);
    EXPECT_FALSE(wait->sees_hot_plug()); // where it can, the app then looks every few seconds
    // Timeouts and wake requests work without any folder to watch.
    EXPECT_EQ(wait->wait(20ms), Woken::Timeout);
    wait->wake();
    EXPECT_EQ(wait->wait(5s), Woken::Asked);
}
