/*
 * Checks an episode card's press rules as plain functions, with no window and no real timer. Each
 * function takes the current EpisodePress and returns an EpisodeReaction, which holds the next
 * press and what the card should do about the event. The table test plays scripted steps through
 * run(), which hands the press on from step to step and gathers plays, menus and accepted keys.
 * The other two tests call the functions directly, to check which reactions take the focus and how
 * a hold behaves when a second button joins in.
 */
#include "screens/details/core/episode_press.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

// One thing that happens to a card. `Wait` is 600 ms passing: the card's timer fires only while
// the hold runs, as the QML timer does.
enum class Step {
    ReturnDown,
    ReturnRepeat,
    ReturnUp,
    MenuDown,
    MenuRepeat,
    OtherDown,
    OtherUp,
    LeftDown,
    LeftUp,
    Jitter, // moved 3, 4 from the press point
    Drag,   // moved 30, 0
    Cancel,
    Click,
    RightDown,
    RightUp,
    Wait,
    FocusLost,
};

struct Outcome {
    std::vector<std::string> actions; // "play" and "menu" in the order they came
    std::vector<bool> key_taken;      // for each key step, whether the card took the key
    EpisodePress last;
};

// The press lives only in this function, so each script starts from an idle card and nothing leaks
// from one case into the next.
Outcome run(const std::vector<Step>& steps) {
    Outcome out;
    EpisodePress press;
    for (const Step step : steps) {
        // Starts as "press unchanged, nothing to do". A step that calls no function, such as a
        // Wait with no hold running, then writes back the same press and adds no action.
        EpisodeReaction r{press};
        // Stays true just for the steps the first switch handles. A new key step belongs in that
        // switch, otherwise its acceptance is not recorded and the case's `taken` list comes out
        // too short.
        bool key = true;
        switch (step) {
        case Step::ReturnDown: r = episode_key_pressed(press, EpisodeKey::Activate, false); break;
        case Step::ReturnRepeat: r = episode_key_pressed(press, EpisodeKey::Activate, true); break;
        case Step::ReturnUp: r = episode_key_released(press, EpisodeKey::Activate); break;
        case Step::MenuDown: r = episode_key_pressed(press, EpisodeKey::Menu, false); break;
        case Step::MenuRepeat: r = episode_key_pressed(press, EpisodeKey::Menu, true); break;
        case Step::OtherDown: r = episode_key_pressed(press, EpisodeKey::Other, false); break;
        case Step::OtherUp: r = episode_key_released(press, EpisodeKey::Other); break;
        default: key = false; break;
        }
        // Takes the steps that fell to the first switch's default. A step is handled in one of the
        // two switches, so `r` is assigned at most once in a round.
        switch (step) {
        case Step::LeftDown: r = episode_pointer(press, EpisodePointer::LeftDown); break;
        case Step::LeftUp: r = episode_pointer(press, EpisodePointer::LeftUp); break;
        case Step::Jitter: r = episode_pointer_moved(press, 3, 4); break;
        case Step::Drag: r = episode_pointer_moved(press, 30, 0); break;
        case Step::Cancel: r = episode_pointer(press, EpisodePointer::Cancel); break;
        case Step::Click: r = episode_pointer(press, EpisodePointer::Click); break;
        case Step::RightDown: r = episode_pointer(press, EpisodePointer::RightDown); break;
        case Step::RightUp: r = episode_pointer(press, EpisodePointer::RightUp); break;
        case Step::Wait:
            // Stands in for a stopped timer. In the long hold with three Waits, the first one
            // fires and ends the hold, so the later two skip the call and the script gives a
            // single "menu".
            if (press.holding) r = episode_hold_elapsed(press);
            break;
        case Step::FocusLost: r = episode_focus_lost(press); break;
        default: break;
        }
        if (key) out.key_taken.push_back(r.accepted);
        if (r.play) out.actions.emplace_back("play");
        if (r.menu) out.actions.emplace_back("menu");
        // Comes last because the calls above read the old press. Without this write back, a
        // release would never see the press before it.
        press = r.press;
    }
    out.last = press;
    return out;
}

using S = Step;
using Actions = std::vector<std::string>;
using Taken = std::vector<bool>;

