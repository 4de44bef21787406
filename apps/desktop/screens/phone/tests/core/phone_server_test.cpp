#include "screens/phone/core/phone_link.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop {
namespace {

TEST(PhoneServer, HandleWithoutLinkIsNotRunning) {
    PhoneLinkHandle handle("", nullptr);
    EXPECT_FALSE(handle.running());
}

} // namespace
} // namespace nortavine::desktop
