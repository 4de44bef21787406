// The bug report and opening web pages on the real root window (offscreen) with a real module
// host: a report typed into the dialog reaches a report site on 127.0.0.1 as JSON with the app's
// version, and each answer shows its text; blank and second reports send nothing; an answer that
// comes after its dialog was closed and opened again leaves the newer dialog alone; a failed
// background task ends "Sending…"; the report's text never reaches the log.
#include "app/controller.hpp"
#include "log_capture.hpp"
#include "local_server.hpp"
#include "scoped_env.hpp"
#include "screens/bug-report/bug_report_screen.hpp"
#include "testing/qt_scene.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::bug_report_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::LocalServer;
using testing_support::LogCapture;
using testing_support::ScopedEnv;

struct SeenReport {
    std::string method;
    std::string path;
    std::string content_type;
    std::string user_agent;
    std::string body;
};

// A report site on 127.0.0.1: answers each report with the next status of its script (200 once it
// runs out), each answer held until the test lets it go when `hold` is set.
class ReportSite {
public:
    ReportSite() {
        server_.server().Post("/nortavine/report.php", [this](const httplib::Request& request, httplib::Response& response) {
            int status = 200;
            int number = 0; // of this report, from 1
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({request.method, request.path, request.get_header_value("Content-Type"),
                                 request.get_header_value("User-Agent"), request.body});
                number = static_cast<int>(seen_.size());
                if (!script_.empty()) {
                    status = script_.front();
                    script_.erase(script_.begin());
                }
            }
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (hold && released_ < number && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(2ms);
            response.status = status;
            response.set_content("{\"saved\":true}", "application/json");
        });
        // One report a connection: the server stops without waiting for a kept-alive one.
        server_.server().set_keep_alive_max_count(1);
        server_.start();
    }

    std::string origin() const { return server_.url(); }
    void answer_with(std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        script_ = std::move(statuses);
    }
    std::vector<SeenReport> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t count() const { return seen().size(); }
    // Lets the oldest held answer go.
    void release_one() { ++released_; }

    std::atomic<bool> hold{false};

private:
    mutable std::mutex mutex_;
    std::vector<SeenReport> seen_;
    std::vector<int> script_;
    std::atomic<int> released_{0};
    LocalServer server_;
};

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-bug-report-") { start({}, {}); }

    BugReportScreen& reports() { return screen<BugReportScreen>(); }
    void open() { ASSERT_TRUE(QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QStringLiteral("report-bug")))); }
    void close() { root()->setProperty("bugReportOpen", false); }
    void send(const QString& text) { ASSERT_TRUE(QMetaObject::invokeMethod(root(), "sendBugReport", Q_ARG(QString, text))); }
    // The dialog in its slot, once made.
    QQuickItem* dialog() const {
        auto* slot = root()->findChild<QObject*>(QStringLiteral("bugReportSlot"));
        return slot ? slot->property("item").value<QQuickItem*>() : nullptr;
    }
    bool sending() const { return property("bugReportSending").toBool(); }
    bool open_now() const { return property("bugReportOpen").toBool(); }
    QString status() const { return text("bugReportStatus"); }
    QString notice() const { return text("noticeText"); }
    bool settled() { return process_until([&] { return !sending(); }); }
};

TEST(BugReportScenario, AReportTypedInTheDialogReachesTheSiteAndClosesItWithANotice) {
    ReportSite site;
    ScopedEnv website("NORTAVINE_WEBSITE_URL", site.origin());
    LogCapture log;
    Scene scene;
    scene.open();
    ASSERT_TRUE(scene.open_now());
    ASSERT_TRUE(process_until([&] { return scene.dialog() != nullptr; }));
    QQuickItem* dialog = scene.dialog();
    QObject* field = dialog->findChild<QObject*>(QStringLiteral("descriptionField"));
    ASSERT_NE(field, nullptr);
    const QString typed = QStringLiteral("  The player froze after \"Play\"\nÜnïcode ✓  ");
    field->setProperty("description", typed);
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "submit"));
    EXPECT_TRUE(scene.sending());
    EXPECT_TRUE(dialog->property("sending").toBool());
    EXPECT_EQ(dialog->findChild<QObject*>(QStringLiteral("sendButton"))->property("caption").toString(),
              QStringLiteral("Sending…"));
    ASSERT_TRUE(scene.settled());

    const auto seen = site.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/nortavine/report.php");
    EXPECT_EQ(seen[0].content_type, "application/json");
    EXPECT_EQ(seen[0].user_agent, "Nortavine/0.1.6");
    const auto body = nlohmann::json::parse(seen[0].body);
    EXPECT_EQ(body, (nlohmann::json{{"text", typed.toStdString()}, {"version", "0.1.6"}}));

    EXPECT_FALSE(scene.open_now());
    EXPECT_EQ(scene.notice(), QStringLiteral("Bug report sent. Thank you!"));
    EXPECT_EQ(scene.status(), QString());
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("froze"), std::string::npos) << line;
}

