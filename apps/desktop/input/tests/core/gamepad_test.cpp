/*
 * Plays controller events through a GamepadMapper and checks which navigation commands come out
 * and at which millisecond. Timed cases hand a list of events to a helper that steps a clock one
 * millisecond at a time, passes events on when due and otherwise gives the mapper an idle step
 * every 10 ms, from which repeats and long presses come. Single buttons and axis readings are
 * checked on a fresh mapper each. The expected times rest on a first repeat after 400 ms, further
 * ones 120 ms apart and a long press after 600 ms.
 */
#include "input/core/gamepad.hpp"
#include "testing/core/timeline.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace nortavine::desktop;
using namespace nortavine::desktop::timeline;
using namespace std::chrono_literals;
using B = GamepadButton;
using A = GamepadAxis;
using E = GamepadEvent;
using C = NavigationCommand;

namespace {

// The list given to play must ascend in time: an entry whose millisecond has already gone by would
// never match, and would hold back every later one too.
struct EventAt {
    int ms;
    GamepadEvent event;
};


// Plays the events as the controller thread would: every event at its time, and an idle step
// every 10 ms at the milliseconds where no event is pending.
std::vector<Sent> play(const std::vector<EventAt>& events, int end, GamepadMapper* mapper_out = nullptr) {
    GamepadMapper local;
    // A caller's own mapper keeps its state after the run, so a test can check the stick direction
    // and timing left behind.
    GamepadMapper& mapper = mapper_out ? *mapper_out : local;
    std::vector<Sent> sent;
    std::size_t next = 0;
    for (int ms = 0; ms <= end; ++ms) {
        bool any = false;
        for (; next < events.size() && events[next].ms == ms; ++next) {
            any = true;
            if (auto c = mapper.handle(events[next].event, at(ms))) sent.push_back({ms, *c});
        }
        // An idle step that falls on an event's millisecond is skipped, so a repeat due just then
        // waits for the next multiple of 10, or never comes if the event ended it.
        if (!any && ms % 10 == 0) {
            if (auto c = mapper.idle(at(ms))) sent.push_back({ms, *c});
        }
    }
    return sent;
}

std::vector<int> times(const std::vector<Sent>& sent) {
    std::vector<int> out;
    for (const auto& s : sent) out.push_back(s.ms);
    return out;
}

} // namespace

