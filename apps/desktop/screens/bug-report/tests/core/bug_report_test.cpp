// The bug report's rules: which texts are sent, the body, the texts of each answer, what a
// finished send changes (only in the dialog it was sent from), and the dialog's keys, cursor,
// text-entry answers and widths.
#include "screens/bug-report/core/bug_report.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace nortavine::desktop::bug_report_test {
namespace {

using Kind = BugReportAnswer::Kind;

// Blank means more than ASCII spaces: the ideographic space U+3000 and the no-break space U+00A0
// count as white space too, so a text made only of those is not sent. One visible character is
// enough, as "x" shows, and white space around a text doesn't hold it back. While a send is
// running, even a good text is turned down.
TEST(BugReport, OnlyATextWithMoreThanWhiteSpaceIsSentAndOneAtATime) {
    struct Case {
        const char* text;
        bool sending;
        bool wanted;
    };
    const Case cases[] = {
        {"", false, false},          {"   ", false, false},        {" \n\t \r\n", false, false},
        {"\u3000\u00a0", false, false}, {"It froze", false, true}, {"  It froze  \n", false, true},
        {"It froze", true, false},   {"x", false, true},
    };
    for (const Case& c : cases) EXPECT_EQ(bug_report_wanted(c.text, c.sending), c.wanted) << '"' << c.text << '"';
}

TEST(BugReport, TheBodyCarriesTheTextAsTypedAndTheVersion) {
    // The last text is built with an explicit length of 3, because a plain literal would end at
    // the NUL and the test would only see "a". The others cover an empty text, outer spaces,
    // quotes, a backslash, a tab and characters beyond ASCII, which must all come back unchanged.
    const std::string texts[] = {"", "  It froze\nafter \"Play\"  ", "Ünïcode ✓ \\ / \t", std::string("a\0b", 3)};
    for (const std::string& text : texts) {
        // The body is parsed rather than compared as a string, so key order and the style of
        // escaping may change without breaking the test.
        const auto body = nlohmann::json::parse(bug_report_body(text, "0.1.6"));
        ASSERT_TRUE(body.is_object());
        // Pins the body to exactly two fields, so that adding a third one has to be a deliberate
        // change here as well.
        EXPECT_EQ(body.size(), 2u);
        EXPECT_EQ(body.at("text").get<std::string>(), text);
        EXPECT_EQ(body.at("version").get<std::string>(), "0.1.6");
    }
    // Bytes that are no UTF-8 cannot make the body unreadable.
    const auto broken = nlohmann::json::parse(bug_report_body("bad \xff\xfe end", "0.1.6"));
    // Each invalid byte turns into one U+FFFD, written in UTF-8 as ef bf bd, so the two bytes ff
    // fe give two of them and the text around them survives. With its default strict handler,
    // nlohmann's dump would throw on such a text instead.
    EXPECT_EQ(broken.at("text").get<std::string>(), "bad \xef\xbf\xbd\xef\xbf\xbd end");
}

// The path is appended to an origin that has no trailing slash, and the scheme and port stay as
// given.
TEST(BugReport, TheAddressIsTheReportPathOnTheOrigin) {
    EXPECT_EQ(bug_report_address("https://nortavine.app"), "https://nortavine.app/nortavine/report.php");
    EXPECT_EQ(bug_report_address("http://127.0.0.1:8123"), "http://127.0.0.1:8123/nortavine/report.php");
}

TEST(BugReport, EachAnswerHasItsText) {
    struct Case {
        // Empty when no HTTP status came back at all. That differs from a status of 0: nullopt
        // gives NoAnswer, while 0 gives Refused, although both answers carry the number 0.
        std::optional<std::uint16_t> status;
        BugReportAnswer answer;
        const char* text;
    };
    // The rows sit on the edges of the ranges: 299 is still Sent and 399 still Redirected, while
    // 199 and 600 are already Refused. Among the refusals, 429 and 507 have texts of their own,
    // and the other statuses listed share one text with their number in it. Sent has an empty
    // result text, since its thanks come from the completion tested below.
    const Case cases[] = {
        {200, {Kind::Sent, 200}, ""},
        {204, {Kind::Sent, 204}, ""},
        {299, {Kind::Sent, 299}, ""},
        // A redirect the report was not sent on: it reached no one.
        {301, {Kind::Redirected, 301}, "The report couldn't be sent: the site sent it elsewhere."},
        {302, {Kind::Redirected, 302}, "The report couldn't be sent: the site sent it elsewhere."},
        {307, {Kind::Redirected, 307}, "The report couldn't be sent: the site sent it elsewhere."},
        {308, {Kind::Redirected, 308}, "The report couldn't be sent: the site sent it elsewhere."},
        {399, {Kind::Redirected, 399}, "The report couldn't be sent: the site sent it elsewhere."},
        {429, {Kind::Refused, 429}, "Too many reports were sent from here recently. Try again later."},
        {507, {Kind::Refused, 507}, "The report file is full."},
        {400, {Kind::Refused, 400}, "The report couldn't be saved (error 400). Try again later."},
        {500, {Kind::Refused, 500}, "The report couldn't be saved (error 500). Try again later."},
        {599, {Kind::Refused, 599}, "The report couldn't be saved (error 599). Try again later."},
        // Statuses outside the known ranges: only a 2xx took the report.
        {100, {Kind::Refused, 100}, "The report couldn't be saved (error 100). Try again later."},
        {199, {Kind::Refused, 199}, "The report couldn't be saved (error 199). Try again later."},
        {600, {Kind::Refused, 600}, "The report couldn't be saved (error 600). Try again later."},
        {999, {Kind::Refused, 999}, "The report couldn't be saved (error 999). Try again later."},
        {0, {Kind::Refused, 0}, "The report couldn't be saved (error 0). Try again later."},
        {std::nullopt, {Kind::NoAnswer, 0}, "Couldn't reach the report site. Check your connection and try again."},
    };
    for (const Case& c : cases) {
        const BugReportAnswer answer = bug_report_answer(c.status);
        EXPECT_EQ(answer, c.answer) << c.text;
        EXPECT_EQ(bug_report_result_text(answer), c.text);
    }
}

TEST(BugReport, AFinishedSendChangesOnlyTheDialogItWasSentFrom) {
    const BugReportAnswer sent{Kind::Sent, 200};
    const BugReportAnswer full{Kind::Refused, 507};
    const std::string full_text = "The report file is full.";
    struct Case {
        const char* name;
        // The number of the dialog the send started in. It is compared with the current number, so
        // 3 against 4 means that another dialog has been opened since.
        std::uint64_t sent_in;
        std::uint64_t current;
        bool open;
        // Empty when the task itself failed and left no answer; the error text, "boom" below, is
        // then used for the message.
        std::optional<BugReportAnswer> answer;
        BugReportCompletion expected;
    };
    // A refusal shows in the dialog only if that dialog is still the current one and open;
    // otherwise the same text becomes a notice, so it isn't lost. With 3 against 4, stop_sending
    // stays false, because the newer dialog may have a send of its own running. A success or a
    // failed task is told by notice in every row, and only a success closes the dialog.
    const Case cases[] = {
        {"sent, its dialog open", 3, 3, true, sent, {true, true, std::nullopt, "Bug report sent. Thank you!"}},
        {"sent, its dialog closed", 3, 3, false, sent, {true, false, std::nullopt, "Bug report sent. Thank you!"}},
        {"sent, a newer dialog open", 3, 4, true, sent, {false, false, std::nullopt, "Bug report sent. Thank you!"}},
        {"refused, its dialog open", 3, 3, true, full, {true, false, full_text, std::nullopt}},
        {"refused, its dialog closed", 3, 3, false, full, {true, false, std::nullopt, full_text}},
        {"refused, a newer dialog open", 3, 4, true, full, {false, false, std::nullopt, full_text}},
        {"task failed, its dialog open", 3, 3, true, std::nullopt,
         {true, false, std::nullopt, "A background task failed: boom"}},
        {"task failed, a newer dialog open", 3, 4, true, std::nullopt,
         {false, false, std::nullopt, "A background task failed: boom"}},
    };
    for (const Case& c : cases) {
        const BugReportCompletion done = bug_report_completed(c.sent_in, c.current, c.open, c.answer, "boom");
        EXPECT_EQ(done.stop_sending, c.expected.stop_sending) << c.name;
        EXPECT_EQ(done.close_dialog, c.expected.close_dialog) << c.name;
        EXPECT_EQ(done.status, c.expected.status) << c.name;
        EXPECT_EQ(done.notice, c.expected.notice) << c.name;
    }
}

// Row 0 of the cursor is the text field and row 1 the buttons, with Cancel in column 0 and Send in
// column 1. The two flags after the expected cursor say whether the key was used up and whether
// the dialog closes.
TEST(BugReport, TheDialogsKeysMoveTheCursor) {
    struct Case {
        const char* name;
        ReportCursor from;
        ReportKey key;
        bool has_text;
        ReportKeyResult expected;
    };
    // Down picks its button by the text, not by the column it came from: {0, 0} with text lands on
    // {1, 1}, and {0, 1} without text on {1, 0}. The cursor thus can't reach Send while there is
    // nothing to send. A swallowed key counts as used though it moves nothing, whereas Other is
    // left for someone else to handle.
    const Case cases[] = {
        {"Down with text goes to Send", {0, 0}, ReportKey::Down, true, {{1, 1}, true, false}},
        {"Down without text goes to Cancel", {0, 1}, ReportKey::Down, false, {{1, 0}, true, false}},
        {"Up goes to the field", {1, 1}, ReportKey::Up, true, {{0, 1}, true, false}},
        {"Left goes to Cancel", {1, 1}, ReportKey::Left, true, {{1, 0}, true, false}},
        {"Right with text goes to Send", {1, 0}, ReportKey::Right, true, {{1, 1}, true, false}},
        {"Right without text stays on Cancel", {1, 0}, ReportKey::Right, false, {{1, 0}, true, false}},
        {"Right on the field changes the column only", {0, 0}, ReportKey::Right, true, {{0, 1}, true, false}},
        {"Down stays on the buttons", {1, 1}, ReportKey::Down, true, {{1, 1}, true, false}},
        {"Up stays on the field", {0, 0}, ReportKey::Up, true, {{0, 0}, true, false}},
        {"Escape closes", {1, 1}, ReportKey::Close, true, {{1, 1}, true, true}},
        {"Tab is swallowed", {0, 0}, ReportKey::Swallow, true, {{0, 0}, true, false}},
        {"another key goes on", {1, 0}, ReportKey::Other, true, {{1, 0}, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(report_key_pressed(c.from, c.key, c.has_text), c.expected) << c.name;
}

// This check is looser than bug_report_wanted: white space alone passes here but is turned down
// there. Passing it therefore doesn't mean that a report will go out.
TEST(BugReport, SendNeedsATextAndNothingOnItsWay) {
    EXPECT_FALSE(report_can_send(false, ""));
    EXPECT_TRUE(report_can_send(false, "   "));
    EXPECT_TRUE(report_can_send(false, "\n"));
    EXPECT_FALSE(report_can_send(true, "It froze"));
}

// An answer is matched by its number first, so -1 or 2 is ignored while 3 is awaited, even with
// the flag set. The flag only decides between Take and Cancelled once the numbers agree.
TEST(BugReport, OnlyTheFieldsOwnTextEntryIsTaken) {
    EXPECT_EQ(report_entry_answer(-1, 3, true), ReportEntryAnswer::Ignore);
    EXPECT_EQ(report_entry_answer(2, 3, true), ReportEntryAnswer::Ignore);
    EXPECT_EQ(report_entry_answer(3, 3, true), ReportEntryAnswer::Take);
    EXPECT_EQ(report_entry_answer(3, 3, false), ReportEntryAnswer::Cancelled);
}

// The panel leaves 32 free and stops growing at 560: 400 gives 368, 592 just reaches the limit,
// and 10 gives 0 instead of a negative width. The field is 44 narrower than the panel but at least
// 160 wide, so 180 gives 160 rather than 136.
TEST(BugReport, PanelAndFieldWidths) {
    EXPECT_EQ(report_panel_width(400), 368);
    EXPECT_EQ(report_panel_width(592), 560);
    EXPECT_EQ(report_panel_width(1280), 560);
    EXPECT_EQ(report_panel_width(10), 0);
    EXPECT_EQ(report_field_width(368), 324);
    EXPECT_EQ(report_field_width(180), 160);
}

} // namespace
} // namespace nortavine::desktop::bug_report_test
