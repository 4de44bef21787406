// Opening web pages on the real root window (offscreen) with a real module host: a web address
// reaches a stand-in xdg-open on PATH as its one argument, every other address starts nothing and
// stays out of the log, and a browser that fails to start is a notice.
#include "app/controller.hpp"
#include "log_capture.hpp"
#include "fake_xdg_open.hpp"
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
using testing_support::FakeXdgOpen;
using testing_support::LogCapture;

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-browser-") { start({}, {}); }
    QString notice() const { return text("noticeText"); }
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

TEST(BrowserScenario, ABrowserThatFailsIsANoticeInTheHouseholdsWordsWithTheDetailInTheLog) {
    FakeXdgOpen fake(3);
    LogCapture log;
    Scene scene;
    open_in_browser(scene, QStringLiteral("https://example.org/"));
    ASSERT_TRUE(process_until([&] { return !scene.notice().isEmpty(); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("No web browser could be opened."));
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line.find("xdg-open ended with 3") != std::string::npos;
    })) << "the launcher's own words are kept for the log";
}

} // namespace
} // namespace nortavine::desktop::browser_scenarios
