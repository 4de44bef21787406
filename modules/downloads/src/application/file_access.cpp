#include "application/file_access.hpp"

#include "adapters/download_store.hpp"
#include "application/naming.hpp"
#include "nortavine/log/log.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <optional>

namespace nortavine::downloads {

namespace {

constexpr log::Logger kLog("downloads");

constexpr std::string_view kNotUnderstood = "This download's address isn't one this app made.";
constexpr std::string_view kSignInToPlay = "Sign in to play your downloads.";
constexpr std::string_view kOtherAccount = "This download belongs to another account.";
constexpr std::string_view kGone = "That download is gone.";
constexpr std::string_view kNotFinished = "This download hasn't finished yet.";
constexpr std::string_view kFileMissing =
    "The downloaded file is missing. Delete it under Settings, Downloads, and download it again.";
constexpr std::string_view kFileRefused = "This downloaded file can't be played.";

// The path with every link resolved; none when any part of it is not there.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
    return std::filesystem::path(resolved);
}

} // namespace

std::expected<std::string, FileRefusal> own_download_file(const std::filesystem::path& folder,
                                                          std::string_view row_path) {
    const std::filesystem::path path{std::string(row_path)};
    // A stored text that is no absolute path ("file:..." among them) names no file of ours, and
    // the module writes none with "." or ".." in it: the system would take ".." after a link
    // somewhere else than its text says.
    if (row_path.empty() || !path.is_absolute() || !lies_inside(folder, path))
        return std::unexpected(FileRefusal::NotOurs);
    for (const auto& part : path)
        if (part == "." || part == "..") return std::unexpected(FileRefusal::NotOurs);
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return std::unexpected(FileRefusal::Missing);
    // The row names the file itself: a link in its place leads somewhere the module never wrote.
    if (!S_ISREG(named.st_mode)) return std::unexpected(FileRefusal::NotOurs);
    const auto real_folder = real_path(folder);
    const auto real_file = real_path(path);
    if (!real_folder || !real_file) return std::unexpected(FileRefusal::Missing);
    // A folder on the way that is a link out of the downloads folder.
    if (!lies_inside(*real_folder, *real_file)) return std::unexpected(FileRefusal::NotOurs);
    struct stat found {};
    if (::stat(real_file->c_str(), &found) != 0) return std::unexpected(FileRefusal::Missing);
    if (!S_ISREG(found.st_mode)) return std::unexpected(FileRefusal::NotOurs);
    return real_file->string();
}

Task<ServiceResult<std::string>> resolve_download(std::shared_ptr<DownloadsState> state, IdentityState identity,
                                                  std::string reference) {
    const auto read = read_download_reference(reference);
    if (!read) co_return std::unexpected(make_request_error(std::string(kNotUnderstood)));
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kSignInToPlay)));
    if (read->account != fmt_account_id(*account))
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kOtherAccount)));

    // The row and its file are looked at together, on the blocking pool.
    enum class Found : std::uint8_t { NoRow, NotDone, File };
    Found found = Found::NoRow;
    std::expected<std::string, FileRefusal> file = std::unexpected(FileRefusal::Missing);
    const std::int64_t wanted = read->id;
    const std::filesystem::path folder = state->downloads_folder(*account);
    DatabaseWork look = [wanted, &folder, &found, &file](Database& db) -> std::expected<void, StorageError> {
        auto rows = list_downloads(db);
        if (!rows) return std::unexpected(rows.error());
        for (const auto& row : *rows) {
            if (row.id != wanted) continue;
            if (row.status != kDone) {
                found = Found::NotDone;
                return {};
            }
            found = Found::File;
            file = own_download_file(folder, row.path);
            return {};
        }
        return {};
    };
    auto looked = co_await state->with_existing_database(*account, std::move(look));
    if (!looked) co_return std::unexpected(storage_error_for_user(std::move(looked.error())));
    if (found == Found::NoRow) co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kGone)));
    if (found == Found::NotDone)
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kNotFinished)));
    if (!file) {
        if (file.error() == FileRefusal::Missing)
            co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kFileMissing)));
        kLog.warning("download {} was not played: its file is not this module's own in its folder", wanted);
        co_return std::unexpected(make_request_error(std::string(kFileRefused)));
    }
    co_return std::move(*file);
}

} // namespace nortavine::downloads
