#include "application/download_worker.hpp"

#include "adapters/download_store.hpp"
#include "application/failure_words.hpp"
#include "application/media_bytes.hpp"
#include "application/naming.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace nortavine::downloads {

namespace {

constexpr log::Logger kLog("downloads");
constexpr std::string_view kOutsideFolder = "writing file: the file is not inside the downloads folder";
constexpr std::string_view kNotConnected = "its server is not connected; connect it and start the download again";
constexpr std::string_view kNotResolved = "its server did not give the address: ";
constexpr std::string_view kResolvedNotWeb = "its server gave an address that is not a web link";
constexpr std::string_view kNotVideo = "what its source sent is not a video, so it can't play offline";

// Puts the account in the worker's queue and starts the worker unless one runs.
void wake_worker(const std::shared_ptr<DownloadsState>& state, const AccountId& account) {
    state->enqueue_account(account);
    if (state->worker_running.exchange(true)) return;
    state->spawn(run_download_worker(state));
}

// How a transfer that failed on its own ends, after `received` bytes of the announced `total`
// had been written: a file failure, a connection lost part way, or the network error's text.
DownloadFailure transfer_failure(const NetworkError& error, std::uint64_t received, std::optional<std::uint64_t> total) {
    if (const auto* connect = std::get_if<NetworkError::Connect>(&error.value)) {
        if (connect->text.starts_with(kWritingFileLead))
            return writing_failure(std::string_view(connect->text).substr(kWritingFileLead.size()));
        if (received > 0) return connection_lost_failure(received, total, fmt_network_error(error));
    }
    return plain_failure(fmt_network_error(error));
}

// The address to fetch a row from at this moment: its own, or, for a reference, the one the
// module that handed it out gives now with its credential. That one is used for this one
// transfer only: never stored, logged or shown. Else the failure text.
Task<std::expected<std::string, std::string>> address_to_fetch(std::shared_ptr<DownloadsState> state,
                                                               AccountId account, std::string url) {
    const auto capability = address_access_capability(url);
    if (!capability) co_return url;
    std::shared_ptr<AddressAccessService> access;
    if (state->capabilities) {
        if (auto found = require_service<AddressAccessService>(*state->capabilities, *capability)) access = *found;
    }
    if (!access) co_return std::unexpected(std::string(kNotConnected));
    // Downloads belong to the account, and so do the connections that resolve references.
    IdentityState identity = IdentityState::account(account);
    auto resolved = co_await access->resolve(std::move(identity), std::move(url));
    if (!resolved) co_return std::unexpected(fmt::format("{}{}", kNotResolved, resolved.error().message));
    if (!is_web_address(*resolved)) co_return std::unexpected(std::string(kResolvedNotWeb));
    co_return std::move(*resolved);
}

// Makes each missing folder from the data folder down to `folder` readable by the user alone,
// and the downloads folders themselves so when they were made otherwise before. Answers the
// system's error when a folder cannot be made.
std::optional<std::error_code> make_private_folder(const std::filesystem::path& data_folder,
                                                   const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(data_folder, error)) {
        std::filesystem::create_directories(data_folder, error);
        if (error) return error;
        ::chmod(data_folder.c_str(), 0700);
    }
    const auto below = folder.lexically_relative(data_folder);
    std::filesystem::path made = data_folder;
    for (const auto& part : below) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) return std::error_code(errno, std::generic_category());
        struct stat seen {};
        if (::lstat(made.c_str(), &seen) != 0) return std::error_code(errno, std::generic_category());
        if (!S_ISDIR(seen.st_mode)) return std::error_code(ENOTDIR, std::generic_category());
        if ((seen.st_mode & 0077) != 0 && seen.st_uid == ::geteuid()) ::chmod(made.c_str(), 0700);
    }
    return std::nullopt;
}

// Whether the account's downloads folder can take a new file now: made when missing (as the
// worker makes it), open to writing, with room left on its disk. Else the system's error.
std::optional<std::error_code> folder_refusal(const std::filesystem::path& data_folder,
                                              const std::filesystem::path& folder) {
    if (auto failed = make_private_folder(data_folder, folder)) return failed;
    if (::access(folder.c_str(), W_OK) != 0) return std::error_code(errno, std::generic_category());
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0)
        return std::error_code(ENOSPC, std::generic_category());
    return std::nullopt;
}

