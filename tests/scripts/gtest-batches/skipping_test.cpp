/*
 * One suite mixes a skipped case with a passing one; the other skips nothing.
 */
#include <gtest/gtest.h>

TEST(SomeSkip, Skips) {
    GTEST_SKIP() << "on purpose";
}

TEST(SomeSkip, Passes) {}

TEST(NoneSkip, Passes) {}
