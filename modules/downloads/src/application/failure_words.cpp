/*
 * Turns failures of a download into sentences a user can act on, keeping the technical text apart
 * for the log. System errors, given as a number or as message text, are first sorted into a few
 * kinds of file problem, and the kind picks the wording. The worker stores the `shown` part in the
 * row and logs `detail` when it isn't empty. The notices at the end answer a request directly and
 * name the title and the folder.
 */
#include "application/failure_words.hpp"

#include "application/naming.hpp"
#include "application/offline.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace nortavine::downloads {

namespace {

// Needed only to recognise a message in `shown_failure`; the rest of that message must then equal
// the next constant exactly.
constexpr std::string_view kConnectLead = "could not connect: ";
// The network client's words for a body that broke off before its announced end.
constexpr std::string_view kPartialTransfer = "Transferred a partial file";

constexpr std::string_view kNotAllowedRow = "the downloads folder doesn't allow writing; allow it, then download again";
constexpr std::string_view kFullRow = "the disk is full; free some space, then download again";
constexpr std::string_view kOtherRow = "the file couldn't be saved; download it again";

// Both the lookup by number and the one by text read these two lists, so a code added here is
// recognised either way.
constexpr std::array kNotAllowedErrors{EACCES, EPERM, EROFS};
// A used-up quota counts as a full disk, because freeing space helps in both cases.
constexpr std::array kFullErrors{ENOSPC, EDQUOT};

} // namespace

DownloadFailure plain_failure(std::string shown) {
    // With an empty detail the worker writes no failure line to the log for this download.
    return DownloadFailure{std::move(shown), {}};
}

FileProblem file_problem(int error_number) {
    for (const int code : kNotAllowedErrors)
        if (code == error_number) return FileProblem::NotAllowed;
    for (const int code : kFullErrors)
        if (code == error_number) return FileProblem::Full;
    return FileProblem::Other;
}

FileProblem file_problem_of_text(std::string_view system_text) {
    // Some failures arrive only as text, so the number is found backwards: each known code's own
    // message is compared with it. The match is exact, so a text with anything added before or
    // after it ends as `Other`. On Linux, "No space left on device" equals the message of ENOSPC
    // and gives `Full`.
    const auto said = [system_text](int code) { return std::generic_category().message(code) == system_text; };
    for (const int code : kNotAllowedErrors)
        if (said(code)) return FileProblem::NotAllowed;
    for (const int code : kFullErrors)
        if (said(code)) return FileProblem::Full;
    return FileProblem::Other;
}

DownloadFailure writing_failure(std::string_view system_text) {
    // The detail keeps the lead and the system's words, the same form `shown_failure` can read
    // back.
    std::string detail = fmt::format("{}{}", kWritingFileLead, system_text);
    switch (file_problem_of_text(system_text)) {
    case FileProblem::NotAllowed: return DownloadFailure{std::string(kNotAllowedRow), std::move(detail)};
    case FileProblem::Full: return DownloadFailure{std::string(kFullRow), std::move(detail)};
    case FileProblem::Other: break;
    }
    return DownloadFailure{std::string(kOtherRow), std::move(detail)};
}

DownloadFailure connection_lost_failure(std::uint64_t received, std::optional<std::uint64_t> total,
                                        std::string detail) {
    std::string came;
    // A total of zero is treated as unknown, which also guards the division. Multiplying first
    // keeps the integer division useful, and it rounds down: 1500 of 4000 bytes gives 150000 /
    // 4000 = 37%. Without a total only the received size is told, and with neither the sentence
    // has no amount.
    if (total && *total > 0)
        came = fmt::format(", after {}% of {}", received * 100 / *total, size_text(*total));
    else if (received > 0)
        came = fmt::format(", after {}", size_text(received));
    return DownloadFailure{fmt::format("the connection was lost part way{}; download it again", came),
                           std::move(detail)};
}

std::string shown_failure(std::string_view message) {
    // Words a raw message again from its text alone; a message that matches neither form comes
    // back unchanged.
    if (message.starts_with(kWritingFileLead)) return writing_failure(message.substr(kWritingFileLead.size())).shown;
    // The message carries no byte counts, so zero and no total are passed and the sentence leaves
    // the amount out.
    if (message.starts_with(kConnectLead) && message.substr(kConnectLead.size()) == kPartialTransfer)
        return connection_lost_failure(0, std::nullopt, {}).shown;
    return std::string(message);
}

std::string folder_refused_notice(std::string_view title, const std::filesystem::path& folder, FileProblem problem) {
    const std::string where = path_text(folder);
    // Without a default case, compilers can warn when a new kind has no wording here.
    switch (problem) {
    case FileProblem::NotAllowed:
        return fmt::format("{} can't be downloaded: the downloads folder ({}) doesn't allow writing. Allow it, then "
                           "download again.",
                           title, where);
    case FileProblem::Full:
        return fmt::format("{} can't be downloaded: the disk of the downloads folder ({}) is full. Free some space, "
                           "then download again.",
                           title, where);
    case FileProblem::Other: break;
    }
    return fmt::format("{} can't be downloaded: the downloads folder ({}) can't be used. Check it, then download again.",
                       title, where);
}

std::string removal_refused_notice(std::string_view title, const std::filesystem::path& folder,
                                   FileProblem problem) {
    // Only a permission problem gets advice of its own; `Full` and `Other` share the general text
    // below.
    if (problem == FileProblem::NotAllowed)
        return fmt::format("{} couldn't be removed: the downloads folder ({}) doesn't allow changes. Allow them, then "
                           "try again.",
                           title, path_text(folder));
    return fmt::format("{} couldn't be removed: its file in the downloads folder ({}) can't be deleted. Try again later.",
                       title, path_text(folder));
}

} // namespace nortavine::downloads
