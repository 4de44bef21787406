// Handing a target to the desktop: xdg-open gets it as its one argument, exactly as given and
// never through a shell; its failure is reported; a target it would read as an option, an empty
// one and one with a NUL byte start nothing.
#include "nortavine/system/desktop_open.hpp"
#include "fake_xdg_open.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace nortavine {
namespace {

using testing_support::FakeXdgOpen;

using namespace std::string_literals;

TEST(DesktopOpen, TheTargetIsXdgOpensOneArgument) {
    const std::string targets[] = {
        "https://nortavine.app/help?q=a b&x=$(touch /tmp/nope)",
        "/tmp/updates folder/Nortavine-1.0.0-7.deb; rm -rf x",
        "https://example.org/`id`|cat",
    };
    for (const std::string& target : targets) {
        FakeXdgOpen fake(0);
        const auto opened = open_with_desktop(target);
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(fake.recorded(), "1\n" + target + "\n");
    }
}

TEST(DesktopOpen, XdgOpensFailureIsReported) {
    FakeXdgOpen fake(4);
    const auto opened = open_with_desktop("https://nortavine.app/");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "xdg-open ended with 4");
}

TEST(DesktopOpen, TargetsXdgOpenWouldMisreadStartNothing) {
    const std::string refused[] = {"", "-", "--manual", "-https://nortavine.app/", "https://a\0b"s};
    for (const std::string& target : refused) {
        FakeXdgOpen fake(0);
        const auto opened = open_with_desktop(target);
        ASSERT_FALSE(opened) << target;
        EXPECT_EQ(opened.error(), "the address can't be handed to xdg-open");
        EXPECT_FALSE(fake.ran()) << target;
    }
}

TEST(DesktopOpen, WithoutXdgOpenNothingStarts) {
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    testing_support::TempDir empty("nortavine-nopath");
    ::setenv("PATH", empty.path().c_str(), 1);
    const auto opened = open_with_desktop("https://nortavine.app/");
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().starts_with("xdg-open could not be started: ")) << opened.error();
}

} // namespace
} // namespace nortavine