// A downloaded file is readable by the user alone, whatever the umask made of it. A name that
// is no regular file is left as it is.
void make_private_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat seen {};
    if (::fstat(fd, &seen) == 0 && S_ISREG(seen.st_mode) && (seen.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    ::close(fd);
}

// Fetches one row into its file. Answers nothing on success, else how it failed.
Task<std::optional<DownloadFailure>> fetch_download(std::shared_ptr<DownloadsState> state, DownloadKey key,
                                                DownloadRow row, std::filesystem::path folder) {
    const std::filesystem::path destination(row.path);
    if (!lies_inside(folder, destination)) co_return plain_failure(std::string(kOutsideFolder));

    auto address = co_await address_to_fetch(state, key.account, row.url);
    if (!address) co_return plain_failure(std::move(address.error()));

    // The folder and the files in it are the user's alone. Every attempt starts from byte 0,
    // so whatever lies at the temporary name goes first: a link planted there is removed, not
    // written through.
    const std::filesystem::path temporary = temporary_path(destination);
    const std::filesystem::path data_folder = state->location().data_folder;
    auto prepare = [&data_folder, &folder, &temporary]() -> std::optional<std::string> {
        if (auto failed = make_private_folder(data_folder, folder)) return failed->message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::nullopt;
    };
    auto prepared = co_await state->store.runtime().run_blocking(prepare);
    if (!prepared) co_return writing_failure(prepared.error());
    if (*prepared) co_return writing_failure(**prepared);

    HttpClientOptions settings;
    settings.user_agent = std::string(kHttpUserAgent);
    settings.download_connect_timeout = state->options.connect_timeout;
    settings.download_stall_time = state->options.stall_limit;
    auto built = HttpClient::create(std::move(settings));
    if (!built) co_return plain_failure(fmt_network_error(built.error()));
    std::shared_ptr<HttpClient> client = std::move(*built);

    // Told on the client's thread after each chunk has been written: only short locks here.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // How far it came, for a failure to tell.
    auto reached = std::make_shared<std::pair<std::atomic<std::uint64_t>, std::atomic<std::uint64_t>>>(0, 0);
    DownloadProgress progress = [state, key, cancelled, reached](std::uint64_t received,
                                                                 std::optional<std::uint64_t> total) {
        state->record_progress(key, TransferProgress{received, total});
        reached->first.store(received);
        reached->second.store(total.value_or(0));
        if (!state->cancel_requested(key)) return true;
        cancelled->store(true);
        return false;
    };
    DownloadFileOptions file;
    file.temporary = temporary;
    file.keep_partial_file = true; // only a cancelled download clears its temporary file
    auto fetched =
        co_await client->download_to_file(std::move(*address), destination, std::move(progress), std::move(file));
    client->shutdown();
    // Cancelled: stopped at a chunk, or the transfer ended otherwise (stalled, broken off) after
    // the household asked. What was received goes with it either way.
    if (!fetched && (cancelled->load() || state->cancel_requested(key))) {
        auto clear = [&temporary] {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
        };
        co_await state->store.runtime().run_blocking(clear);
        co_return plain_failure(std::string(kCancelledMessage));
    }
    // Only a media container plays offline: a playlist or an edit list would lead the player to
    // other files, and anything else is no video. Such a file is not kept.
    if (fetched) {
        auto look = [&destination]() -> std::optional<DownloadedBytes> {
            const auto head = file_head(destination);
            const DownloadedBytes kind = head ? downloaded_bytes(*head) : DownloadedBytes::Other;
            if (kind == DownloadedBytes::Container) return std::nullopt;
            std::error_code ignored;
            std::filesystem::remove(destination, ignored);
            return kind;
        };
        auto looked = co_await state->store.runtime().run_blocking(look);
        const std::optional<DownloadedBytes> refused = looked ? *looked : std::optional(DownloadedBytes::Other);
        if (refused) {
            kLog.warning("download {} was not kept: its file is {}", key.id, describe(*refused));
            co_return plain_failure(std::string(kNotVideo));
        }
    }
    // The finished file, or what a failed one received (it stays), is the user's alone.
    const std::filesystem::path& written = fetched ? destination : temporary;
    auto restrict_mode = [&written] { make_private_file(written); };
    co_await state->store.runtime().run_blocking(restrict_mode);
    if (fetched) co_return std::nullopt;
    const std::uint64_t total = reached->second.load();
    co_return transfer_failure(fetched.error(), reached->first.load(),
                               total > 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
}

// Serves the queued rows of one account, oldest first, until none is left.
Task<void> serve_account(std::shared_ptr<DownloadsState> state, AccountId account) {
    const auto folder = state->downloads_folder(account);
    for (;;) {
        std::vector<DownloadRow> rows;
        DatabaseWork list = [&rows](Database& db) -> std::expected<void, StorageError> {
            auto listed = list_downloads(db);
            if (!listed) return std::unexpected(listed.error());
            rows = std::move(*listed);
            return {};
        };
        if (auto listed = co_await state->with_database(account, std::move(list)); !listed) {
            kLog.warning("could not read the download queue: {}", listed.error().display());
            co_return;
        }
        // Rows come newest first: the last queued one is the oldest.
        const auto oldest =
            std::find_if(rows.rbegin(), rows.rend(), [](const DownloadRow& row) { return row.status == kQueued; });
        if (oldest == rows.rend()) co_return;
        const DownloadRow row = *oldest;
        const DownloadKey key{account, row.id};

        DatabaseWork begin = [&row](Database& db) -> std::expected<void, StorageError> {
            auto marked = set_download_status(db, row.id, kDownloading, "");
            if (!marked) return std::unexpected(marked.error());
            return {};
        };
        if (auto begun = co_await state->with_database(account, std::move(begin)); !begun)
            kLog.error("could not mark a download as started: {}", begun.error().display());

        const auto failure = co_await fetch_download(state, key, row, folder);
        state->forget_progress(key);
        if (failure && !failure->detail.empty())
            kLog.warning("download {} failed: {}", row.id, failure->detail);

        const bool done = !failure.has_value();
        const std::string_view status = done ? kDone : kFailed;
        DatabaseWork finish = [&row, &failure, &folder, done,
                               status](Database& db) -> std::expected<void, StorageError> {
            auto present = set_download_status(db, row.id, status, failure ? failure->shown : std::string());
            if (!present) return std::unexpected(present.error());
            if (*present) return {};
            // The row was deleted while it was fetched: what was written belongs to nobody.
            auto used = path_in_use(db, row.path);
            if (!used) return std::unexpected(used.error());
            const std::filesystem::path path(row.path);
            std::error_code ignored;
            if (!*used && lies_inside(folder, path))
                std::filesystem::remove(done ? path : temporary_path(path), ignored);
            return {};
        };
        auto finished = co_await state->with_database(account, std::move(finish));
        if (state->options.on_download_ended) state->options.on_download_ended(row.id, status);
        if (!finished) {
            // The row keeps its status; serving on would pick it again and again.
            kLog.error("could not record the end of a download: {}", finished.error().display());
            co_return;
        }
    }
}

} // namespace

Task<ServiceResult<std::string>> start_download(std::shared_ptr<DownloadsState> state, IdentityState identity,
                                                MediaRef title, std::optional<EpisodeRef> episode, std::string url,
                                                std::string source) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(make_request_error("Sign in to download."));
    if (title.kind == MediaKind::Other)
        co_return std::unexpected(make_request_error("Live channels can't be downloaded."));
    // The play menu's row of a finished download is that download itself.
    if (is_download_reference(url))
        co_return shown_title(display_title(title.title, episode), episode_text(episode)) +
            " is already downloaded. It plays offline from the play menu.";
    if (!is_downloadable_address(url))
        co_return std::unexpected(make_request_error("Only web links can be downloaded."));

    NewDownload download;
    download.media_id = fmt_media_id(title.id);
    download.episode = episode_text(episode);
    download.title = display_title(title.title, episode);
    download.stem = file_stem(download.title);
    download.extension = std::string(file_extension(url));
    download.url = std::move(url);
    download.source = std::move(source);
    download.folder = state->downloads_folder(*account);
    download.created_unix = unix_now_seconds();
    // What the household reads; the row and its file keep the stored form.
    const std::string shown = shown_title(download.title, download.episode);

    const AccountId owner = *account;
    // A folder that can't take the file is told now, not by a row that fails at once.
    const std::filesystem::path data_folder = state->location().data_folder;
    auto check = [&data_folder, &download] { return folder_refusal(data_folder, download.folder); };
    auto checked = co_await state->store.runtime().run_blocking(check);
    const std::optional<std::error_code> refusal =
        checked ? *checked : std::optional<std::error_code>(std::make_error_code(std::errc::io_error));
    if (refusal) {
        kLog.warning("a download was refused: its folder can't take files: {}",
                     checked ? refusal->message() : checked.error());
        co_return std::unexpected(make_service_error(
            ServiceErrorKind::Failed, folder_refused_notice(shown, download.folder, file_problem(refusal->value()))));
    }
    std::optional<std::string> already;
    DatabaseWork insert = [&download, &already](Database& db) -> std::expected<void, StorageError> {
        auto row = insert_download(db, download);
        if (!row) return std::unexpected(row.error());
        already = std::move(row->already);
        return {};
    };
    if (auto stored = co_await state->with_database(owner, std::move(insert)); !stored)
        co_return std::unexpected(storage_error_for_user(std::move(stored.error())));

    if (already == kDone) co_return shown + " is already downloaded. It plays offline from the play menu.";
    // A row still queued may have been left by an earlier run: the worker takes it now.
    wake_worker(state, owner);
    if (already) co_return shown + " is already downloading. Progress is under Settings, Downloads.";
    co_return "Downloading " + shown + ". Progress is under Settings, Downloads.";
}

Task<void> run_download_worker(std::shared_ptr<DownloadsState> state) {
    try {
        for (;;) {
            if (auto account = state->take_account()) {
                co_await serve_account(state, *account);
                continue;
            }
            state->worker_running.store(false);
            // A start that queued its database after the queue was found empty saw the flag
            // still set and started nobody: serve it here, unless another worker took over.
            if (!state->has_waiting_account() || state->worker_running.exchange(true)) co_return;
        }
    } catch (...) {
        kLog.error("the download worker stopped: {}", detail::describe_current_exception());
        state->worker_running.store(false);
    }
}

} // namespace nortavine::downloads