TEST(BugReportScenario, EachFailureShowsItsTextAndKeepsTheDialog) {
    struct Case {
        int status; // 0: nothing listens
        const char* text;
    };
    const Case cases[] = {
        {429, "Too many reports were sent from here recently. Try again later."},
        {507, "The report file is full."},
        {500, "The report couldn't be saved (error 500). Try again later."},
        {404, "The report couldn't be saved (error 404). Try again later."},
        // A site answering outside the known statuses did not take the report.
        {600, "The report couldn't be saved (error 600). Try again later."},
        {999, "The report couldn't be saved (error 999). Try again later."},
        {0, "Couldn't reach the report site. Check your connection and try again."},
    };
    for (const Case& c : cases) {
        ReportSite site;
        site.answer_with({c.status});
        ScopedEnv website("NORTAVINE_WEBSITE_URL", c.status == 0 ? testing_support::unreachable_address() : site.origin());
        Scene scene;
        scene.open();
        scene.send(QStringLiteral("It froze"));
        ASSERT_TRUE(scene.settled()) << c.status;
        EXPECT_EQ(scene.status(), QString::fromUtf8(c.text)) << c.status;
        EXPECT_TRUE(scene.open_now()) << c.status;
        EXPECT_EQ(scene.notice(), QString()) << c.status;
        QQuickItem* dialog = scene.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->findChild<QObject*>(QStringLiteral("errorLine"))->property("visible").toBool());
        // Opening the dialog again starts without the error line.
        scene.close();
        scene.open();
        EXPECT_EQ(scene.status(), QString());
    }
}

// A site on 127.0.0.1 that takes whatever reaches it (any path, GET or POST) with a 200.
class TakingSite {
public:
    TakingSite() {
        const auto take = [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({request.method, request.path, request.get_header_value("Content-Type"),
                                 request.get_header_value("User-Agent"), request.body});
            }
            response.set_content("{\"saved\":true}", "application/json");
        };
        server_.server().Get(".*", take);
        server_.server().Post(".*", take);
        server_.server().set_keep_alive_max_count(1);
        server_.start();
    }
    std::string url(std::string_view path = "") const { return server_.url(path); }
    std::vector<SeenReport> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<SeenReport> seen_;
    LocalServer server_;
};

