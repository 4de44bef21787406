#include "screens/bug-report/bug_report_screen.hpp"

#include "app/controller.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/network/website.hpp"

#include <QPointer>

#include <utility>

#ifndef NORTAVINE_VERSION
#error "the build names the app's version"
#endif

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

constexpr std::string_view kAppVersion = NORTAVINE_VERSION;
// The site's answer is ignored; a long one is read no further than this, its status still
// counting (a 2xx: the site has the report).
constexpr std::size_t kMaxAnswerBytes = std::size_t{64} * 1024;

// The report site's way: a POST of the JSON body through the shared client. A redirect that
// would drop the body (a 301, 302 or 303 turns the POST into a GET) or carry it to another site
// is not followed, so the answer after it cannot pass for the site taking the report.
Task<BugReportAnswer> post_to_report_site(std::string address, std::string body) {
    HttpRequest request("POST", std::move(address));
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
    request.max_reply_bytes = kMaxAnswerBytes;
    request.redirects_keep_body = true;
    request.cut_long_reply = true;
    auto response = co_await send_http_request(std::move(request));
    if (response) co_return bug_report_answer(response->status);
    const std::optional<std::uint16_t> status = response.error().status_code();
    co_return bug_report_answer(status);
}

// The report, or no answer at once when the website's address may not be used.
Task<BugReportAnswer> send_bug_report(BugReportScreen::Sender sender, WebsiteEndpoint site, std::string text) {
    if (!site.allowed) {
        kLog.warning("the website's address is not allowed; no bug report was sent");
        co_return bug_report_answer(std::nullopt);
    }
    std::string address = bug_report_address(site.origin);
    std::string body = bug_report_body(text, kAppVersion);
    co_return co_await sender(std::move(address), std::move(body));
}

const char* answer_for_log(const BugReportAnswer& answer) {
    switch (answer.kind) {
    case BugReportAnswer::Kind::Sent: return "sent";
    case BugReportAnswer::Kind::Refused: return "refused";
    case BugReportAnswer::Kind::Redirected: return "redirected, not sent";
    case BugReportAnswer::Kind::NoAnswer: return "not answered";
    }
    return "";
}

} // namespace

BugReportScreen::BugReportScreen(Controller& app) : Screen(app), sender_(post_to_report_site) {
    app.serve().open_bug_report = [this] { open_bug_report(); };
}

void BugReportScreen::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(sendBugReport(QString)), SLOT(on_send_bug_report(QString))},
    };
    app_.connect_root_signals(this, kBindings);
}

void BugReportScreen::on_send_bug_report(const QString& text) { bug_report_task(text); }

void BugReportScreen::open_bug_report() {
    if (!app_.ui_ready()) return;
    // A report still on its way belongs to the dialog it was sent from, not to this one.
    ++opening_;
    sending_ = false;
    app_.set_root("bugReportStatus", QString());
    app_.set_root("bugReportSending", false);
    app_.set_root("bugReportOpen", true);
}

void BugReportScreen::bug_report_task(const QString& text) {
    if (!app_.ui_ready()) return;
    std::string typed = text.toStdString();
    if (!bug_report_wanted(typed, sending_)) return;
    sending_ = true;
    app_.set_root("bugReportSending", true);
    app_.set_root("bugReportStatus", QString());
    const std::uint64_t sent_in = opening_;
    QPointer<BugReportScreen> self(this);
    app_.run_ui_task_outcome<BugReportAnswer>(
        send_bug_report(sender_, maker_website(), std::move(typed)), app_.lifetime(),
        [self, sent_in](TaskOutcome<BugReportAnswer> outcome) {
            if (!self || !self->app_.ui_ready()) return;
            if (outcome) {
                kLog.info("bug report {} ({})", answer_for_log(*outcome), outcome->status);
                self->finish(sent_in, *outcome, {});
            } else {
                self->finish(sent_in, std::nullopt, outcome.error().text);
            }
        });
}

void BugReportScreen::finish(std::uint64_t sent_in, const std::optional<BugReportAnswer>& answer,
                             const std::string& failure) {
    const bool open = app_.root_value("bugReportOpen").toBool();
    BugReportCompletion done = bug_report_completed(sent_in, opening_, open, answer, failure);
    if (done.stop_sending) {
        sending_ = false;
        app_.set_root("bugReportSending", false);
    }
    if (done.status) app_.set_root("bugReportStatus", QString::fromStdString(*done.status));
    if (done.close_dialog) app_.set_root("bugReportOpen", false);
    if (done.notice) app_.show_notice(QString::fromStdString(*done.notice));
}

} // namespace nortavine::desktop
