/*
 * Pins down byte for byte how the UTF-8 helpers trim, change case, count, cut, encode, measure and
 * repair text. The tests share no state, so they can run in any order; inputs are mostly spelled
 * as escaped bytes so that ill-formed sequences can stand beside valid ones. The measuring and
 * decoding tests must agree: the bad length that utf8_sequence_length reports is the run that
 * decode_utf8_lossy turns into one U+FFFD.
 */
#include "nortavine/text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine {
namespace {

// The same run stands at both ends, so trimming has to step over characters of one, two and three
// bytes going backward as well as forward.
TEST(UnicodeText, TrimsEveryWhiteSpaceCharacterAtBothEnds) {
    // Tab, line feed, U+0085, U+00A0, U+1680, U+2000, U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    const std::string spaces = "\t\n\r \xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9"
                               "\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80";
    EXPECT_EQ(trim_white_space(spaces + "Anna Lee" + spaces), "Anna Lee");
    EXPECT_EQ(trim_white_space(spaces), "");
    EXPECT_EQ(trim_white_space(""), "");
    // Inner white space stays; U+200B (zero width space) is not White_Space.
    EXPECT_EQ(trim_white_space(" a\xC2\xA0"
                               "b "),
              "a\xC2\xA0"
              "b");
    // U+200B ends in byte 8B where U+200A ends in 8A, so matching only the shared prefix E2 80
    // would trim too much.
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                               "x"),
              "\xE2\x80\x8B"
              "x");
}

TEST(UnicodeText, TrimKeepsIllFormedBytes) {
    EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");
    // The stray byte 80 is not white space, so trimming stops at it and the space behind it counts
    // as inner.
    EXPECT_EQ(trim_white_space("\x80 a"), "\x80 a");
}