// The report site redirects the report: one that would turn the POST into a GET (its body
// dropped) or take the body to another site is a failure of its own, never "sent", and the site
// it points at gets nothing; a 307 or 308 within the site keeps the body and is followed.
TEST(BugReportScenario, ARedirectThatWouldDropOrMoveTheReportIsNotSent) {
    constexpr const char* kElsewhere = "The report couldn't be sent: the site sent it elsewhere.";
    struct Case {
        int status;
        bool same_site; // the Location is on the report site itself
        bool sent;
    };
    const Case cases[] = {
        {302, false, false}, {301, false, false}, {303, false, false}, {307, false, false}, {308, false, false},
        {302, true, false},  {303, true, false},  {307, true, true},   {308, true, true},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.status) + (c.same_site ? " within the site" : " to another site");
        TakingSite other;
        // What reaches the report site's own "/kept", where the same-site redirects lead.
        std::atomic<int> kept{0};
        std::string kept_body;
        std::mutex kept_mutex;
        const auto keep = [&](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(kept_mutex);
                kept_body = request.body;
            }
            ++kept;
            response.set_content("{}", "application/json");
        };
        const std::string target = c.same_site ? std::string("/kept") : other.url("/collect");
        LocalServer redirecting;
        redirecting.server().Post("/nortavine/report.php", [&](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_header("Location", target);
            response.set_content("moved", "text/plain");
        });
        redirecting.server().Post("/kept", keep);
        redirecting.server().Get("/kept", keep);
        redirecting.server().set_keep_alive_max_count(1);
        redirecting.start();

        ScopedEnv website("NORTAVINE_WEBSITE_URL", redirecting.url());
        Scene scene;
        scene.open();
        scene.send(QStringLiteral("It froze"));
        ASSERT_TRUE(scene.settled()) << name;
        EXPECT_TRUE(other.seen().empty()) << name;
        if (c.sent) {
            EXPECT_EQ(scene.notice(), QStringLiteral("Bug report sent. Thank you!")) << name;
            EXPECT_FALSE(scene.open_now()) << name;
            EXPECT_EQ(kept.load(), 1) << name;
            std::lock_guard lock(kept_mutex);
            EXPECT_EQ(nlohmann::json::parse(kept_body).at("text"), "It froze") << name;
        } else {
            EXPECT_EQ(scene.status(), QString::fromUtf8(kElsewhere)) << name;
            EXPECT_EQ(scene.notice(), QString()) << name;
            EXPECT_TRUE(scene.open_now()) << name;
            EXPECT_EQ(kept.load(), 0) << name;
        }
    }
}

// The site's answer is read up to 64 KiB; a longer one after a 2xx status still means the site
// has the report.
TEST(BugReportScenario, ALongAnswerAfterSuccessCountsAsSent) {
    const std::string long_answer(std::size_t{200} * 1024, 'x');
    for (const bool chunked : {false, true}) {
        LocalServer site;
        std::atomic<int> reports{0};
        site.server().Post("/nortavine/report.php", [&](const httplib::Request&, httplib::Response& response) {
            ++reports;
            if (!chunked) {
                response.set_content(long_answer, "text/plain");
                return;
            }
            response.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= long_answer.size()) {
                    sink.done();
                    return true;
                }
                return sink.write(long_answer.data() + offset, std::min<std::size_t>(16 * 1024, long_answer.size() - offset));
            });
        });
        site.server().set_keep_alive_max_count(1);
        site.start();
        ScopedEnv website("NORTAVINE_WEBSITE_URL", site.url());
        Scene scene;
        scene.open();
        scene.send(QStringLiteral("It froze"));
        ASSERT_TRUE(scene.settled()) << chunked;
        EXPECT_EQ(reports.load(), 1) << chunked;
        EXPECT_EQ(scene.notice(), QStringLiteral("Bug report sent. Thank you!")) << chunked;
        EXPECT_EQ(scene.status(), QString()) << chunked;
        EXPECT_FALSE(scene.open_now()) << chunked;
    }
}

TEST(BugReportScenario, AWebsiteThatMayNotBeUsedGetsNothing) {
    ReportSite site;
    // Plain http to another machine: the report would travel in clear.
    ScopedEnv website("NORTAVINE_WEBSITE_URL", "http://reports.invalid");
    Scene scene;
    scene.open();
    scene.send(QStringLiteral("It froze"));
    ASSERT_TRUE(scene.settled());
    EXPECT_EQ(scene.status(), QStringLiteral("Couldn't reach the report site. Check your connection and try again."));
}

TEST(BugReportScenario, BlankReportsAndASecondOneWhileSendingSendNothing) {
    ReportSite site;
    site.hold = true;
    ScopedEnv website("NORTAVINE_WEBSITE_URL", site.origin());
    Scene scene;
    scene.open();
    scene.send(QStringLiteral("   \n\t "));
    scene.send(QString());
    EXPECT_FALSE(scene.sending());
    scene.send(QStringLiteral("first"));
    EXPECT_TRUE(scene.sending());
    scene.send(QStringLiteral("second"));
    ASSERT_TRUE(process_until([&] { return site.count() == 1; }));
    site.release_one();
    ASSERT_TRUE(scene.settled());
    const auto seen = site.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(seen[0].body).at("text"), "first");
}

