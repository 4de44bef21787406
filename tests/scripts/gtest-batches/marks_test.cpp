#include <gtest/gtest.h>

#include <string>

class Marks : public ::testing::TestWithParam<std::string> {};

// Every case runs; only the one given "y" fails.
TEST_P(Marks, Case) {
    EXPECT_NE(GetParam(), "y");
}

INSTANTIATE_TEST_SUITE_P(Printed, Marks, ::testing::Values("[", "", "]", "y", "back\\", "z"));
