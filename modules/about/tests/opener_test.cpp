// The desktop's package installer is reached through xdg-open on the package file: one
// argument, no shell, and xdg-open's failure is the installer's failure.
#include "nortavine/modules/about.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace nortavine {
namespace {

// Puts a scripted xdg-open first on PATH for the test's life.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int exit_code) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const auto script = folder_.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record().string() << "'\nexit "
                              << exit_code << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        ::setenv("PATH", (folder_.path().string() + ":" + saved_).c_str(), 1);
    }
    ~FakeXdgOpen() { ::setenv("PATH", saved_.c_str(), 1); }
    std::filesystem::path record() const { return folder_.path() / "arguments"; }
    std::string recorded() const {
        std::ifstream in(record());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    testing_support::TempDir folder_{"nortavine-xdg"};
    std::string saved_;
};

TEST(DesktopPackageInstaller, OpensThePackageWithXdgOpen) {
    FakeXdgOpen fake(0);
    const std::filesystem::path package = "/tmp/updates folder/Nortavine-1.0.0-7.deb; rm -rf x";
    const auto opened = desktop_package_installer()->open_package(package);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(fake.recorded(), "1\n" + package.string() + "\n");
}

TEST(DesktopPackageInstaller, XdgOpensFailureIsReported) {
    FakeXdgOpen fake(3);
    const auto opened = desktop_package_installer()->open_package("/tmp/Nortavine-1.0.0-7.deb");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "xdg-open ended with 3");
}

TEST(DesktopPackageInstaller, WithoutXdgOpenNothingStarts) {
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    testing_support::TempDir empty("nortavine-nopath");
    ::setenv("PATH", empty.path().c_str(), 1);
    const auto opened = desktop_package_installer()->open_package("/tmp/Nortavine-1.0.0-7.deb");
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().starts_with("xdg-open could not be started: ")) << opened.error();
}

} // namespace
} // namespace nortavine
