// The playback and subtitles pages' rules: the size labels, when a choice sends, the end of the
// wait for the application's answer, and the values the two-way flags stand for.
#include "screens/settings/core/playback_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nortavine::desktop::playback_page_test {
namespace {

using namespace playback_page;

// Checks the playback page's rules as plain functions, first the texts shown for stored values,
// then the sending of choices. A choice goes through choice_activation, which says whether to send
// and wait, and choice_answered later decides from the shown value whether that wait is over; the
// functions keep no state, so the caller holds it. For labels, the exact text "500" reads as
// megabytes and other numbers are divided by 1024: "500.0" becomes 0.48828125 GB and "3000"
// 2.9296875 GB. Text that is not wholly a finite number, such as "12x", " 500" or "inf", reads as
// 0 GB.
TEST(PlaybackPageLabels, BestSizesReadAsGigabytesExcept500) {
    struct Case {
        std::string_view size;
        std::string_view label;
    };
    const Case cases[] = {
        {"5120", "5 GB"},   {"4096", "4 GB"},   {"3072", "3 GB"},         {"2048", "2 GB"},
        {"1024", "1 GB"},   {"500", "500 MB"},  {"1536", "1.5 GB"},       {"3000", "2.9296875 GB"},
        {"512", "0.5 GB"},  {"2048.0", "2 GB"}, {"", "0 GB"},             {"abc", "0 GB"},
        {"12x", "0 GB"},    {" 500", "0 GB"},   {"500.0", "0.48828125 GB"}, {"inf", "0 GB"},
        {"nan", "0 GB"},    {"-0", "0 GB"},     {"0", "0 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(best_size_label(c.size), c.label) << "size '" << c.size << "'";
    // The row shows the six sizes largest first.
    std::string row;
    for (std::string_view size : kBestSizeChoices) row += best_size_label(size) + "|";
    EXPECT_EQ(row, "5 GB|4 GB|3 GB|2 GB|1 GB|500 MB|");
}

TEST(PlaybackPageLabels, SubtitleSizesAndFlagValues) {
    struct Case {
        std::string_view size;
        std::string_view label;
    };
    // Matching is exact, and anything unknown, the empty text included, reads as "Large".
    const Case cases[] = {{"small", "Small"}, {"medium", "Medium"}, {"large", "Large"},
                          {"Small", "Large"}, {"", "Large"},        {"huge", "Large"}};
    for (const Case& c : cases) EXPECT_EQ(subtitle_size_label(c.size), c.label) << "size '" << c.size << "'";
    EXPECT_EQ(stream_language_value(true), "en");
    EXPECT_EQ(stream_language_value(false), "any");
    EXPECT_EQ(on_off_value(true), "on");
    EXPECT_EQ(on_off_value(false), "off");
}

TEST(PlaybackPageChoices, OnlyAChoiceOtherThanTheStoredOneSendsAndOnlyWhenNothingWaits) {
    struct Case {
        const char* what;
        std::string_view stored;
        std::string_view chosen;
        bool waiting;
        ChoiceActivation expected;
    };
    // A default activation has both flags off. In these cases sending and waiting go together, so
    // a choice that sends also blocks the next one until an answer comes.
    const ChoiceActivation nothing{};
    const ChoiceActivation sends{.send = true, .wait = true};
    // The stored value need not be a valid choice: "8192" or an empty text simply differs from the
    // chosen one, so the choice is sent. Numbers are not parsed, which is why "2048.0" and "2048"
    // count as different.
    const Case cases[] = {
        {"the current choice", "on", "on", false, nothing},
        {"the other choice", "off", "on", false, sends},
        {"the other choice while a send waits", "off", "on", true, nothing},
        {"the current choice while a send waits", "on", "on", true, nothing},
        {"a size other than the stored one", "2048", "5120", false, sends},
        {"the stored size", "2048", "2048", false, nothing},
        {"any size when the stored one is none of the six", "8192", "500", false, sends},
        {"any size when nothing is stored", "", "500", false, sends},
        {"sizes compare as text", "2048.0", "2048", false, sends},
        {"a subtitle size compares exactly", "Medium", "medium", false, sends},
    };
    for (const Case& c : cases) EXPECT_EQ(choice_activation(c.stored, c.chosen, c.waiting), c.expected) << c.what;
}

// The Play-button choice is a toggle: two sends before the answer would undo the choice.
TEST(PlaybackPageChoices, ADoubleActivationTogglesOnceAndTheAnswerEndsTheWait) {
    std::string stored = "off";
    bool waiting = false;
    std::string sent_from;
    int toggles = 0;
    // Plays the part of the page: it holds the stored value, the wait and the value the send
    // started from, and passes them to the rules.
    const auto activate = [&](std::string_view chosen) {
        const ChoiceActivation step = choice_activation(stored, chosen, waiting);
        if (step.send) {
            ++toggles;
            // Kept apart from the stored value because settings_show overwrites that one before
            // asking whether the wait is over.
            sent_from = stored;
        }
        // A refused activation returns wait as false; plain assignment would end the running wait,
        // and the next press would toggle a second time.
        waiting = waiting || step.wait;
    };
    const auto settings_show = [&](std::string_view now) {
        stored = std::string(now);
        if (waiting && choice_answered(sent_from, stored)) waiting = false;
    };

    activate("on");
    activate("on");
    activate("off"); // the old choice, still shown as current: nothing either
    EXPECT_EQ(toggles, 1);
    // The shown value still equals the one the send started from, so it can't be told from an old
    // reading and does not count as an answer.
    settings_show("off"); // a refresh of something else, from before the write: still waiting
    EXPECT_TRUE(waiting);
    activate("on");
    EXPECT_EQ(toggles, 1);
    settings_show("on");
    EXPECT_FALSE(waiting);
    activate("on");
    EXPECT_EQ(toggles, 1) << "the current choice sends nothing";
    // The wait has ended and "on" is now stored, so going back to "off" is a real change and is
    // sent.
    activate("off");
    EXPECT_EQ(toggles, 2);
}

TEST(PlaybackPageChoices, AnyOtherShownValueAnswersAWait) {
    // The function gets the value before the send and the value shown now, not the one asked for,
    // so it can only test whether they differ. If the application settles on another value, the
    // page is not left waiting for one that may not come.
    EXPECT_FALSE(choice_answered("off", "off"));
    EXPECT_TRUE(choice_answered("off", "on"));
    EXPECT_TRUE(choice_answered("2048", "4096"));
    EXPECT_TRUE(choice_answered("2048", "5120")) << "another value than the one sent still ends the wait";
    EXPECT_TRUE(choice_answered("", "5120"));
}

} // namespace
} // namespace nortavine::desktop::playback_page_test
