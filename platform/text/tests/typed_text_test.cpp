/*
 * Checks cleaned_typed_text from both sides: one test feeds it characters that must go, the other
 * real writing that must come back byte for byte. The two together bound the cap on marks. The
 * runs of ten expect a full cap's worth to remain, so it can be at most ten, and the Hebrew letter
 * with five marks needs at least five.
 */
#include "nortavine/text/typed_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace nortavine {
namespace {

// Turns char8_t text into the plain bytes that the function under test takes.
std::string typed_bytes(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// `count` copies of `piece`.
std::string typed_repeated(std::u8string_view piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += typed_bytes(piece);
    return out;
}

// What a hostile phone or website could send as a name: each character that shows as nothing,
// stands for nothing or piles marks up goes, and what is left reads as the name.
TEST(TypedText, HidingFillingAndStackingCharactersGo) {
    struct Case {
        const char* what;
        std::string text;
        // Whether line breaks may stay; it matters only for cases that contain one.
        TextLines lines;
        std::string expected;
    };
    // Several cases depend on how the passes work together. Two runs of five marks around a
    // zero-width or private-use character must be capped as one run of ten, which holds only if
    // that character is gone before marks are counted. In the kept-joiner case the virama U+094D
    // is itself a mark and uses one place, so one fewer of the nine accents remains. In the
    // conjoining case the fillers U+115F and U+1160 stand side by side and both go, since neither
    // completes the other's syllable.
    const Case cases[] = {
        {"a zero-width space in a name", typed_bytes(u8"Ad\u200bmin"), TextLines::One, "Admin"},
        {"the Hangul filler alone", typed_bytes(u8"\u3164"), TextLines::One, ""},
        {"Hangul fillers between letters", typed_bytes(u8"a\u3164b\uffa0c"), TextLines::One, "abc"},
        {"the conjoining fillers out of a syllable", typed_bytes(u8"\u115f x\u1160 \u115f\u1160!"), TextLines::One,
         " x !"},
        {"Khmer inherent vowels", typed_bytes(u8"a\u17b4b\u17b5"), TextLines::One, "ab"},
        {"the object replacement character", typed_bytes(u8"obj\ufffc"), TextLines::One, "obj"},
        {"noncharacters", typed_bytes(u8"a\uffffb\ufffec\ufdd0d\ufdefe\U0001FFFFf\U0010FFFF"), TextLines::One,
         "abcdef"},
        {"private-use characters", typed_bytes(u8"\ue000a\uf8ff\U000F0000b\U0010FFFD"), TextLines::Several, "ab"},
        {"ten marks on one letter", "Z" + typed_repeated(u8"\u0301", 10), TextLines::One,
         "Z" + typed_repeated(u8"\u0301", kMostMarksPerCharacter)},
        {"a thousand enclosing marks on one letter", "Z" + typed_repeated(u8"\u0489", 1000) + "!", TextLines::One,
         "Z" + typed_repeated(u8"\u0489", kMostMarksPerCharacter) + "!"},
        {"every letter of a word stacked", "h" + typed_repeated(u8"\u030d", 12) + "i" + typed_repeated(u8"\u0353", 12),
         TextLines::One,
         "h" + typed_repeated(u8"\u030d", kMostMarksPerCharacter) + "i" +
             typed_repeated(u8"\u0353", kMostMarksPerCharacter)},
        {"a run of marks split by a zero-width space",
         "a" + typed_repeated(u8"\u0301", 5) + typed_bytes(u8"\u200b") + typed_repeated(u8"\u0301", 5), TextLines::One,
         "a" + typed_repeated(u8"\u0301", kMostMarksPerCharacter)},
        {"a run of marks split by a private-use character",
         "a" + typed_repeated(u8"\u0301", 5) + typed_bytes(u8"\ue000") + typed_repeated(u8"\u0301", 5), TextLines::One,
         "a" + typed_repeated(u8"\u0301", kMostMarksPerCharacter)},
        {"a run of marks over a kept joiner",
         typed_bytes(u8"\u0915\u094d\u200d") + typed_repeated(u8"\u0951", 9), TextLines::One,
         typed_bytes(u8"\u0915\u094d\u200d") + typed_repeated(u8"\u0951", kMostMarksPerCharacter - 1)},
        {"controls and bidirectional controls", typed_bytes(u8"a\u202eb\u0007c\u0085d\u2066e"), TextLines::Several,
         "abcde"},
        {"line breaks in one line", typed_bytes(u8"a\nb\u2028c\u2029d\r"), TextLines::One, "abcd"},
        {"line breaks in several lines", typed_bytes(u8"a\nb\u2028c\u2029d\r"), TextLines::Several,
         typed_bytes(u8"a\nb\u2028c\u2029d")},
    };
    // Breaks are removed with nothing put in their place, so "a\nb" on one line becomes "ab". With
    // several lines, '\n', U+2028 and U+2029 stay, while '\r' and U+0085 go as controls.
    for (const Case& c : cases) EXPECT_EQ(cleaned_typed_text(c.text, c.lines), c.expected) << c.what;
    // Only the complete E2 80 8B goes. The stray FF and the cut-off E2 80 at the end pass through
    // all three passes.
    EXPECT_EQ(cleaned_typed_text("bad \xff\xe2\x80\x8b byte \xe2\x80", TextLines::One), "bad \xff byte \xe2\x80")
        << "ill-formed bytes as they are";
    EXPECT_EQ(cleaned_typed_text("", TextLines::One), "");
}

// Real writing, with all the marks, joiners, selectors and conjoining letters its scripts use,
// goes through unchanged.
TEST(TypedText, RealScriptsPassUnchanged) {
    // Each text holds something a stricter rule would damage: marks typed apart from their letter,
    // joiners after a virama or between emoji, tags in a flag. The old Hangul syllables keep their
    // fillers because U+115F is followed by the vowel U+1161, and U+1160 follows the consonant
    // U+1100.
    const std::u8string_view texts[] = {
        u8"Ti\u1ebfng Vi\u1ec7t c\u00f3 d\u1ea5u: Nguy\u1ec5n Th\u1ecb Minh Khai",
        u8"Tie\u0302\u0301ng Vie\u0323\u0302t, Nguye\u0302\u0303n", // Vietnamese with its marks apart
        u8"\u0928\u092e\u0938\u094d\u0924\u0947, \u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0914\u0930 "
        u8"\u0939\u093f\u0928\u094d\u0926\u0940",                   // Hindi
        u8"\u0905\u0952\u0917\u094d\u0928\u093f\u092e\u0940\u0951\u0933\u0947", // Vedic accents
        u8"\u0995\u09cd\u200d\u09b7 \u0915\u094d\u200c\u0937",       // joiners after a virama
        u8"\u09ac\u09be\u0982\u09b2\u09be \u0ba4\u0bae\u0bbf\u0bb4\u0bcd \u0dc1\u0dca\u200d\u0dbb\u0dd3", // Bengali, Tamil, Sinhala
        u8"\u05d1\u05bc\u05b0\u05e8\u05b5\u05d0\u05e9\u05c1\u05b4\u0596\u05d9\u05ea \u05d1\u05bc\u05b8\u05e8\u05b8"
        u8"\u05a3\u05d0",                                            // Hebrew with points and cantillation
        u8"\u05e9\u05bc\u05c1\u05b8\u05bd\u05a3",                    // one Hebrew letter with five marks
        u8"\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064e\u0670\u0647\u0650", // Arabic with harakat
        u8"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645",       // Persian with its non-joiner
        u8"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e19\u0e49\u0e33 \u0e1c\u0e39\u0e49\u0e43\u0e2b\u0e0d\u0e48", // Thai
        u8"\u0f56\u0f66\u0f92\u0fb2\u0f74\u0f56\u0f66\u0f0b \u0f67\u0f71\u0f74\u0f83", // Tibetan stacks
        u8"\u1019\u103c\u1014\u103a\u1019\u102c \u1000\u103b\u103d\u1014\u103a\u102f\u1015\u103a", // Myanmar
        u8"\ud55c\uad6d\uc5b4 \u1100\u119e\u11ab \u115f\u1161 \u1100\u1160\u11a8", // Hangul, old syllables with fillers
        u8"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 \u845b\U000E0100", // Japanese, an ideographic variant
        u8"\u03b1\u0313\u0301\u03bd\u03b8\u03c1\u03c9\u03c0\u03bf\u03c2 E\u0323\u0300ka\u0301 t\u032a\u02b0", // Greek, Yoruba, IPA
        u8"\U0001F468\u200d\U0001F469\u200d\U0001F467 \U0001F44D\U0001F3FD 1\ufe0f\u20e3 \U0001F3F3\ufe0f\u200d\U0001F308",
        u8"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F K\u00f6ln \u00c5se",
    };
    for (const std::u8string_view text : texts) {
        const std::string bytes = typed_bytes(text);
        // The bytes are compared, so a text that merely looked the same after normalization would
        // fail.
        EXPECT_EQ(cleaned_typed_text(bytes, TextLines::One), bytes) << bytes;
        // Two copies around a line break show that the break survives, and that the end of one
        // line and the start of the next are left alone when they meet it.
        EXPECT_EQ(cleaned_typed_text(bytes + "\n" + bytes, TextLines::Several), bytes + "\n" + bytes) << bytes;
    }
    // The exact limit must pass: a mark is dropped only once the count goes above the cap.
    const std::string most = "a" + typed_repeated(u8"\u0301", kMostMarksPerCharacter);
    EXPECT_EQ(cleaned_typed_text(most, TextLines::One), most) << "as many marks as a character keeps";
}

} // namespace
} // namespace nortavine
