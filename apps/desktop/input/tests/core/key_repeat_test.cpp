#include "input/core/key_repeat.hpp"
#include "testing/core/timeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

using namespace nortavine::desktop;
using namespace nortavine::desktop::timeline;
using namespace std::chrono_literals;

namespace {

// Remote key texts.
constexpr char32_t kSelect = 0xF710;
constexpr char32_t kUp = 0xF717;
constexpr char32_t kDown = 0xF718;
constexpr char32_t kLeft = 0xF719;

struct KeyAt {
    int ms;
    char32_t key;
    bool pressed;
};


// Plays the key events against the 16 ms timer (or one of another `period`), whose runs fall on
// `phase` + `period` k ms, until `end`. An event and a run at the same millisecond: the event
// comes first.
std::vector<Sent> play(const std::vector<KeyAt>& keys, int end, int phase, int period = 16) {
    KeyRepeatState state;
    std::vector<Sent> sent;
    std::size_t next = 0;
    for (int ms = 0; ms <= end; ++ms) {
        for (; next < keys.size() && keys[next].ms == ms; ++next) {
            const std::u32string text(1, keys[next].key);
            if (auto c = remote_key(state, text, keys[next].pressed, at(ms))) sent.push_back({ms, *c});
        }
        if (ms >= phase && (ms - phase) % period == 0) {
            if (auto c = key_repeat_tick(state, at(ms))) sent.push_back({ms, *c});
        }
    }
    return sent;
}

std::vector<KeyAt> held(char32_t key, int from, int to) { return {{from, key, true}, {to, key, false}}; }

} // namespace

TEST(KeyRepeat, ShortSelectActivatesOnRelease) {
    EXPECT_EQ(play(held(kSelect, 0, 200), 1000, 5), (std::vector<Sent>{{200, NavigationCommand::Activate}}));
}

TEST(KeyRepeat, LongSelectSendsOneLongPressAtTheFirstRunAfter600msAndNothingOnRelease) {
    // Runs at 5, 21, ..., 597, 613: the first at or after 600 ms is 613.
    EXPECT_EQ(play(held(kSelect, 0, 2000), 2500, 5), (std::vector<Sent>{{613, NavigationCommand::LongPress}}));
    // A run exactly at 600 ms fires there.
    EXPECT_EQ(play(held(kSelect, 0, 2000), 2500, 8), (std::vector<Sent>{{600, NavigationCommand::LongPress}}));
}

TEST(KeyRepeat, HeldDirectionRepeatsAfter400msThenEvery128msUntilRelease) {
    const auto sent = play(held(kUp, 0, 1000), 1500, 5);
    const std::vector<Sent> expected{{0, NavigationCommand::MoveUp},   {405, NavigationCommand::MoveUp},
                                     {533, NavigationCommand::MoveUp}, {661, NavigationCommand::MoveUp},
                                     {789, NavigationCommand::MoveUp}, {917, NavigationCommand::MoveUp}};
    EXPECT_EQ(sent, expected);
}

TEST(KeyRepeat, SystemAutoRepeatNeitherRestartsNorDoubles) {
    std::vector<KeyAt> keys{{0, kUp, true}};
    for (int ms = 250; ms < 1000; ms += 33) keys.push_back({ms, kUp, true}); // the system's own repeats
    keys.push_back({1000, kUp, false});
    EXPECT_EQ(play(keys, 1500, 5), play(held(kUp, 0, 1000), 1500, 5));
}

TEST(KeyRepeat, AnotherDirectionTakesOverAndTheOldReleaseDoesNotStopIt) {
    const std::vector<KeyAt> keys{{0, kUp, true}, {200, kLeft, true}, {300, kUp, false}, {1000, kLeft, false}};
    const std::vector<Sent> expected{{0, NavigationCommand::MoveUp},     {200, NavigationCommand::MoveLeft},
                                     {613, NavigationCommand::MoveLeft}, {741, NavigationCommand::MoveLeft},
                                     {869, NavigationCommand::MoveLeft}, {997, NavigationCommand::MoveLeft}};
    EXPECT_EQ(play(keys, 1500, 5), expected);
}

TEST(KeyRepeat, ReleasingADirectionThatIsNotHeldChangesNothing) {
    const std::vector<KeyAt> keys{{0, kUp, true}, {100, kDown, false}, {500, kUp, false}};
    const std::vector<Sent> expected{{0, NavigationCommand::MoveUp}, {405, NavigationCommand::MoveUp}};
    EXPECT_EQ(play(keys, 1000, 5), expected);
}

