/*
 * Checks that comparing without case and lower-casing touch only the letters A to Z.
 */
#include "nortavine/text/ascii.hpp"

#include <gtest/gtest.h>

using namespace nortavine;

TEST(Ascii, OnlyLettersAToZFold) {
    EXPECT_TRUE(equals_ascii_nocase("The Matrix", "tHE mATRIX"));
    EXPECT_TRUE(equals_ascii_nocase("", ""));
    EXPECT_TRUE(equals_ascii_nocase("\u00C9MILE", "\u00C9mile")); // only the ASCII letters fold
    // The letters differ in their second UTF-8 byte, 89 against A9, and neither is an ASCII
    // letter.
    EXPECT_FALSE(equals_ascii_nocase("\u00C9mile", "\u00E9mile"));
    EXPECT_FALSE(equals_ascii_nocase("Matrix", "Matrix "));
    EXPECT_FALSE(equals_ascii_nocase("[", "{")); // '[' + 32 is '{': only letters fold
    EXPECT_EQ(ascii_lower("TMDB-Movie_\u00C9"), "tmdb-movie_\u00C9");
}
