// The controller thread against SDL's virtual game controllers: real SDL events, no hardware.
#include "input/gamepad_thread.hpp"
#include "input/gamepad_wait.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace nortavine::desktop;
using namespace std::chrono_literals;

namespace {

// Waits for `done` on the commands the thread sent, collecting them; false after `limit`.
template <class Done>
bool collect_until(GamepadThread& thread, std::vector<NavigationCommand>& got, Done done,
                   std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done(got)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (auto c : thread.drain()) got.push_back(c);
        std::this_thread::sleep_for(2ms); // the UI thread's drain timer, faster
    }
    return true;
}

template <class Condition>
bool wait_for(Condition condition, std::chrono::milliseconds limit = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A virtual controller with every standard button and axis. SDL keeps the controller subsystem
// up for the fixture's lifetime, so the thread's own start and stop only count references.
class VirtualController : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        thread_ = GamepadThread::start([this] { notified_.fetch_add(1); });
        ASSERT_TRUE(thread_);
    }

    void TearDown() override {
        thread_.reset();
        if (joystick_) SDL_JoystickClose(joystick_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_Quit();
    }

    // Plugs the controller in and waits until the thread has opened it.
    void plug_in() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Nortavine test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        ASSERT_TRUE(wait_for([&] { return thread_->open_controllers() == 1; }));
    }

    // A virtual controller's state is read when SDL updates its joysticks: each change is
    // published at once, so a press and its release are two events, not a state seen by nobody.
    void button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
        SDL_JoystickUpdate();
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, value), 0) << SDL_GetError();
        SDL_JoystickUpdate();
    }

    std::unique_ptr<GamepadThread> thread_;
    std::atomic<int> notified_{0};
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

auto has(NavigationCommand c) {
    return [c](const std::vector<NavigationCommand>& got) {
        return std::find(got.begin(), got.end(), c) != got.end();
    };
}

} // namespace

TEST_F(VirtualController, ButtonsBecomeCommandsInOrder) {
    plug_in();
    std::vector<NavigationCommand> got;
    button(SDL_CONTROLLER_BUTTON_B, true);
    button(SDL_CONTROLLER_BUTTON_B, false);
    ASSERT_TRUE(collect_until(*thread_, got, has(NavigationCommand::GoBack)));
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(collect_until(*thread_, got, has(NavigationCommand::Activate)));
    button(SDL_CONTROLLER_BUTTON_BACK, true); // View: nothing
    button(SDL_CONTROLLER_BUTTON_BACK, false);
    button(SDL_CONTROLLER_BUTTON_START, true);
    button(SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_TRUE(collect_until(*thread_, got, has(NavigationCommand::OpenAccounts)));
    EXPECT_EQ(got, (std::vector<NavigationCommand>{NavigationCommand::GoBack, NavigationCommand::Activate,
                                                   NavigationCommand::OpenAccounts}));
}

TEST_F(VirtualController, StickPushedUpMovesUpAndRepeats) {
    plug_in();
    std::vector<NavigationCommand> got;
    // SDL counts up as negative on the vertical axis.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    ASSERT_TRUE(collect_until(*thread_, got, [](const auto& g) { return g.size() >= 2; }));
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(got[0], NavigationCommand::MoveUp);
    EXPECT_EQ(got[1], NavigationCommand::MoveUp);
}

TEST_F(VirtualController, UnpluggingMidHoldSendsNothing) {
    plug_in();
    std::vector<NavigationCommand> got;
    button(SDL_CONTROLLER_BUTTON_A, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    ASSERT_TRUE(collect_until(*thread_, got, has(NavigationCommand::MoveRight)));
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
    ASSERT_TRUE(wait_for([&] { return thread_->open_controllers() == 0; }));
    // Well past the long press and the repeat: neither comes.
    thread_->drain();
    got.clear();
    std::this_thread::sleep_for(700ms);
    for (auto c : thread_->drain()) got.push_back(c);
    EXPECT_TRUE(got.empty());
}

TEST_F(VirtualController, TellsItsOwnerOnceWhenCommandsStartWaiting) {
    plug_in();
    button(SDL_CONTROLLER_BUTTON_B, true);
    button(SDL_CONTROLLER_BUTTON_B, false);
    button(SDL_CONTROLLER_BUTTON_Y, true);
    button(SDL_CONTROLLER_BUTTON_Y, false);
    ASSERT_TRUE(wait_for([&] { return notified_.load() >= 1; }));
    std::vector<NavigationCommand> got;
    ASSERT_TRUE(collect_until(*thread_, got, has(NavigationCommand::OpenSearch)));
    EXPECT_EQ(got, (std::vector<NavigationCommand>{NavigationCommand::GoBack, NavigationCommand::OpenSearch}));
    const int after_first = notified_.load();
    EXPECT_LE(after_first, 2); // once, or twice when the drain came between the two
    // Drained: the next command is told again.
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(wait_for([&] { return notified_.load() == after_first + 1; }));
    EXPECT_EQ(thread_->drain(), (std::vector<NavigationCommand>{NavigationCommand::Activate}));
}

namespace {

// The device wait, counting the thread's waits and keeping the last timeout it asked for.
class CountingWait final : public GamepadWait {
public:
    explicit CountingWait(std::unique_ptr<GamepadWait> inner) : inner_(std::move(inner)) {}
    Woken wait(std::optional<std::chrono::milliseconds> timeout) override {
        waits.fetch_add(1);
        last_timeout_ms.store(timeout ? timeout->count() : -1);
        return inner_->wait(timeout);
    }
    void wake() override { inner_->wake(); }
    void watch(std::span<const std::string> nodes) override { inner_->watch(nodes); }
    int watched() const override { return inner_->watched(); }
    bool sees_hot_plug() const override { return inner_->sees_hot_plug(); }

    std::atomic<int> waits{0};
    std::atomic<long long> last_timeout_ms{0};

private:
    std::unique_ptr<GamepadWait> inner_;
};

} // namespace

TEST(GamepadThread, WithNothingHeldItSleepsUntilSomethingHappens) {
    auto owned = std::make_unique<CountingWait>(make_device_wait());
    CountingWait& counting = *owned;
    auto thread = GamepadThread::start({}, std::move(owned));
    ASSERT_TRUE(thread);
    ASSERT_TRUE(wait_for([&] { return counting.waits.load() >= 1 || thread->finished(); }));
    if (thread->finished()) GTEST_SKIP() << "no controller support here";
    // SDL's own start-up events, if any, however long a loaded machine takes over them: until the
    // thread has gone 200 ms without waking.
    int settled = counting.waits.load();
    for (const auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(200ms);
        const int now = counting.waits.load();
        if (now == settled) break;
        settled = now;
    }
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(counting.waits.load(), settled) << "woke with nothing to do";
    // No timeout at all where the device folder is watched, else the slow check only.
    if (counting.sees_hot_plug()) EXPECT_EQ(counting.last_timeout_ms.load(), -1);
    else EXPECT_GE(counting.last_timeout_ms.load(), 1000);
}

TEST(GamepadThread, StopsAtOnceWhenItsOwnerGoes) {
    auto thread = GamepadThread::start();
    ASSERT_TRUE(thread);
    const auto before = std::chrono::steady_clock::now();
    thread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}
