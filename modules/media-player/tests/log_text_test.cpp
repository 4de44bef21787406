#include "log_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace nortavine::media_player {
namespace {

TEST(LogText, ControlCharactersAreEscapedAndAddressesCut) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"forged\n[shell] line", "forged\\x0a[shell] line"},
        {"bell\x07 and escape \x1b[31m red", "bell\\x07 and escape \\x1b[31m red"},
        {"delete\x7f", "delete\\x7f"},
        {"next line \xc2\x85 here", "next line \\u0085 here"},
        {"\xe2\x80\xaegnp.exe", "\\u202egnp.exe"},
        {"isolate \xe2\x81\xa6x\xe2\x81\xa9", "isolate \\u2066x\\u2069"},
        {"not UTF-8 \xff\x85", "not UTF-8 \\xff\\x85"},
        // Overlong forms and surrogates are not UTF-8 either: an overlong line end stays escaped.
        {"overlong \xe0\x80\x8a surrogate \xed\xa0\x80", "overlong \\xe0\\x80\\x8a surrogate \\xed\\xa0\\x80"},
        {"caf\xc3\xa9 \xe2\x80\x99", "caf\xc3\xa9 \xe2\x80\x99"},
        {"Failed to open https://cdn.example.test/a.mkv?token=s3cret.", "Failed to open https://cdn.example.test/…"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(loggable_text(text), expected) << text;
}

TEST(LogText, LongTextIsCutOnACharacterWithAnEllipsis) {
    EXPECT_EQ(loggable_text("0123456789", 10), "0123456789") << "what fits stays whole";
    EXPECT_EQ(loggable_text("0123456789a", 10), "0123456…");
    // Never in the middle of a character or of an escape.
    EXPECT_EQ(loggable_text("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 10), "\xc3\xa9\xc3\xa9\xc3\xa9…");
    EXPECT_EQ(loggable_text("ab\n\n\n\n", 10), "ab\\x0a…");

    const std::string huge(1 << 20, 'x');
    const std::string line = loggable_text("refused to play " + huge);
    EXPECT_LE(line.size(), kLogTextLimit);
    EXPECT_TRUE(line.ends_with("…"));
    const std::string spaced = loggable_text(std::string(1 << 20, ' ') + "end");
    EXPECT_LE(spaced.size(), kLogTextLimit);
}

// libmpv writes an address it was given as it is, spaces and percent-escapes included: found by
// its text, it is cut where it really ends.
TEST(LogText, AddressesGivenToLibmpvAreCutWhereTheyEnd) {
    const std::string spaced = "http://u:secret@h.example/a b.mkv?q=a%20b querytext";
    const std::string subtitle = "http://u:secret@h.example/a"; // the start of the other
    struct Case {
        std::string text;
        std::vector<std::string> given;
        std::string expected;
    };
    const Case cases[] = {
        {"Failed to open " + spaced + ".", {spaced}, "Failed to open http://h.example/…."},
        {"Cannot open '" + spaced + "': refused", {subtitle, spaced}, "Cannot open 'http://h.example/…': refused"},
        {spaced + " and " + subtitle + " and " + spaced, {subtitle, spaced},
         "http://h.example/… and http://h.example/… and http://h.example/…"},
        {"open http:user:secret@h.example\\x y", {"http:user:secret@h.example\\x y"}, "open http:h.example/…"},
        {"libmpv cut it: http://u:secret@h.example/a b", {spaced}, "libmpv cut it: http://u:secret@h.example/a b"},
        {"nothing of ours here", {"", spaced}, "nothing of ours here"},
    };
    for (const auto& [text, given, expected] : cases)
        EXPECT_EQ(without_given_addresses(text, given), expected) << text;

    // Cut exactly, the rest of the line is then cut as the log cuts it.
    const std::string line =
        loggable_text(without_given_addresses("at " + spaced + " then http://o.example/x y", {{spaced}}));
    EXPECT_EQ(line, "at http://h.example/… then http://o.example/… y");

    // A huge address made of its own start over and over, after a copy that differs only at its
    // end, costs a pass over the line, about what it costs after other text, not a pass for each
    // place the copy could begin.
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "http://h.example/";
    const std::string copy = huge.substr(0, huge.size() - 1) + "b";
    const std::string other(copy.size(), 'z');
    const auto seconds = [&](const std::string& before) {
        const std::string text = "x " + before + " " + huge + " y";
        const auto start = std::chrono::steady_clock::now();
        const std::string cut = without_given_addresses(text, {{huge}});
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(cut, "x " + before + " http://h.example/… y");
        return took;
    };
    double after_copy = std::numeric_limits<double>::infinity();
    double after_other = after_copy;
    for (int round = 0; round < 3; ++round) {
        after_copy = std::min(after_copy, seconds(copy));
        after_other = std::min(after_other, seconds(other));
    }
    EXPECT_LT(after_copy, 8 * after_other)
        << after_copy << " s after the copy, " << after_other << " s after other text";
}

} // namespace
} // namespace nortavine::media_player