// Lower-casing needs the whole string, not one character at a time: the sigma that ends the word
// becomes CF 82, while one elsewhere would be CF 83. The result can also grow, as U+0130 goes from
// two bytes to three.
TEST(UnicodeText, LowerCasesFullUnicode) {
    EXPECT_EQ(to_lower_full("ANNA"), "anna");
    EXPECT_EQ(to_lower_full("\xC3\x89mile"), "\xC3\xA9mile"); // Émile
    // U+0130 (I with dot above) lower-cases to two characters: i and U+0307.
    EXPECT_EQ(to_lower_full("\xC4\xB0"), "i\xCC\x87");
    // Final sigma: ΟΔΟΣ -> οδος.
    EXPECT_EQ(to_lower_full("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
    EXPECT_EQ(to_lower_full(""), "");
}

TEST(UnicodeText, UpperCasesWithFullMappings) {
    EXPECT_EQ(to_upper_full("nfl"), "NFL");
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it.
    EXPECT_EQ(to_upper_full("stra\xC3\x9F" "e"), "STRASSE");  // ß grows to SS
    EXPECT_EQ(to_upper_full("n\xEF\xAC\x82"), "NFL");       // the ligature U+FB02 is F and L
    EXPECT_EQ(to_upper_full(""), "");
}

TEST(UnicodeText, CountsAndCutsCharactersNotBytes) {
    std::string fox = "\xF0\x9F\xA6\x8A";
    std::string foxes;
    for (int i = 0; i < 5; ++i) foxes += fox;
    // Each fox is four bytes, so the 20 bytes count as 5, and cutting to 2 below leaves 8 bytes. A
    // limit past the end returns the text whole.
    EXPECT_EQ(scalar_count(foxes), 5u);
    EXPECT_EQ(truncate_scalars(foxes, 2), fox + fox);
    EXPECT_EQ(truncate_scalars(foxes, 9), foxes);
    EXPECT_EQ(truncate_scalars("abc", 0), "");
    EXPECT_EQ(scalar_count("\xC3\xA9"
                           "a"),
              2u);
    // An ill-formed sequence counts as one character.
    EXPECT_EQ(scalar_count("a\xFF"
                           "b"),
              3u);
}

TEST(UnicodeText, FindsControlCharacters) {
    EXPECT_TRUE(is_control(0x00));
    EXPECT_TRUE(is_control(0x1F));
    EXPECT_TRUE(is_control(0x7F));
    EXPECT_TRUE(is_control(0x9F));
    // 0x20 and 0xA0 are the first values past the two control ranges, which end at 0x1F and 0x9F.
    EXPECT_FALSE(is_control(0x20));
    EXPECT_FALSE(is_control(0xA0));
    EXPECT_TRUE(contains_control("a\tb"));
    EXPECT_TRUE(contains_control("a\xC2\x85"
                                 "b")); // U+0085
    // The length 3 is given because a plain literal would end at the zero byte and leave just "a".
    EXPECT_TRUE(contains_control(std::string("a\0b", 3)));
    EXPECT_FALSE(contains_control("a\xC2\xA0"
                                  "b"));
    EXPECT_FALSE(contains_control("a\xFF"
                                  "b"));
}

TEST(UnicodeText, EncodesScalarsAndMeasuresSequences) {
    std::string out;
    // The four characters take 1, 2, 3 and 4 bytes. Appending must keep what is already in the
    // string, or only the last would remain.
    for (char32_t c : {U'A', U'\u00E9', U'\u2019', U'\U0001F600'}) append_utf8(out, c);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x80\x99\xF0\x9F\x98\x80");

    struct Case {
        std::string_view bytes;
        std::size_t length;
        std::size_t bad; // meaningful only when length is 0
    };
    // The bad length covers the bytes that could still have begun a valid character. E2 80 is a
    // good start, so both bytes go together; in E2 28 the second byte cannot continue, so only E2
    // is bad and 28 is read again as "(".
    const Case cases[] = {
        {"A", 1, 0},
        {"\xC3\xA9", 2, 0},
        {"\xE2\x80\x99", 3, 0},
        {"\xF0\x9F\x98\x80", 4, 0},
        {"\xC0\xAF", 0, 1},         // overlong
        {"\xED\xA0\x80", 0, 1},     // surrogate
        {"\xF4\x90\x80\x80", 0, 1}, // above U+10FFFF
        {"\xE2\x80", 0, 2},         // cut off by the end
        {"\xE2\x28\xA1", 0, 1},     // broken continuation
        {"\xFF", 0, 1},
    };
    for (const auto& c : cases) {
        std::size_t bad = 0;
        EXPECT_EQ(utf8_sequence_length(c.bytes, 0, bad), c.length) << testing::PrintToString(c.bytes);
        if (c.length == 0) {
            EXPECT_EQ(bad, c.bad) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(UnicodeText, ReplacesEachIllFormedSequenceOnce) {
    struct Case {
        std::string_view bytes;
        std::string_view decoded;
    };
    // Several cases place the fault around an eight-byte boundary, where a decoder that skips
    // ASCII a word at a time could slip. In the last one seven digits come first, so the two bytes
    // of the é fall on either side of the boundary.
    const Case cases[] = {
        {"", ""},
        {"plain ASCII, longer than a word of eight", "plain ASCII, longer than a word of eight"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80 \uFFFD", "caf\xC3\xA9 \xF0\x9F\x98\x80 \uFFFD"}, // valid, U+FFFD itself
        {"abcdefgh\xFF" "ijklmnop", "abcdefgh\uFFFDijklmnop"},                     // after a whole word
        {"Cin\xE9ma 12345678", "Cin\uFFFDma 12345678"},                             // Latin-1 inside a word
        {"abcdefghijklmno\xE2\x80", "abcdefghijklmno\uFFFD"},                       // cut off by the end
        {"\xE2\x28\xA1", "\uFFFD(\uFFFD"},                                          // broken continuation
        {"\xC0\xAF", "\uFFFD\uFFFD"},                                               // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                                     // surrogate
        {"\xF0\x9F\x98" "x", "\uFFFDx"},                                            // prefix of four bytes
        {"0123456\xC3\xA9\x80" "0123456789", "0123456\xC3\xA9\uFFFD0123456789"},    // stray continuation
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_utf8_lossy(std::string(c.bytes)), c.decoded) << testing::PrintToString(c.bytes);
}

} // namespace
} // namespace nortavine

namespace nortavine {

// Holds a second pair of functions to the same set of characters, and adds the vertical tab and
// form feed that the first trimming test leaves out.
TEST(UnicodeWhiteSpace, TrimsAndFindsEveryWhiteSpaceCharacter) {
    EXPECT_EQ(trim_unicode_white_space(" \t\n\v\f\r\xC2\x85\xC2\xA0" "a b\xE2\x80\x80\xE3\x80\x80"), "a b");
    EXPECT_EQ(trim_unicode_white_space("\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F"),
              "");
    EXPECT_EQ(trim_unicode_white_space("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(trim_unicode_white_space("x\xE2\x80\x8B"), "x\xE2\x80\x8B"); // U+200B is not white space
    EXPECT_EQ(trim_unicode_white_space(" \xFF "), "\xFF");
    EXPECT_TRUE(contains_unicode_white_space("a\xE3\x80\x80" "b"));
    EXPECT_FALSE(contains_unicode_white_space("a\xE2\x80\x8B" "b"));
    // Bytes that do not decode are never taken for white space, so the search passes over them.
    EXPECT_FALSE(contains_unicode_white_space("\xFF\xFE"));
}

} // namespace nortavine
