/*
 * Simulates the walk that finds the field above or below by pressing Tab and reading focus
 * rectangles, since such a screen has no map. FakeForm stands for the form and its Tab order, and
 * walk drives focus_next_frame, tab_search_after_key and the finishing calls against it in the
 * order they need. The tests then check where the focus ends and which keys led back to it.
 */
#include "focus/core/focus_search.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace nortavine::desktop;

namespace focus_search_test {

// A form laid out as rows of fields; Tab visits them in `chain` order and wraps round. Each
// element reports its rectangle when it gains focus, unless it is marked silent.
struct Element {
    FocusRect rect;
    bool reports = true;
};

// The chain must not be empty, as press takes a remainder by its size. `reports` starts at 1, as
// if the first element had already reported; at 0 no walk would begin.
struct FakeForm {
    std::vector<Element> chain;
    std::size_t focused = 0;
    int reports = 1;

    FocusRect rect() const { return chain[focused].rect; }
    void press(Key key) {
        const std::size_t n = chain.size();
        // Adding n - 1 steps back without going below 0, which an unsigned index would turn into a
        // huge number.
        focused = key == Key::Tab ? (focused + 1) % n : (focused + n - 1) % n;
        // A silent element takes the focus but leaves the count as it was, and the unchanged count
        // is how the search notices it.
        if (chain[focused].reports) ++reports;
    }
};

// Walks as the Qt side does; answers where the focus ends and how the walk ended.
struct WalkResult {
    std::size_t focused;
    FocusSearchEnd end;
    bool abandoned;
};

WalkResult walk(FakeForm& form, bool forward) {
    const NextFrameStart start = focus_next_frame(forward, form.reports, false, form.rect());
    EXPECT_TRUE(start.walk);
    TabSearch s = start.search;
    SearchVerdict verdict;
    // The key comes first and the verdict after it, because each judgement needs the rectangle of
    // the element just reached.
    do {
        form.press(s.forward ? Key::Tab : Key::Backtab);
        verdict = tab_search_after_key(s, form.reports, form.rect());
    } while (verdict == SearchVerdict::Continue);
    const bool abandoned = verdict == SearchVerdict::Abandon;
    const FocusSearchEnd end = abandoned ? abandon_focus_search(s) : finish_focus_search(s.found, s.best_step, s);
    // The walk overshoots, so its end says how many keys lead back. The plain step must come after
    // them, as it is meant from the starting element.
    for (int i = 0; i < end.keys; ++i) form.press(end.key);
    if (end.plain_step) form.press(end.plain_key);
    return {form.focused, end, abandoned};
}

FocusRect field(double x, double y, double width = 100) { return {x, y, width, 40}; }


TEST(FocusSearch, DownLandsOnTheClosestFieldOfTheNextRowOnly) {
    // Row 0: three fields; row 1: three fields; row 2: one field. Start at the middle of row 0.
    FakeForm form{{{field(0, 0)}, {field(200, 0)}, {field(400, 0)},
                   {field(0, 100)}, {field(180, 100)}, {field(420, 100)},
                   {field(200, 200)}}};
    // The start's centre is 250; the next row's centres are 50, 230 and 470, so index 4 wins at a
    // distance of 20. Index 6 lies exactly below at 250 but is a row too far.
    form.focused = 1;
    const WalkResult result = walk(form, true);
    EXPECT_EQ(result.focused, 4u) << "the field of the next row whose centre is closest";
    EXPECT_FALSE(result.abandoned);
    EXPECT_EQ(result.end.key, Key::Backtab);
}

TEST(FocusSearch, UpWalksBackward) {
    FakeForm form{{{field(0, 0)}, {field(300, 0)}, {field(0, 100)}, {field(300, 100)}}};
    form.focused = 3;
    const WalkResult result = walk(form, false);
    EXPECT_EQ(result.focused, 1u);
    EXPECT_EQ(result.end.key, Key::Tab) << "a backward walk steps back with Tab";
}

TEST(FocusSearch, TheLastFoundElementIsReportedAgain) {
    // The best element is the last one reached: the walk then reports its rectangle again.
    FakeForm form{{{field(0, 0)}, {field(0, 100)}, {field(0, 200)}}};
    const WalkResult result = walk(form, true);
    EXPECT_EQ(result.focused, 1u);
    EXPECT_EQ(result.end.keys, 1) << "one step past the row, one back";
    // Best step and steps taken are equal, so no key leads back and nothing would report by
    // itself; the first flag asks for the report.
    TabSearch at_best;
    at_best.steps = 3;
    EXPECT_EQ(finish_focus_search(true, 3, at_best), (FocusSearchEnd{true, 0, Key::Backtab, false, Key::Tab}));
}

TEST(FocusSearch, OnTheLastRowAWrappingChainStopsAtTheFirstElementAbove) {
    FakeForm form{{{field(0, 0)}, {field(0, 100)}, {field(0, 200)}}};
    // Tab from the last element wraps to index 0, which lies above the start, and that ends a
    // downward walk.
    form.focused = 2;
    const WalkResult result = walk(form, true);
    EXPECT_EQ(result.focused, 0u) << "the walk stopped where it wrapped; the focus stays there";
    EXPECT_EQ(result.end, FocusSearchEnd{}) << "nothing found: no keys back, no report";
}

TEST(FocusSearch, AnElementWithoutARectangleEndsTheWalk) {
    // The first Tab meets the silent element, one Backtab returns to index 0, and the plain Tab
    // then goes to index 1 again, this time to stay.
    FakeForm form{{{field(0, 0)}, {field(200, 0), false}, {field(0, 100)}}};
    const WalkResult result = walk(form, true);
    EXPECT_TRUE(result.abandoned);
    EXPECT_EQ(result.end.keys, 1) << "back to the start";
    EXPECT_EQ(result.focused, 1u) << "then one plain Tab";
}

TEST(FocusSearch, AWalkStopsAfterEightyKeys) {
    FakeForm form;
    // The next row stands at index 120, beyond the limit, so the walk gives up on the way and
    // leaves the focus where the last key put it.
    for (int i = 0; i < 120; ++i) form.chain.push_back({field(i * 10.0, 0)}); // one endless row
    form.chain.push_back({field(0, 100)});
    const WalkResult result = walk(form, true);
    EXPECT_EQ(result.focused, static_cast<std::size_t>(kTabSearchMaxSteps));
    EXPECT_EQ(result.end, FocusSearchEnd{});
}

TEST(FocusSearch, SinglePlainStepsBeforeAnyReportOrDuringAWalk) {
    EXPECT_EQ(focus_next_frame(true, 0, false, {}).key, Key::Tab);
    EXPECT_FALSE(focus_next_frame(true, 0, false, {}).walk);
    EXPECT_EQ(focus_next_frame(false, 5, true, {}).key, Key::Backtab);
    EXPECT_FALSE(focus_next_frame(false, 5, true, {}).walk);
}

TEST(FocusSearch, LeftCheck) {
    // The numbers 4 and 5 are the report counts before and after the key; equal counts mean that
    // no new rectangle came. A difference of 4 in height still counts as the same row, one of 100
    // doesn't.
    const FocusRect start = field(200, 100);
    EXPECT_TRUE(left_focus_accepted(start, 4, 5, field(0, 104))) << "same row, to the left";
    EXPECT_FALSE(left_focus_accepted(start, 4, 4, field(0, 100))) << "no report";
    EXPECT_FALSE(left_focus_accepted(start, 4, 5, field(0, 0))) << "a row above";
    EXPECT_FALSE(left_focus_accepted(start, 4, 5, field(400, 100))) << "wrapped to the right";
}

} // namespace focus_search_test
