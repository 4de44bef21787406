// The bug report: the dialog over the window in which the user describes a problem, and the
// report's way to the maker's website. Opening the page "report-bug" opens the dialog afresh
// (each opening is one generation); "Send" posts the text with the app's version in the
// background, and the answer closes the dialog with a notice or shows why it failed. An answer
// only changes the dialog it was sent from. The rules are core/bug_report.hpp's; the dialog's
// own rules are served to QML by `BugReportRules`.
#pragma once

#include "app/screen.hpp"
#include "screens/bug-report/core/bug_report.hpp"

#include "nortavine/runtime/runtime.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nortavine::desktop {

class BugReportScreen final : public Screen {
    Q_OBJECT

public:
    explicit BugReportScreen(Controller& app);

    void bind() override;

    // Opens the dialog afresh: no error line, not sending.
    void open_bug_report();
    // Sends `text` as typed, unless its trimmed text is empty or a report of this dialog is on
    // its way.
    void bug_report_task(const QString& text);

    // What posts a report (its address and body) and tells the answer; the report site's by
    // default. Tests put their own here.
    using Sender = std::function<Task<BugReportAnswer>(std::string address, std::string body)>;
    void set_sender(Sender sender) { sender_ = std::move(sender); }
    // The opening of the dialog shown (or shown last), and whether its report is on its way.
    std::uint64_t opening() const { return opening_; }
    bool sending() const { return sending_; }

public slots:
    void on_send_bug_report(const QString& text);

private:
    void finish(std::uint64_t sent_in, const std::optional<BugReportAnswer>& answer, const std::string& failure);

    Sender sender_;
    std::uint64_t opening_ = 0;
    bool sending_ = false;
};

} // namespace nortavine::desktop
