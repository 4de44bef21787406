// The desktop's package installer is reached through xdg-open on the package file: one
// argument, no shell, and xdg-open's failure is the installer's failure.
#include "nortavine/modules/about.hpp"
#include "fake_xdg_open.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace nortavine {
namespace {

using testing_support::FakeXdgOpen;

TEST(DesktopPackageInstaller, OpensThePackageWithXdgOpen) {
    FakeXdgOpen fake(0);
    // An unquoted shell command line would split this path at the space and the semicolon. The
    // expected record is a count of 1, then the path whole.
    const std::filesystem::path package = "/tmp/updates folder/Nortavine-1.0.0-7.deb; rm -rf x";
    const auto opened = desktop_package_installer()->open_package(package);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(fake.recorded(), "1\n" + package.string() + "\n");
}

TEST(DesktopPackageInstaller, XdgOpensFailureIsReported) {
    FakeXdgOpen fake(3);
    const auto opened = desktop_package_installer()->open_package("/tmp/Nortavine-1.0.0-7.deb");
    ASSERT_FALSE(opened);
    // The 3 given to the fake has to come back in the error text.
    EXPECT_EQ(opened.error(), "xdg-open ended with 3");
}

TEST(DesktopPackageInstaller, WithoutXdgOpenNothingStarts) {
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    testing_support::TempDir empty("nortavine-nopath");
    ::setenv("PATH", empty.path().c_str(), 1);
    const auto opened = desktop_package_installer()->open_package("/tmp/Nortavine-1.0.0-7.deb");
    ::setenv("PATH", saved.c_str(), 1);
    // PATH is restored before this check: a failing ASSERT returns at once and would leave later
    // tests in this process with the empty directory.
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().starts_with("xdg-open could not be started: ")) << opened.error();
}

} // namespace
} // namespace nortavine
