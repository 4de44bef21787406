#include "screens/phone/core/phone_link.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop {
namespace {

TEST(PhoneText, KeepsPlainText) { EXPECT_EQ(escape_html("plain"), "plain"); }

} // namespace
} // namespace nortavine::desktop