// South is not in the table because it sends on release or after a hold, not on press.
TEST(GamepadButtons, EachButtonOnPressAndRelease) {
    struct Case {
        GamepadButton button;
        std::optional<C> on_press;
    };
    const Case cases[] = {
        {B::East, C::GoBack},           {B::ExtraC, std::nullopt},     {B::North, C::OpenSearch},
        {B::West, C::PlayPause},        {B::ExtraZ, std::nullopt},     {B::LeftShoulder, C::PreviousPage},
        {B::RightShoulder, C::NextPage}, {B::LeftTrigger, std::nullopt}, {B::RightTrigger, std::nullopt},
        {B::Select, std::nullopt},      {B::Start, C::OpenAccounts},   {B::Mode, C::OpenAccounts},
        {B::LeftStickClick, std::nullopt}, {B::RightStickClick, std::nullopt},
        {B::DpadUp, C::MoveUp},         {B::DpadDown, C::MoveDown},    {B::DpadLeft, C::MoveLeft},
        {B::DpadRight, C::MoveRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        GamepadMapper mapper;
        EXPECT_EQ(mapper.handle(E::down(c.button), at(0)), c.on_press);
        EXPECT_FALSE(mapper.handle(E::up(c.button), at(50)));
        EXPECT_FALSE(mapper.timing().repeat_started);
        // By 2000 ms a repeat or hold left running would be overdue, so silence here shows that
        // the release ended it.
        EXPECT_FALSE(mapper.idle(at(2000)));
    }
}

TEST(GamepadButtons, BottomButtonTapActivatesAndHoldLongPressesOnce) {
    EXPECT_EQ(play({{0, E::down(B::South)}, {150, E::up(B::South)}}, 1500), (std::vector<Sent>{{150, C::Activate}}));
    // Pressed at 5, the hold is due at 605; the next idle step is at 610. The release at 1005 then
    // adds no Activate.
    EXPECT_EQ(play({{5, E::down(B::South)}, {1005, E::up(B::South)}}, 2000), (std::vector<Sent>{{610, C::LongPress}}));
}

TEST(GamepadDirections, HeldDpadRepeatsFrom400msAboutEvery120msUntilRelease) {
    const auto sent = play({{0, E::down(B::DpadRight)}, {1000, E::up(B::DpadRight)}}, 1500);
    ASSERT_GE(sent.size(), 2u);
    for (const auto& s : sent) EXPECT_EQ(s.command, C::MoveRight);
    // After 880 the next repeat would be due at 1000, but the release comes at that millisecond
    // and ends it.
    EXPECT_EQ(times(sent), (std::vector<int>{0, 400, 520, 640, 760, 880}));
}

TEST(GamepadStick, ThresholdsAreStrict) {
    struct Case {
        GamepadAxis axis;
        double value;
        std::optional<C> direction;
    };
    // Exactly 0.6 either way gives no direction, 0.6001 does. Positive LeftY is up, and the right
    // stick and the triggers never steer, even at full travel.
    const Case cases[] = {
        {A::LeftX, 0.7, C::MoveRight},   {A::LeftX, 0.6, std::nullopt},  {A::LeftX, 0.6001, C::MoveRight},
        {A::LeftX, -0.6, std::nullopt},  {A::LeftX, -0.61, C::MoveLeft}, {A::LeftY, 0.61, C::MoveUp},
        {A::LeftY, -1.0, C::MoveDown},   {A::LeftY, 0.0, std::nullopt},  {A::RightX, 1.0, std::nullopt},
        {A::RightY, -1.0, std::nullopt}, {A::LeftTrigger, 1.0, std::nullopt}, {A::RightTrigger, 1.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.axis) << " " << c.value);
        EXPECT_EQ(stick_direction_of(c.axis, c.value), c.direction);
        GamepadMapper mapper;
        EXPECT_EQ(mapper.handle(E::axis_motion(c.axis, c.value), at(0)), c.direction);
        EXPECT_EQ(mapper.stick_direction(), c.direction);
    }
}

TEST(GamepadStick, PushedRepeatsAndBackToCentreEnds) {
    const auto sent = play({{0, E::axis_motion(A::LeftX, 0.7)},
                            {10, E::axis_motion(A::LeftX, 0.8)}, // still right: no second sending
                            {700, E::axis_motion(A::LeftX, 0.5)},
                            {900, E::axis_motion(A::LeftX, 0.6)}},
                           1500);
    // The reading at 10 ms does not restart the delay either, or the first repeat would come at
    // 410. The one at 700 ends the repeat due at 760, and 0.6 at 900 is not past the threshold.
    EXPECT_EQ(times(sent), (std::vector<int>{0, 400, 520, 640}));
}

TEST(GamepadStick, MovingStraightFromRightToUpSwitchesAndTheOtherAxisCentringKeepsIt) {
    GamepadMapper mapper;
    const auto sent = play({{0, E::axis_motion(A::LeftX, 1.0)},
                            {100, E::axis_motion(A::LeftY, 0.5)},
                            {110, E::axis_motion(A::LeftY, 0.9)},
                            {120, E::axis_motion(A::LeftX, 0.2)},
                            {130, E::axis_motion(A::LeftX, 0.0)}},
                           700, &mapper);
    // Up at 110 starts its own delay: 110 + 400 = 510, then 630. The X axis falling back at 120
    // and 130 must not end it, as the stick points along Y by then.
    const std::vector<Sent> expected{{0, C::MoveRight}, {110, C::MoveUp}, {510, C::MoveUp}, {630, C::MoveUp}};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(mapper.stick_direction(), C::MoveUp);
}

