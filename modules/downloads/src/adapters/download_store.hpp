// The downloads table of an account's database: the rows, the name a new download gets, and
// the status changes of the worker. Every function runs on the blocking pool with the
// connection it is given.
#pragma once

#include "nortavine/storage/storage.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::downloads {

// The migrations; from the first call on, every SQLite connection the process opens knows the
// SQL function address_without_credentials that they use.
std::span<const std::string_view> download_migrations();

inline constexpr std::string_view kQueued = "queued";
inline constexpr std::string_view kDownloading = "downloading";
inline constexpr std::string_view kDone = "done";
inline constexpr std::string_view kFailed = "failed";

// The message of a failed row whose download the household cancelled: the row reads as
// cancelled, never as a failure.
inline constexpr std::string_view kCancelledMessage = "cancelled";

// The message of a row that was downloading when the application last stopped.
inline constexpr std::string_view kInterruptedMessage = "interrupted: Nortavine closed before it finished";

struct DownloadRow {
    std::int64_t id = 0;
    std::string media_id;
    std::string episode;
    std::string title;
    std::string url;
    std::string path;
    std::string status;
    std::string message;
    friend bool operator==(const DownloadRow&, const DownloadRow&) = default;
};

// Every row, newest first.
std::expected<std::vector<DownloadRow>, StorageError> list_downloads(Database& db);

// What a start asks to store; the file is named when the row is inserted.
struct NewDownload {
    std::string media_id;
    std::string episode;
    std::string title;
    std::string url;
    std::string source;           // source_key of the source; '' when its address says what it is
    std::filesystem::path folder; // the account's downloads folder
    std::string stem;             // already made safe (file_stem)
    std::string extension;
    std::uint64_t created_unix = 0;
};

struct InsertedDownload {
    std::int64_t id = 0;
    std::string path;
    // The status of the row of the same source (title, episode, and the same address or the same
    // non-empty source key) found instead: queued or downloading, or done with its file still
    // there (own_download_file). Nothing was inserted then.
    std::optional<std::string> already;
};

// Inserts the row as queued under a file name of its own: the stem, else the stem numbered
// " (2)", " (3)", ..., skipping every name whose file or temporary file another row of this
// table uses or that exists on disk. A source already queued, downloading, or done with its
// file there is not inserted again (`already`). Deciding and inserting share one write
// transaction, so two starts never get one name, nor one source twice.
std::expected<InsertedDownload, StorageError> insert_download(Database& db, const NewDownload& download);

// Sets the status and message; answers whether the row was still there.
std::expected<bool, StorageError> set_download_status(Database& db, std::int64_t id, std::string_view status,
                                                      std::string_view message);

// Deletes the row; answers whether another row names the same file (then it must stay).
std::expected<bool, StorageError> delete_download_row(Database& db, std::int64_t id, std::string_view path);

// Whether any row names the file.
std::expected<bool, StorageError> path_in_use(Database& db, std::string_view path);
// Whether a row other than `id` names the file.
std::expected<bool, StorageError> path_in_use_elsewhere(Database& db, std::int64_t id, std::string_view path);

// Marks every row still "downloading" as failed with kInterruptedMessage.
std::expected<void, StorageError> fail_interrupted_downloads(Database& db);

} // namespace nortavine::downloads