TEST(KeyRepeat, ARunWhereTheLongPressFiresSendsNoRepeat) {
    // Select from 0, Up from 200: at the run at 600 ms both are due; only LongPress goes, the
    // repeat follows in the next run.
    const std::vector<KeyAt> keys{{0, kSelect, true}, {200, kUp, true}, {700, kUp, false}, {900, kSelect, false}};
    const std::vector<Sent> expected{{200, NavigationCommand::MoveUp},
                                     {600, NavigationCommand::LongPress},
                                     {616, NavigationCommand::MoveUp}};
    EXPECT_EQ(play(keys, 1200, 8), expected);
}

TEST(KeyRepeat, ASecondSelectPressDoesNotRestartTheHold) {
    const std::vector<KeyAt> keys{{0, kSelect, true}, {400, kSelect, true}, {700, kSelect, false}};
    EXPECT_EQ(play(keys, 1500, 8), (std::vector<Sent>{{600, NavigationCommand::LongPress}}));
}

TEST(KeyRepeat, AHoldAfterALongPressStartsAfresh) {
    const std::vector<KeyAt> keys{
        {0, kSelect, true}, {700, kSelect, false}, {800, kSelect, true}, {900, kSelect, false}};
    const std::vector<Sent> expected{{600, NavigationCommand::LongPress}, {900, NavigationCommand::Activate}};
    EXPECT_EQ(play(keys, 1500, 8), expected);
}

TEST(KeyRepeat, AClockBehindThePressCountsAsNoTimePassed) {
    KeyRepeatState state;
    state.press_select(at(1000));
    EXPECT_FALSE(key_repeat_tick(state, at(0)));
    EXPECT_FALSE(state.hold_fired);
    EXPECT_EQ(state.press_direction(NavigationCommand::MoveDown, at(1000)), NavigationCommand::MoveDown);
    state.hold_started.reset();
    EXPECT_FALSE(key_repeat_tick(state, at(500)));
    EXPECT_EQ(state.repeat_last, at(1000));
}

TEST(RemoteKey, EachKeyOnPressAndRelease) {
    struct Case {
        char32_t key;
        std::optional<NavigationCommand> on_press;
    };
    const Case cases[] = {
        {0xF711, NavigationCommand::GoBack},       {0xF712, NavigationCommand::PlayPause},
        {0xF713, NavigationCommand::OpenSearch},   {0xF714, NavigationCommand::PreviousPage},
        {0xF715, NavigationCommand::NextPage},     {0xF716, NavigationCommand::OpenAccounts},
        {0xF717, NavigationCommand::MoveUp},       {0xF718, NavigationCommand::MoveDown},
        {0xF719, NavigationCommand::MoveLeft},     {0xF71A, NavigationCommand::MoveRight},
        {0xF71B, std::nullopt},                    {0xF70E, std::nullopt}, // F24, F11
        {0xF700, std::nullopt},                    {U'a', std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.key));
        KeyRepeatState state;
        const std::u32string text(1, c.key);
        EXPECT_EQ(remote_key(state, text, true, at(0)), c.on_press);
        EXPECT_FALSE(remote_key(state, text, false, at(10)));
        EXPECT_FALSE(state.repeat_started);
        EXPECT_FALSE(state.hold_started);
    }
}

TEST(RemoteKey, EmptyOrLongerTextsAreIgnored) {
    KeyRepeatState state;
    EXPECT_FALSE(remote_key(state, U"", true, at(0)));
    EXPECT_FALSE(remote_key(state, U"\xF711\xF711", true, at(0)));
    EXPECT_FALSE(remote_key(state, U"\xF710\xF710", true, at(0)));
    EXPECT_FALSE(state.hold_started);
}

// A timer that runs only when `next_due` says so (the game controller's thread, which calls the
// state's own step) sends what a timer running every millisecond sends, at the same times, and none
// is needed once nothing is held.
TEST(KeyRepeat, RunningOnlyWhenDueSendsWhatRunningAlwaysSends) {
    const std::vector<std::vector<KeyAt>> cases{
        held(kUp, 0, 1000),
        held(kSelect, 0, 300),
        held(kSelect, 0, 900),
        {{0, kSelect, true}, {200, kUp, true}, {700, kUp, false}, {900, kSelect, false}},
        {{0, kUp, true}, {200, kLeft, true}, {300, kUp, false}, {1000, kLeft, false}},
        {{0, kSelect, true}, {700, kSelect, false}, {800, kSelect, true}, {900, kSelect, false}},
    };
    for (const auto& keys : cases) {
        KeyRepeatState state;
        std::vector<Sent> sent;
        std::size_t next = 0;
        int idle_runs = 0;
        for (int ms = 0; ms <= 1500; ++ms) {
            for (; next < keys.size() && keys[next].ms == ms; ++next) {
                const std::u32string text(1, keys[next].key);
                if (auto c = remote_key(state, text, keys[next].pressed, at(ms))) sent.push_back({ms, *c});
            }
            if (auto due = state.next_due(); due && *due <= at(ms)) {
                if (auto c = state.tick(at(ms))) sent.push_back({ms, *c});
                else ++idle_runs;
            }
        }
        EXPECT_EQ(sent, play(keys, 1500, 0, 1)) << "keys from " << keys.front().ms << " to " << keys.back().ms;
        EXPECT_EQ(idle_runs, 0) << "a run that sent nothing";
        EXPECT_FALSE(state.waiting());
    }
}

