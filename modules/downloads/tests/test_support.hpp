// Test helpers: a file server on 127.0.0.1 whose replies the tests shape, and the module's
// shared state on a runtime of its own, with its three services' operations ready to call.
#pragma once

#include "adapters/download_store.hpp"
#include "application/downloads_state.hpp"
#include "application/naming.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/downloads.hpp"

#include "local_server.hpp"
#include "temp_dir.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nortavine {
class Runtime;
class RuntimeHandle;
}

namespace nortavine::downloads_testing {

using downloads::DownloadRow;
using downloads::DownloadsState;
using downloads::path_text;

using testing_support::TempDir;

AccountId first_account();
AccountId second_account();
IdentityState signed_in();      // the first account, no profile
IdentityState signed_in_other(); // the second account
IdentityState with_profile();   // the first account with a profile

MediaRef movie(std::string title, std::string imdb = "tt0113277");
MediaRef series(std::string title, std::string imdb = "tt0903747");
MediaRef channel(std::string title);
EpisodeRef episode_of(const MediaRef& show, std::uint32_t season, std::uint32_t episode);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view text);
// The names in a folder; none when it does not exist.
std::set<std::string> folder_entries(const std::filesystem::path& folder);

// Makes a folder take no new entries and give up none for as long as it lives: by its mode, or,
// for a user whom the mode does not stop (root), by the file system's immutable flag. `locked()`
// is false when neither works on this machine; the test then has nothing to show.
class LockedFolder {
public:
    explicit LockedFolder(std::filesystem::path folder);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return locked_; }

private:
    std::filesystem::path folder_;
    bool immutable_ = false;
    bool locked_ = false;
};

// A body of `size` bytes that differs from position to position, beginning as a Matroska file
// does (a download that is no media container fails).
std::string sample_body(std::size_t size, char seed = 'a');
// `text` after the bytes a Matroska file begins with.
std::string video_body(std::string_view text);

// Serves registered bodies by path; anything else is a 404.
class FileServer {
public:
    enum class Mode {
        Whole,   // with its length
        Chunked, // without a length, in pieces
        Broken,  // announces the whole length, sends half and hangs up
        Held,    // sends its first 16 KiB, then waits for release() before the rest
        Stalled, // announces its length, sends its first 16 KiB and nothing more
    };

    FileServer();
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    void serve(std::string path, std::string body, Mode mode = Mode::Whole);
    std::string url(std::string_view path) const;
    // Waits until the reply to a Held or Stalled path has sent its first piece.
    bool wait_first_piece(std::string_view path, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void release(std::string_view path);
    // The paths asked for, in order of arrival, and the user agents they came with.
    std::vector<std::string> requested() const;
    std::vector<std::string> user_agents() const;
    // The request targets as they came, query included.
    std::vector<std::string> targets() const;

private:
    struct Reply {
        std::string body;
        Mode mode = Mode::Whole;
    };
    testing_support::LocalServer http_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Reply, std::less<>> replies_;
    std::set<std::string, std::less<>> sent_first_;
    std::set<std::string, std::less<>> released_;
    std::vector<std::string> requested_;
    std::vector<std::string> user_agents_;
    std::vector<std::string> targets_;
};

struct Ended {
    std::int64_t id = 0;
    std::string status;
    friend bool operator==(const Ended&, const Ended&) = default;
};

// The downloads state on a runtime of its own, over a temporary data folder.
class Downloads {
public:
    explicit Downloads(std::chrono::milliseconds stall_limit = std::chrono::seconds(10));
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    const std::filesystem::path& data_folder() const { return data_.path(); }
    std::filesystem::path database(const AccountId& account) const;
    std::filesystem::path folder(const AccountId& account) const;

    ServiceResult<std::string> start(IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode,
                                     std::string url);
    ServiceResult<ConnectionCard> card(IdentityState identity);
    ServiceResult<std::string> action(IdentityState identity, std::string action_id);
    ServiceOutcome<std::vector<SourceEntry>> sources(IdentityState identity, MediaRef title,
                                                     std::optional<EpisodeRef> episode = std::nullopt);
    // AddressAccessDownloads@1: the file a download's reference plays.
    ServiceResult<std::string> resolve(IdentityState identity, std::string reference);
    ServiceOutcome<std::vector<FinishedDownload>> finished(IdentityState identity, MediaId title);

    // Waits until `count` downloads have ended since the start; gives the endings in order.
    std::vector<Ended> wait_for_endings(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(15));

    // The account's rows, newest first, read straight from its database.
    std::vector<DownloadRow> rows(const AccountId& account) const;
    // Stores a row as an earlier run might have left it; gives its id.
    std::int64_t add_row(const AccountId& account, const DownloadRow& row) const;

    std::shared_ptr<DownloadsState> state;

private:
    TempDir data_{"nortavine-downloads"};
    std::unique_ptr<Runtime> runtime_;
    std::mutex mutex_;
    std::condition_variable ended_changed_;
    std::vector<Ended> ended_;
};

// Waits on the runtime for a service call's answer (for services found in a host's registry).
ServiceResult<std::string> run(const RuntimeHandle& runtime, Task<ServiceResult<std::string>> task);
ServiceResult<ConnectionCard> run(const RuntimeHandle& runtime, Task<ServiceResult<ConnectionCard>> task);
ServiceOutcome<std::vector<SourceEntry>> run(const RuntimeHandle& runtime,
                                             Task<ServiceOutcome<std::vector<SourceEntry>>> task);

// A row for add_row: the rest of its fields are filled from these.
DownloadRow stored_row(std::string title, std::string status, std::string path, std::string media_id = "imdb:tt0113277",
                       std::string episode = "", std::string message = "");

} // namespace nortavine::downloads_testing
