/*
 * Checks that bytes 0 to 11 each become a named command that casts back to the same byte, while 12
 * gives none, and samples the direction test.
 */
#include "input/core/navigation.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

TEST(NavigationCommand, BytesAndNamesRoundTrip) {
    for (std::uint8_t value = 0; value < 12; ++value) {
        auto command = navigation_command_from_byte(value);
        ASSERT_TRUE(command);
        EXPECT_EQ(static_cast<std::uint8_t>(*command), value);
        EXPECT_FALSE(navigation_command_name(*command).empty());
    }
    EXPECT_FALSE(navigation_command_from_byte(12));
    EXPECT_TRUE(is_direction(NavigationCommand::MoveRight));
    EXPECT_FALSE(is_direction(NavigationCommand::Activate));
}
