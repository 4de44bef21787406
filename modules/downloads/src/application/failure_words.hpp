// A download's failures in the household's words: the phrase its row keeps, shown on the card as
// "<title>: failed (<phrase>)", and the notices of a start or a removal the downloads folder
// refuses. The system's own words go to the log only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::downloads {

// Why a download ended without its file: what the row keeps, and what only the log gets.
struct DownloadFailure {
    std::string shown;  // the row's message: a short phrase, starting small, that says what to do
    std::string detail; // the system's words for the log; empty when `shown` says it all
    friend bool operator==(const DownloadFailure&, const DownloadFailure&) = default;
};

// A failure that the household reads as it is ("cancelled", an add-on server's refusal, ...).
DownloadFailure plain_failure(std::string shown);

// Why a file operation in the downloads folder failed, as far as the household can act on it.
enum class FileProblem : std::uint8_t {
    NotAllowed, // the folder (or its disk) takes no changes: permissions, read-only, locked
    Full,       // no space left
    Other,
};
FileProblem file_problem(int error_number);
// The same from the system's error text of a file operation (as the network client passes it on).
FileProblem file_problem_of_text(std::string_view system_text);

// How the network client's text of a file it could not write begins; the system's text follows.
inline constexpr std::string_view kWritingFileLead = "writing file: ";

// Writing the file failed; `system_text` is the system's error text.
DownloadFailure writing_failure(std::string_view system_text);

// The server's connection broke off after part of the file had come (`received` bytes of the
// announced `total`); `detail` is the network client's text.
DownloadFailure connection_lost_failure(std::uint64_t received, std::optional<std::uint64_t> total,
                                        std::string detail);

// What a row's stored message reads as on the card: rows written before these phrases kept the
// system's words for a file or a broken connection.
std::string shown_failure(std::string_view message);

// The notice of a start refused at once because the downloads folder can't take the file.
std::string folder_refused_notice(std::string_view title, const std::filesystem::path& folder, FileProblem problem);

// The notice of a delete (or a clear) whose file could not be removed: the row stays.
std::string removal_refused_notice(std::string_view title, const std::filesystem::path& folder,
                                   FileProblem problem);

} // namespace nortavine::downloads