TEST(BugReportScenario, AnAnswerAfterTheDialogWasOpenedAgainLeavesTheNewerDialogAlone) {
    ReportSite site;
    site.hold = true;
    site.answer_with({200, 507});
    ScopedEnv website("NORTAVINE_WEBSITE_URL", site.origin());
    Scene scene;
    scene.open();
    scene.send(QStringLiteral("first"));
    ASSERT_TRUE(process_until([&] { return site.count() == 1; }));
    // Closed while on its way, opened again, and a second report sent from the new dialog.
    scene.close();
    scene.open();
    EXPECT_FALSE(scene.sending());
    scene.send(QStringLiteral("second"));
    ASSERT_TRUE(process_until([&] { return site.count() == 2; }));
    EXPECT_TRUE(scene.sending());

    // The first answer: its notice shows, the new dialog stays open and still sending.
    site.release_one();
    ASSERT_TRUE(process_until([&] { return scene.notice() == QStringLiteral("Bug report sent. Thank you!"); }));
    EXPECT_TRUE(scene.open_now());
    EXPECT_TRUE(scene.sending());
    EXPECT_EQ(scene.status(), QString());

    // The second one's failure lands in its own dialog.
    site.release_one();
    ASSERT_TRUE(scene.settled());
    EXPECT_EQ(scene.status(), QStringLiteral("The report file is full."));
    EXPECT_TRUE(scene.open_now());
}

TEST(BugReportScenario, AFailureWhoseDialogIsGoneIsANotice) {
    ReportSite site;
    site.hold = true;
    site.answer_with({429});
    ScopedEnv website("NORTAVINE_WEBSITE_URL", site.origin());
    Scene scene;
    scene.open();
    scene.send(QStringLiteral("first"));
    ASSERT_TRUE(process_until([&] { return site.count() == 1; }));
    scene.close();
    scene.open();
    site.release_one();
    ASSERT_TRUE(process_until([&] { return !scene.notice().isEmpty(); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Too many reports were sent from here recently. Try again later."));
    EXPECT_EQ(scene.status(), QString());
    EXPECT_TRUE(scene.open_now());
}

TEST(BugReportScenario, AFailedBackgroundTaskEndsSending) {
    ScopedEnv website("NORTAVINE_WEBSITE_URL", "https://reports.invalid");
    Scene scene;
    scene.reports().set_sender([](std::string, std::string) -> Task<BugReportAnswer> {
        throw std::runtime_error("the sender broke");
        co_return BugReportAnswer{};
    });
    scene.open();
    scene.send(QStringLiteral("It froze"));
    EXPECT_TRUE(scene.sending());
    ASSERT_TRUE(process_until([&] { return !scene.notice().isEmpty(); }));
    EXPECT_TRUE(scene.notice().startsWith(QStringLiteral("A background task failed: "))) << scene.notice().toStdString();
    EXPECT_FALSE(scene.sending());
    EXPECT_TRUE(scene.open_now());
    EXPECT_EQ(scene.status(), QString());
}

} // namespace
// A Return still held from "Report bug" (its auto-repeat) opens nothing in the dialog; a new press
// on the field opens the on-screen keyboard.
TEST(BugReportScenario, AHeldReturnOpensNothing) {
    Scene scene;
    QObject* focus = scene.focus();
    focus->setProperty("keyboardActive", true);
    scene.open();
    ASSERT_TRUE(process_until([&] { return scene.dialog() != nullptr; }));
    auto* scope = scene.dialog()->findChild<QQuickItem*>(QStringLiteral("fieldScope"));
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(process_until([&] { return scope->hasActiveFocus(); }));
    QObject* entry = scene.engine().singletonInstance<QObject*>(qmlTypeId("Nortavine", 1, 0, "TextEntry"));
    ASSERT_NE(entry, nullptr);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QCoreApplication::sendEvent(scene.root(), &held);
    EXPECT_FALSE(entry->property("open").toBool());
    QKeyEvent pressed(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(scene.root(), &pressed);
    EXPECT_TRUE(entry->property("open").toBool());
    QMetaObject::invokeMethod(entry, "closeTextEntry", Q_ARG(bool, false));
}

} // namespace nortavine::desktop::bug_report_scenarios
