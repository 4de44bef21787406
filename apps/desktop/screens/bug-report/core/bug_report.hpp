// The bug report's rules, without Qt: which text is sent, the request (address and JSON body),
// what an answer means and the texts the user sees, what a finished send changes in the dialog
// it was sent from (each opening of the dialog is one generation), and the dialog's keys, cursor,
// text-entry answers and widths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

inline constexpr std::string_view kBugReportPath = "/nortavine/report.php";
inline constexpr std::string_view kBugReportSentNotice = "Bug report sent. Thank you!";
inline constexpr std::string_view kBugReportTaskFailed = "A background task failed: ";

// ---- sending

// A report of `text` is sent when its text without white space at both ends is not empty and no
// report of the dialog shown is on its way.
bool bug_report_wanted(std::string_view text, bool sending);
// origin + "/nortavine/report.php".
std::string bug_report_address(std::string_view origin);
// {"text": text, "version": version}, the text as typed (ill-formed UTF-8 replaced by U+FFFD).
std::string bug_report_body(std::string_view text, std::string_view version);

// What the report site answered. The report is sent without following a redirect that would
// drop its body or carry it to another site, so such a redirect is the answer: Redirected.
struct BugReportAnswer {
    enum class Kind { Sent, Refused, Redirected, NoAnswer };
    Kind kind = Kind::NoAnswer;
    std::uint16_t status = 0; // the HTTP status of Sent, Refused and Redirected

    friend bool operator==(const BugReportAnswer&, const BugReportAnswer&) = default;
};
// An answer with `status` (none: no answer came): only 200 to 299 took the report; 300 to 399 did
// not take it (it went nowhere); every other status (400 to 599, and whatever a site makes up
// outside the known ranges) refuses it.
BugReportAnswer bug_report_answer(std::optional<std::uint16_t> status);
// The user's text for an answer that is not Sent ("" for Sent).
std::string bug_report_result_text(const BugReportAnswer& answer);

// ---- a finished send

// What a finished send changes. `sent_in` is the opening of the dialog the report was sent from,
// `current` the opening now (it grows each time the dialog opens), `dialog_open` whether the
// dialog is shown; `answer` is none when the background task itself failed, with `failure` its
// error. Only the dialog the report was sent from is changed: a newer one keeps its own state.
struct BugReportCompletion {
    bool stop_sending = false;         // clear the dialog's sending state
    bool close_dialog = false;         // close the dialog
    std::optional<std::string> status; // the dialog's error line
    std::optional<std::string> notice; // a notice
};
BugReportCompletion bug_report_completed(std::uint64_t sent_in, std::uint64_t current, bool dialog_open,
                                         const std::optional<BugReportAnswer>& answer, std::string_view failure);

// ---- the dialog

// The dialog's keyboard cursor: row 0 the description field, row 1 the buttons; button 0
// "Cancel", 1 "Send".
struct ReportCursor {
    int row = 0;
    int button = 0;
    friend bool operator==(const ReportCursor&, const ReportCursor&) = default;
};

enum class ReportKey { Close, Up, Down, Left, Right, Swallow, Other };

struct ReportKeyResult {
    ReportCursor cursor;
    bool accepted = false;
    bool close = false;
    friend bool operator==(const ReportKeyResult&, const ReportKeyResult&) = default;
};

// A key the dialog's own handler gets (the field and the buttons keep theirs). Down and Right
// choose "Send" only when the description has text; Tab and Back-tab are swallowed.
ReportKeyResult report_key_pressed(ReportCursor cursor, ReportKey key, bool has_text);
// Where the cursor goes once a text came back from the text entry under keys: onto "Send", or
// onto "Cancel" when the description is empty.
ReportCursor report_cursor_after_entry(bool has_text);
// "Send" can be pressed: nothing is on its way and the description is not the empty text
// (white space counts as text here).
bool report_can_send(bool sending, std::string_view description);

// What the field makes of a finished text entry: it opened `mine` (negative: none), the entry
// that finished is `latest`.
enum class ReportEntryAnswer { Ignore, Cancelled, Take };
ReportEntryAnswer report_entry_answer(int mine, int latest, bool accepted);

// min(available − 32, 560), never below 0; the field: max(panel − 44, 160).
double report_panel_width(double available);
double report_field_width(double panel_width);

// The dialog's explanation, naming the site the report goes to.
std::string bug_report_explanation(std::string_view site);

} // namespace nortavine::desktop
