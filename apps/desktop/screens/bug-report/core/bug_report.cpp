/*
 * Decides everything about a bug report that needs neither Qt nor the network, as functions that
 * keep no state between calls. For a send, the text is checked and made into an address and a
 * body, the HTTP status is sorted into a BugReportAnswer, and bug_report_completed turns that into
 * changes for the caller to carry out. The dialog's key, entry and width rules stand apart from
 * that path.
 */
#include "screens/bug-report/core/bug_report.hpp"

#include "nortavine/text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace nortavine::desktop {

bool bug_report_wanted(std::string_view text, bool sending) {
    return !sending && !trim_unicode_white_space(text).empty();
}

std::string bug_report_address(std::string_view origin) { return std::string(origin) + std::string(kBugReportPath); }

std::string bug_report_body(std::string_view text, std::string_view version) {
    nlohmann::json body = nlohmann::json::object();
    body["text"] = std::string(text);
    body["version"] = std::string(version);
    // The default error handler throws on ill-formed UTF-8; replace keeps the report sendable. The
    // -1 writes the JSON on one line, and false leaves non-ASCII characters unescaped.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

BugReportAnswer bug_report_answer(std::optional<std::uint16_t> status) {
    // The default answer is NoAnswer with status 0.
    if (!status) return {};
    if (*status >= 200 && *status <= 299) return {BugReportAnswer::Kind::Sent, *status};
    if (*status >= 300 && *status <= 399) return {BugReportAnswer::Kind::Redirected, *status};
    return {BugReportAnswer::Kind::Refused, *status};
}

std::string bug_report_result_text(const BugReportAnswer& answer) {
    switch (answer.kind) {
    case BugReportAnswer::Kind::Sent: return {};
    case BugReportAnswer::Kind::NoAnswer: return "Couldn't reach the report site. Check your connection and try again.";
    case BugReportAnswer::Kind::Redirected: return "The report couldn't be sent: the site sent it elsewhere.";
    // Only a refusal goes on to the status checks below.
    case BugReportAnswer::Kind::Refused: break;
    }
    if (answer.status == 429) return "Too many reports were sent from here recently. Try again later.";
    if (answer.status == 507) return "The report file is full.";
    return "The report couldn't be saved (error " + std::to_string(answer.status) + "). Try again later.";
}

BugReportCompletion bug_report_completed(std::uint64_t sent_in, std::uint64_t current, bool dialog_open,
                                         const std::optional<BugReportAnswer>& answer, std::string_view failure) {
    BugReportCompletion done;
    // If the dialog was reopened during the send, sent_in is 1 and current 2, so neither the newer
    // dialog's sending state nor its error line is touched.
    const bool own_dialog = sent_in == current;
    // The sending state belongs to the dialog the report was sent from; a newer one has its own.
    done.stop_sending = own_dialog;
    // The task itself failed, so there is no status to explain. The dialog stays open with its
    // text, and the error goes out as a notice.
    if (!answer) {
        done.notice = std::string(kBugReportTaskFailed) + std::string(failure);
        return done;
    }
    if (answer->kind == BugReportAnswer::Kind::Sent) {
        // A dialog the user has already closed needs no closing, but the notice is given in either
        // case.
        done.close_dialog = own_dialog && dialog_open;
        done.notice = std::string(kBugReportSentNotice);
        return done;
    }
    // A failure shows under the text it was about; with that dialog gone it is a notice, so that
    // the user does not take a lost report for a sent one.
    std::string text = bug_report_result_text(*answer);
    if (own_dialog && dialog_open) done.status = std::move(text);
    else done.notice = std::move(text);
    return done;
}

ReportKeyResult report_key_pressed(ReportCursor cursor, ReportKey key, bool has_text) {
    // Keys count as accepted unless the Other case clears it. Up keeps the button and Left and
    // Right keep the row, so each changes one half of the cursor.
    ReportKeyResult result{cursor, true, false};
    switch (key) {
    case ReportKey::Close: result.close = true; break;
    case ReportKey::Up: result.cursor.row = 0; break;
    case ReportKey::Down: result.cursor = report_cursor_after_entry(has_text); break;
    case ReportKey::Left: result.cursor.button = 0; break;
    case ReportKey::Right: result.cursor.button = has_text ? 1 : 0; break;
    case ReportKey::Swallow: break;
    case ReportKey::Other: result.accepted = false; break;
    }
    return result;
}

ReportCursor report_cursor_after_entry(bool has_text) { return {1, has_text ? 1 : 0}; }

// Text is not trimmed here, so spaces alone enable "Send"; bug_report_wanted trims and then sends
// nothing.
bool report_can_send(bool sending, std::string_view description) { return !sending && !description.empty(); }

ReportEntryAnswer report_entry_answer(int mine, int latest, bool accepted) {
    // The negative check is needed on its own: with no entry opened, mine and latest could both be
    // -1 and would match.
    if (mine < 0 || latest != mine) return ReportEntryAnswer::Ignore;
    return accepted ? ReportEntryAnswer::Take : ReportEntryAnswer::Cancelled;
}

// 400 available gives 368, 1000 is capped at 560, and 20 gives 0 instead of -12.
double report_panel_width(double available) { return std::max(std::min(available - 32, 560.0), 0.0); }

// A 560 panel gives a field of 516; below a panel of 204 the field stays at 160.
double report_field_width(double panel_width) { return std::max(panel_width - 44, 160.0); }

std::string bug_report_explanation(std::string_view site) {
    return "Describe what happened and what you expected. It is sent to the Nortavine developer (" + std::string(site) +
           ") and added to the bug report. Don't include passwords.";
}

} // namespace nortavine::desktop