TEST(GamepadStick, DpadReleaseEndsTheRepeatEvenWithTheStickDeflected) {
    const auto sent = play({{0, E::down(B::DpadUp)},
                            {50, E::axis_motion(A::LeftY, 0.9)}, // same direction: nothing new
                            {200, E::up(B::DpadUp)},
                            {800, E::axis_motion(A::LeftY, 0.95)}},
                           1250);
    // After the release at 200 nothing is sent although the stick is still pushed. The next
    // reading, at 800, counts as a new push with its own delay: 800 + 400 = 1200.
    EXPECT_EQ(sent, (std::vector<Sent>{{0, C::MoveUp}, {800, C::MoveUp}, {1200, C::MoveUp}}));
}

TEST(GamepadStick, CentringAnAxisTheStickDoesNotPointAlongChangesNothing) {
    const auto sent = play({{0, E::axis_motion(A::LeftX, 0.9)}, {100, E::axis_motion(A::LeftY, 0.1)}}, 450);
    EXPECT_EQ(times(sent), (std::vector<int>{0, 400}));
}

TEST(GamepadStick, CentringEndsARepeatTheDpadTookOver) {
    // Stick right, then D-pad down takes over; the stick returning to the centre ends the repeat.
    GamepadMapper mapper;
    const auto sent = play({{0, E::axis_motion(A::LeftX, 0.9)},
                            {100, E::down(B::DpadDown)},
                            {200, E::axis_motion(A::LeftX, 0.0)}},
                           1000, &mapper);
    // The repeat of MoveDown would be due at 500, with the D-pad still held, but the stick's
    // return at 200 ends it.
    EXPECT_EQ(sent, (std::vector<Sent>{{0, C::MoveRight}, {100, C::MoveDown}}));
    EXPECT_FALSE(mapper.timing().repeat_started);
}

TEST(GamepadDisconnect, MidHoldSendsNothingAndLeavesNoRepeat) {
    GamepadMapper mapper;
    const auto sent = play({{0, E::down(B::South)},
                            {100, E::axis_motion(A::LeftX, 1.0)},
                            {300, E::disconnected()},
                            {1500, E::up(B::South)}},
                           2000, &mapper);
    // The disconnect at 300 comes before the repeat due at 500 and the long press due at 600. The
    // late release at 1500 finds no hold and so sends no Activate.
    EXPECT_EQ(sent, (std::vector<Sent>{{100, C::MoveRight}}));
    EXPECT_FALSE(mapper.timing().repeat_started);
    EXPECT_FALSE(mapper.timing().hold_started);
    EXPECT_FALSE(mapper.stick_direction());
}

TEST(GamepadDisconnect, OtherEventsChangeNothing) {
    const auto sent = play({{0, E::down(B::DpadLeft)}, {100, E::other()}, {200, E::other()}}, 450);
    EXPECT_EQ(times(sent), (std::vector<int>{0, 400}));
}

TEST(GamepadAxisValues, RawReadingsNormaliseWithUpPositive) {
    // The raw range reaches one further below zero than above, yet both ends must come out as
    // exactly 1 in size.
    EXPECT_DOUBLE_EQ(normalise_axis(32767, false), 1.0);
    EXPECT_DOUBLE_EQ(normalise_axis(-32768, false), -1.0);
    EXPECT_DOUBLE_EQ(normalise_axis(0, true), 0.0);
    // A library that counts down as positive: full down becomes -1, full up +1.
    EXPECT_DOUBLE_EQ(normalise_axis(32767, true), -1.0);
    EXPECT_DOUBLE_EQ(normalise_axis(-32768, true), 1.0);
    EXPECT_FALSE(stick_direction_of(A::LeftY, normalise_axis(-19660, true))); // 0.59999
    // One raw step further is just over 0.6, so the strict threshold holds for raw readings too.
    EXPECT_EQ(stick_direction_of(A::LeftY, normalise_axis(-19661, true)), C::MoveUp);
}
