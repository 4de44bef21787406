#include "log_text.hpp"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace nortavine::media_player
