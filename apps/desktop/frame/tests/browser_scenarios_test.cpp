// Opening web pages on the real root window (offscreen) with a real module host: a web address
// reaches a stand-in xdg-open on PATH as its one argument, every other address starts nothing and
// stays out of the log, and a browser that fails to start is a notice.
#include "app/controller.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"
#include "testing/qt_scene.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::browser_scenarios {
namespace {

using scene_support::process_until;
using testing_support::LogCapture;

// Sets an environment variable for the test's life.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-browser-") { start({}, {}); }
    QString notice() const { return text("noticeText"); }
};

// Puts a scripted xdg-open first on PATH for the test's life; it writes its argument count and
// arguments to a file.
class FakeXdgOpen {
public:
    explicit FakeXdgOpen(int exit_code) : path_("PATH", folder_.path().string() + ":" + current_path()) {
        const auto script = folder_.path() / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record().string() << ".part'\nmv '"
                              << record().string() << ".part' '" << record().string() << "'\nexit " << exit_code << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    std::filesystem::path record() const { return folder_.path() / "arguments"; }
    bool ran() const { return std::filesystem::exists(record()); }
    std::string recorded() const {
        std::ifstream in(record());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    static std::string current_path() { return std::getenv("PATH") ? std::getenv("PATH") : ""; }
    testing_support::TempDir folder_{"nortavine-browser"};
    ScopedEnv path_;
};

void open_in_browser(Scene& scene, const QString& address) {
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "openInBrowser", Q_ARG(QString, address)));
}

TEST(BrowserScenario, AWebAddressReachesXdgOpenAsOneArgument) {
    FakeXdgOpen fake(0);
    Scene scene;
    open_in_browser(scene, QStringLiteral("HTTPS://example.org/a b?c=$(id)"));
    open_in_browser(scene, QStringLiteral("HTTPS://example.org/path?c=1;rm%20-rf#top"));
    ASSERT_TRUE(process_until([&] { return fake.ran(); }));
    EXPECT_EQ(fake.recorded(), "1\nhttps://example.org/path?c=1;rm%20-rf#top\n");
    EXPECT_EQ(scene.notice(), QString());
}

TEST(BrowserScenario, OtherAddressesStartNothingAndStayOutOfTheLog) {
    FakeXdgOpen fake(0);
    LogCapture log;
    Scene scene;
    const QString refused[] = {
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("https://"),
        QStringLiteral("https://example.org/\nsecret=token"),
        QStringLiteral("--help"),
        QStringLiteral("https://user:secret@example.org/"),
        QStringLiteral("https://example.org/") + QString(3000, QLatin1Char('a')),
        QString(),
    };
    for (const QString& address : refused) open_in_browser(scene, address);
    // One accepted address afterwards shows that the refused ones were handled first.
    open_in_browser(scene, QStringLiteral("https://example.org/"));
    ASSERT_TRUE(process_until([&] { return fake.ran(); }));
    EXPECT_EQ(fake.recorded(), "1\nhttps://example.org/\n");
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("alert"), std::string::npos) << line;
    }
}

TEST(BrowserScenario, ABrowserThatFailsIsANotice) {
    FakeXdgOpen fake(3);
    Scene scene;
    open_in_browser(scene, QStringLiteral("https://example.org/"));
    ASSERT_TRUE(process_until([&] { return !scene.notice().isEmpty(); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Couldn't open the browser: xdg-open ended with 3"));
}

} // namespace
} // namespace nortavine::desktop::browser_scenarios
