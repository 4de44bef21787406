/*
 * Checks that ascii_equal_ignoring_case folds only the ASCII letters, compares all other text
 * exactly, and treats a trailing space as a difference.
 */
#include "text.hpp"

#include <gtest/gtest.h>

using nortavine::search::ascii_equal_ignoring_case;

TEST(SearchText, CaseFoldingIsAsciiOnly) {
    EXPECT_TRUE(ascii_equal_ignoring_case("The Matrix", "tHE mATRIX"));
    EXPECT_TRUE(ascii_equal_ignoring_case("", ""));
    EXPECT_TRUE(ascii_equal_ignoring_case("\u00C9MILE", "\u00C9mile")); // only the ASCII letters fold
    EXPECT_FALSE(ascii_equal_ignoring_case("\u00C9mile", "\u00E9mile"));
    EXPECT_FALSE(ascii_equal_ignoring_case("Matrix", "Matrix "));
    EXPECT_FALSE(ascii_equal_ignoring_case("[", "{")); // '[' + 32 is '{': only letters fold
}