namespace {

// A stretch [from, to) in which the UI thread is busy: no key event and no timer run happen then.
struct Busy {
    int from;
    int to;
};

// As `play`, with the UI thread busy in `busy`: a run due meanwhile comes once when the thread is
// free again, and before the key events that waited (the order in which a release could lose);
// those are handled then, at that time, in the order they came.
std::vector<Sent> play_busy(const std::vector<KeyAt>& keys, const std::vector<Busy>& busy, int end) {
    constexpr int kPhase = 5;
    constexpr int kPeriod = 16;
    KeyRepeatState state;
    std::vector<Sent> sent;
    std::vector<KeyAt> waiting;
    bool run_owed = false;
    std::size_t next = 0;
    const auto handle = [&](const KeyAt& key, int ms) {
        const std::u32string text(1, key.key);
        if (auto c = remote_key(state, text, key.pressed, at(ms))) sent.push_back({ms, *c});
    };
    const auto run = [&](int ms) {
        if (auto c = key_repeat_tick(state, at(ms))) sent.push_back({ms, *c});
    };
    for (int ms = 0; ms <= end; ++ms) {
        const bool scheduled = ms >= kPhase && (ms - kPhase) % kPeriod == 0;
        const bool is_busy = std::any_of(busy.begin(), busy.end(), [ms](Busy b) { return ms >= b.from && ms < b.to; });
        if (is_busy) {
            run_owed = run_owed || scheduled;
            for (; next < keys.size() && keys[next].ms == ms; ++next) waiting.push_back(keys[next]);
            continue;
        }
        const bool owed = std::exchange(run_owed, false);
        if (owed) run(ms);
        for (const KeyAt& key : waiting) handle(key, ms);
        waiting.clear();
        for (; next < keys.size() && keys[next].ms == ms; ++next) handle(keys[next], ms);
        if (scheduled && !owed) run(ms);
    }
    return sent;
}

} // namespace

// A press sends once however short it is, repeats come only while the key is still held after the
// repeat delay, and a release stops them even when it waited while the UI thread was busy and the
// timer's run was due by then; the same for select, whose tap activates and never long-presses.
TEST(KeyRepeat, AReleaseWinsWhateverThePressLengthAndTheBusyThread) {
    using C = NavigationCommand;
    struct Case {
        const char* name;
        std::vector<KeyAt> keys;
        std::vector<Busy> busy;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {"tap: press and release at once", held(kUp, 0, 0), {}, {{0, C::MoveUp}}},
        {"20 ms press", held(kUp, 0, 20), {}, {{0, C::MoveUp}}},
        {"100 ms press", held(kUp, 0, 100), {}, {{0, C::MoveUp}}},
        {"120 ms press", held(kUp, 0, 120), {}, {{0, C::MoveUp}}},
        {"held past the repeat delay", held(kUp, 0, 700), {}, {{0, C::MoveUp}, {405, C::MoveUp}, {533, C::MoveUp}, {661, C::MoveUp}}},
        {"press and release waiting in one batch", held(kUp, 50, 60), {{40, 500}}, {{500, C::MoveUp}}},
        {"released while busy past the repeat delay", held(kUp, 0, 100), {{10, 600}}, {{0, C::MoveUp}}},
        {"released while busy until just past the repeat delay", held(kUp, 0, 100), {{10, 420}}, {{0, C::MoveUp}}},
        {"still held after the busy stretch: the next run on time repeats",
         held(kUp, 0, 900), {{10, 600}}, {{0, C::MoveUp}, {613, C::MoveUp}, {741, C::MoveUp}, {869, C::MoveUp}}},
        {"select tap", held(kSelect, 0, 0), {}, {{0, C::Activate}}},
        {"select 120 ms", held(kSelect, 0, 120), {}, {{120, C::Activate}}},
        {"select released while busy past the long press", held(kSelect, 0, 100), {{10, 800}}, {{800, C::Activate}}},
        {"select still held after the busy stretch", held(kSelect, 0, 1000), {{10, 700}}, {{709, C::LongPress}}},
        {"select release whose press was not seen", {{100, kSelect, false}}, {}, {{100, C::Activate}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(play_busy(c.keys, c.busy, 1500), c.expected) << c.name;
    }
}
