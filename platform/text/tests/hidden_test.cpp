/*
 * Runs a table of texts through without_hidden_format and compares the bytes that come out. The
 * first part of the table holds characters that must go, the second sequences that must survive
 * whole, with a few near misses among them. Ill-formed and empty input are checked apart from the
 * table, since u8 literals cannot hold broken bytes.
 */
#include "nortavine/text/hidden.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine {
namespace {

// The format characters that hide text go; the emoji and scripts that need joiners and tags keep
// them. Cases are written with u8 escapes so that each invisible character shows in the source.
TEST(HiddenFormat, DropsHidingCharactersAndKeepsSequencesThatNeedThem) {
    struct Case {
        // Printed when a case fails, as the texts themselves may look identical.
        const char* what;
        std::u8string text;
        std::u8string expected;
    };
    // What surrounds a character decides its fate. A joiner stays between two emoji but goes
    // between Latin letters or at either end of the text. Tags stay only as a closed run after the
    // flag U+1F3F4: without U+E007F the run goes and the flag remains. A non-joiner stays between
    // Arabic letters that would connect, yet goes after U+0627, which does not connect to the
    // letter after it.
    const Case cases[] = {
        {"plain", u8"plain K\u00f6ln", u8"plain K\u00f6ln"},
        {"zero-width space", u8"pay\u200bpal", u8"paypal"},
        {"byte-order mark", u8"\ufeffname\ufeff", u8"name"},
        {"soft hyphen, word joiner, invisible operators", u8"a\u00adb\u2060c\u2061d\u2064e", u8"abcde"},
        {"Mongolian vowel separator, deprecated controls, annotation", u8"a\u180eb\u206ac\u206fd\ufff9e\ufffbf",
         u8"abcdef"},
        {"joiners between Latin letters", u8"ad\u200dmin\u200c", u8"admin"},
        {"joiner at either end", u8"\u200d\U0001F525\u200d", u8"\U0001F525"},
        {"joiner after a letter before an emoji", u8"a\u200d\U0001F525", u8"a\U0001F525"},
        {"tags alone", u8"hid\U000E0068\U000E0069den\U000E007F", u8"hidden"},
        {"language tag", u8"\U000E0001\U000E0065\U000E006Etext", u8"text"},
        {"tags after a letter", u8"a\U000E0067\U000E0062\U000E007F", u8"a"},
        {"unclosed tags after a flag", u8"\U0001F3F4\U000E0067\U000E0062 x", u8"\U0001F3F4 x"},
        // kept whole
        {"family", u8"\U0001F468\u200d\U0001F469\u200d\U0001F467\u200d\U0001F466",
         u8"\U0001F468\u200d\U0001F469\u200d\U0001F467\u200d\U0001F466"},
        {"skin tone and presentation", u8"\U0001F468\U0001F3FD\u200d\u2695\ufe0f",
         u8"\U0001F468\U0001F3FD\u200d\u2695\ufe0f"},
        {"heart on fire", u8"\u2764\ufe0f\u200d\U0001F525", u8"\u2764\ufe0f\u200d\U0001F525"},
        {"red hair", u8"\U0001F9D1\u200d\U0001F9B0", u8"\U0001F9D1\u200d\U0001F9B0"},
        {"rainbow flag", u8"\U0001F3F3\ufe0f\u200d\U0001F308", u8"\U0001F3F3\ufe0f\u200d\U0001F308"},
        {"flag of England", u8"go \U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F!",
         u8"go \U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F!"},
        {"Persian non-joiner", u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645",
         u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645"},
        {"non-joiner after a letter that joins on no side", u8"\u0627\u200c\u0628", u8"\u0627\u0628"},
        {"Sinhala joiner after a virama", u8"\u0dc1\u0dca\u200d\u0dbb\u0dd3", u8"\u0dc1\u0dca\u200d\u0dbb\u0dd3"},
        {"Devanagari non-joiner after a virama", u8"\u0915\u094d\u200c\u0937", u8"\u0915\u094d\u200c\u0937"},
        {"variation selectors and keycaps", u8"1\ufe0f\u20e3 \u263a\ufe0e", u8"1\ufe0f\u20e3 \u263a\ufe0e"},
    };
    // std::u8string holds char8_t, which does not convert to std::string by itself, so the bytes
    // are copied one by one.
    const auto bytes = [](const std::u8string& text) { return std::string(text.begin(), text.end()); };
    for (const Case& c : cases) EXPECT_EQ(without_hidden_format(bytes(c.text)), bytes(c.expected)) << c.what;
    // FF stays, E2 80 8B is a complete zero-width space and goes, and the final E2 80 is a cut-off
    // sequence that stays.
    EXPECT_EQ(without_hidden_format("bad \xff\xe2\x80\x8b byte \xe2\x80"), "bad \xff byte \xe2\x80")
        << "ill-formed bytes as they are";
    EXPECT_EQ(without_hidden_format(""), "");
}

} // namespace
} // namespace nortavine
