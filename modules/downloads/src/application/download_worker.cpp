#include "application/download_worker.hpp"

#include "adapters/download_store.hpp"
#include "application/naming.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <atomic>
#include <system_error>

namespace nortavine::downloads {

namespace {

constexpr log::Logger kLog("downloads");
constexpr std::string_view kWritingFile = "writing file: ";
constexpr std::string_view kOutsideFolder = "writing file: the file is not inside the downloads folder";

// Puts the account in the worker's queue and starts the worker unless one runs.
void wake_worker(const std::shared_ptr<DownloadsState>& state, const AccountId& account) {
    state->enqueue_account(account);
    if (state->worker_running.exchange(true)) return;
    state->spawn(run_download_worker(state));
}

// The text stored for a failed transfer: a file failure as "writing file: ...", anything
// else as the network error's text.
std::string failure_text(const NetworkError& error) {
    if (const auto* connect = std::get_if<NetworkError::Connect>(&error.value);
        connect && connect->text.starts_with(kWritingFile))
        return connect->text;
    return fmt_network_error(error);
}

// Fetches one row into its file. Answers nothing on success, else the failure text.
Task<std::optional<std::string>> fetch_download(std::shared_ptr<DownloadsState> state, DownloadKey key,
                                                DownloadRow row, std::filesystem::path folder) {
    const std::filesystem::path destination(row.path);
    if (!lies_inside(folder, destination))
        co_return std::string(kOutsideFolder);

    HttpClientOptions settings;
    settings.user_agent = std::string(kHttpUserAgent);
    settings.download_connect_timeout = state->options.connect_timeout;
    settings.download_stall_time = state->options.stall_limit;
    auto built = HttpClient::create(std::move(settings));
    if (!built) co_return fmt_network_error(built.error());
    std::shared_ptr<HttpClient> client = std::move(*built);

    // Told on the client's thread after each chunk has been written: only short locks here.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    DownloadProgress progress = [state, key, cancelled](std::uint64_t received, std::optional<std::uint64_t> total) {
        state->record_progress(key, TransferProgress{received, total});
        if (!state->cancel_requested(key)) return true;
        cancelled->store(true);
        return false;
    };
    DownloadFileOptions file;
    file.temporary = temporary_path(destination);
    file.keep_partial_file = true; // only a cancelled download clears its temporary file
    auto fetched = co_await client->download_to_file(row.url, destination, std::move(progress), std::move(file));
    client->shutdown();
    if (fetched) co_return std::nullopt;
    if (cancelled->load()) co_return std::string("cancelled");
    co_return failure_text(fetched.error());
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

        const bool done = !failure.has_value();
        const std::string_view status = done ? kDone : kFailed;
        DatabaseWork finish = [&row, &failure, &folder, done,
                               status](Database& db) -> std::expected<void, StorageError> {
            auto present = set_download_status(db, row.id, status, failure.value_or(std::string()));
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
                                                MediaRef title, std::optional<EpisodeRef> episode, std::string url) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(make_request_error("Sign in to download."));
    if (title.kind == MediaKind::Other)
        co_return std::unexpected(make_request_error("Live channels can't be downloaded."));
    if (!is_web_address(url)) co_return std::unexpected(make_request_error("Only web links can be downloaded."));

    NewDownload download;
    download.media_id = fmt_media_id(title.id);
    download.episode = episode_text(episode);
    download.title = display_title(title.title, episode);
    download.stem = file_stem(download.title);
    download.extension = std::string(file_extension(url));
    download.url = std::move(url);
    download.folder = state->downloads_folder(*account);
    download.created_unix = unix_now_seconds();

    const AccountId owner = *account;
    DatabaseWork insert = [&download](Database& db) -> std::expected<void, StorageError> {
        auto row = insert_download(db, download);
        if (!row) return std::unexpected(row.error());
        return {};
    };
    if (auto stored = co_await state->with_database(owner, std::move(insert)); !stored)
        co_return std::unexpected(storage_error_for_user(std::move(stored.error())));

    wake_worker(state, owner);
    co_return "Downloading " + download.title + ". Progress is under Settings, Downloads.";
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