// Runs one script per row and compares the whole result. For example, Return down, Wait, Return up
// must give {"menu"} and {true, false}: the card takes the press, but lets the release go on
// because the hold has already used it up.
TEST(EpisodePress, KeysPointerAndHold) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Actions actions;
        // One entry per key step, in order. Scripts made of pointer steps leave it empty.
        Taken taken;
    };
    const Case cases[] = {
        {"a short Return plays on the release", {S::ReturnDown, S::ReturnUp}, {"play"}, {true, true}},
        {"a 600 ms hold opens the menu; the release goes on", {S::ReturnDown, S::Wait, S::ReturnUp}, {"menu"}, {true, false}},
        {"holding longer with repeats: one menu",
         {S::ReturnDown, S::ReturnRepeat, S::Wait, S::ReturnRepeat, S::ReturnRepeat, S::Wait, S::ReturnRepeat, S::Wait, S::ReturnUp},
         {"menu"},
         {true, true, true, true, true, false}},
        {"repeats before the hold: one play on the release",
         {S::ReturnDown, S::ReturnRepeat, S::ReturnRepeat, S::ReturnUp},
         {"play"},
         {true, true, true, true}},
        {"a second press before the release changes nothing", {S::ReturnDown, S::ReturnDown, S::ReturnUp}, {"play"}, {true, true, true}},
        {"a release without its press goes on", {S::ReturnUp}, {}, {false}},
        {"after a hold, the next short press plays",
         {S::ReturnDown, S::Wait, S::ReturnUp, S::ReturnDown, S::ReturnUp},
         {"menu", "play"},
         {true, false, true, true}},
        {"Menu opens the menu; its repeats do not", {S::MenuDown, S::MenuRepeat, S::MenuRepeat}, {"menu"}, {true, true, true}},
        {"each Menu press opens it", {S::MenuDown, S::MenuDown}, {"menu", "menu"}, {true, true}},
        {"Menu while Return is held: the release does not play behind it",
         {S::ReturnDown, S::MenuDown, S::Wait, S::ReturnUp},
         {"menu"},
         {true, true, true}},
        {"other keys go on", {S::OtherDown, S::OtherUp}, {}, {false, false}},
        {"a click plays", {S::LeftDown, S::LeftUp, S::Click}, {"play"}, {}},
        {"a 600 ms left hold opens the menu; its click does nothing", {S::LeftDown, S::Wait, S::LeftUp, S::Click}, {"menu"}, {}},
        {"a jittering hold still opens the menu", {S::LeftDown, S::Jitter, S::Wait, S::LeftUp, S::Click}, {"menu"}, {}},
        {"a jittering click still plays", {S::LeftDown, S::Jitter, S::LeftUp, S::Click}, {"play"}, {}},
        {"a drag does nothing", {S::LeftDown, S::Drag, S::Wait, S::LeftUp, S::Click}, {}, {}},
        {"a press the strip takes over does nothing", {S::LeftDown, S::Cancel, S::Wait}, {}, {}},
        {"the click swallowed after a hold is the only one",
         {S::LeftDown, S::Wait, S::LeftUp, S::Click, S::LeftDown, S::LeftUp, S::Click},
         {"menu", "play"},
         {}},
        {"a drag swallows only its own click", {S::LeftDown, S::Drag, S::LeftUp, S::Click, S::LeftDown, S::LeftUp, S::Click}, {"play"}, {}},
        {"a right click opens the menu", {S::RightDown, S::RightUp}, {"menu"}, {}},
        {"a right press ends a left hold", {S::LeftDown, S::RightDown, S::Wait}, {}, {}},
        {"a right click during a Return press: the release does nothing",
         {S::ReturnDown, S::RightDown, S::RightUp, S::Wait, S::ReturnUp},
         {"menu"},
         {true, true}},
        {"focus lost while Return is held: no menu, the release goes on",
         {S::ReturnDown, S::FocusLost, S::Wait, S::ReturnUp},
         {},
         {true, false}},
        {"focus lost after a hold fired changes nothing more", {S::ReturnDown, S::Wait, S::FocusLost, S::ReturnUp}, {"menu"}, {true, false}},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.steps);
        EXPECT_EQ(r.actions, c.actions) << c.what;
        EXPECT_EQ(r.key_taken, c.taken) << c.what;
        // Scripts must end with the hold off, however it ended: by release, firing, drag, cancel
        // or lost focus. A new script that stops right after a press would fail here.
        EXPECT_FALSE(r.last.holding) << c.what << ": no hold left running";
    }
}

// Reactions are made once while the table is built. A finished click or right release counts as
// pointer use; a left press alone does not, since it may still become a hold or a drag.
TEST(EpisodePress, PointerUseHidesTheRingAndTakesTheFocus) {
    struct Case {
        const char* what;
        EpisodeReaction reaction;
        bool pointer_use;
    };
    const EpisodePress idle;
    // A Return press under way: the key is down and its hold is running, as the release and the
    // elapsed hold both need.
    const EpisodePress held{.key_held = true, .holding = true};
    const Case cases[] = {
        {"click", episode_pointer(idle, EpisodePointer::Click), true},
        {"right release", episode_pointer(idle, EpisodePointer::RightUp), true},
        {"left press", episode_pointer(idle, EpisodePointer::LeftDown), false},
        {"key release", episode_key_released(held, EpisodeKey::Activate), false},
        {"Menu key", episode_key_pressed(idle, EpisodeKey::Menu, false), false},
        {"hold", episode_hold_elapsed(held), false},
    };
    for (const Case& c : cases) {
        // Both flags are checked against the same value, so a reaction that takes the focus
        // without hiding the ring, or the other way round, fails.
        EXPECT_EQ(c.reaction.take_focus, c.pointer_use) << c.what;
        EXPECT_EQ(c.reaction.clear_keyboard, c.pointer_use) << c.what;
    }
}

TEST(EpisodePress, HoldRestartsOnlyWhenItWasOff) {
    // The QML timer restarts when `holding` turns on: a left press during a Return hold keeps the
    // hold that runs (it was on), so the menu still comes 600 ms after the first press.
    EpisodePress press = episode_key_pressed({}, EpisodeKey::Activate, false).press;
    // Stops the test here if no hold began, since the steps below would prove nothing.
    ASSERT_TRUE(press.holding);
    const EpisodePress after_left = episode_pointer(press, EpisodePointer::LeftDown).press;
    EXPECT_TRUE(after_left.holding);
    // The left press joins the Return press and does not replace it: key and button are now both
    // down over one hold.
    EXPECT_TRUE(after_left.key_held);
    // A hold that elapsed with the button down swallows that button's click, not a key release.
    const EpisodeReaction fired = episode_hold_elapsed(after_left);
    EXPECT_TRUE(fired.menu);
    EXPECT_TRUE(fired.press.swallow_click);
    // With the key no longer counted as held, its later release is treated like one without a
    // press: it plays nothing and goes on.
    EXPECT_FALSE(fired.press.key_held);
    // A stale timer (the hold already ended) does nothing.
    EXPECT_EQ(episode_hold_elapsed(fired.press), EpisodeReaction{fired.press});
}

} // namespace
} // namespace nortavine::desktop
