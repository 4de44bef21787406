#include "nortavine/text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine {
namespace {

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
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                               "x"),
              "\xE2\x80\x8B"
              "x");
}

TEST(UnicodeText, TrimKeepsIllFormedBytes) {
    EXPECT_EQ(trim_white_space(" \xFF "), "\xFF");
    EXPECT_EQ(trim_white_space("\x80 a"), "\x80 a");
}

TEST(UnicodeText, LowerCasesFullUnicode) {
    EXPECT_EQ(to_lower_full("ANNA"), "anna");
    EXPECT_EQ(to_lower_full("\xC3\x89mile"), "\xC3\xA9mile"); // Émile
    // U+0130 (I with dot above) lower-cases to two characters: i and U+0307.
    EXPECT_EQ(to_lower_full("\xC4\xB0"), "i\xCC\x87");
    // Final sigma: ΟΔΟΣ -> οδος.
    EXPECT_EQ(to_lower_full("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");
    EXPECT_EQ(to_lower_full(""), "");
}

TEST(UnicodeText, CountsAndCutsCharactersNotBytes) {
    std::string fox = "\xF0\x9F\xA6\x8A";
    std::string foxes;
    for (int i = 0; i < 5; ++i) foxes += fox;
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
    EXPECT_FALSE(is_control(0x20));
    EXPECT_FALSE(is_control(0xA0));
    EXPECT_TRUE(contains_control("a\tb"));
    EXPECT_TRUE(contains_control("a\xC2\x85"
                                 "b")); // U+0085
    EXPECT_TRUE(contains_control(std::string("a\0b", 3)));
    EXPECT_FALSE(contains_control("a\xC2\xA0"
                                  "b"));
    EXPECT_FALSE(contains_control("a\xFF"
                                  "b"));
}

} // namespace
} // namespace nortavine

namespace nortavine {

TEST(UnicodeWhiteSpace, TrimsAndFindsEveryWhiteSpaceCharacter) {
    EXPECT_EQ(trim_unicode_white_space(" \t\n\v\f\r\xC2\x85\xC2\xA0" "a b\xE2\x80\x80\xE3\x80\x80"), "a b");
    EXPECT_EQ(trim_unicode_white_space("\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F"),
              "");
    EXPECT_EQ(trim_unicode_white_space("\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(trim_unicode_white_space("x\xE2\x80\x8B"), "x\xE2\x80\x8B"); // U+200B is not white space
    EXPECT_EQ(trim_unicode_white_space(" \xFF "), "\xFF");
    EXPECT_TRUE(contains_unicode_white_space("a\xE3\x80\x80" "b"));
    EXPECT_FALSE(contains_unicode_white_space("a\xE2\x80\x8B" "b"));
    EXPECT_FALSE(contains_unicode_white_space("\xFF\xFE"));
}

} // namespace nortavine
