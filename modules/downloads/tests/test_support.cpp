/*
 * Builds what a download test runs in: identities and titles, file helpers, a folder that can be
 * locked, a loopback HTTP server, and a runtime holding the downloads state. A test registers
 * bodies with serve(), starts downloads by url(), and blocks in wait_for_endings() until the
 * state's callback has recorded enough results. FileServer's handlers and the test thread share
 * one mutex and one condition variable, so a test can hold a transfer part way, act, and then
 * release it. rows() and add_row() bypass the state and open the account's database directly.
 */
#include "test_support.hpp"

#include "application/download_worker.hpp"
#include "application/file_access.hpp"
#include "application/offline.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"

#include <httplib.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nortavine::downloads_testing {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- small things

AccountId first_account() { return AccountId{0x0123456789abcdefULL, 0x1111}; }
AccountId second_account() { return AccountId{0x2222, 0x3333}; }
IdentityState signed_in() { return IdentityState::account(first_account()); }
IdentityState signed_in_other() { return IdentityState::account(second_account()); }
IdentityState with_profile() { return IdentityState::profile(first_account(), ProfileId{0x4, 0x5}); }

MediaRef movie(std::string title, std::string imdb) {
    return MediaRef{*parse_media_id("imdb:" + imdb), std::move(title), std::string("1995"), std::nullopt,
                    MediaKind::Movie};
}

MediaRef series(std::string title, std::string imdb) {
    return MediaRef{*parse_media_id("imdb:" + imdb), std::move(title), std::nullopt, std::nullopt, MediaKind::Series};
}

MediaRef channel(std::string title) {
    return MediaRef{*parse_media_id("channel:news-1"), std::move(title), std::nullopt, std::nullopt, MediaKind::Other};
}

EpisodeRef episode_of(const MediaRef& show, std::uint32_t season, std::uint32_t episode) {
    return EpisodeRef{show.id, season, episode};
}

// A file that can't be opened gives an empty string, so comparing with a non-empty body also shows
// that the file exists.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Makes the parent folders first, so a test can place a file before a download has created the
// account's folder. The stream is a temporary and is closed when its statement ends.
void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

namespace {

// Whether a new file can be made in the folder (the probe is removed again).
bool folder_takes_files(const std::filesystem::path& folder) {
    const auto probe = folder / ".write-probe";
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool set_immutable(const std::filesystem::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first and written back with one bit changed, so the folder's
    // other attributes stay. Either ioctl fails on a file system without these flags, and setting
    // the bit needs a privilege ordinary users lack; both give false.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

LockedFolder::LockedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    ::chmod(folder_.c_str(), 0500);
    // The mode is judged by trying it: root passes over 0500 and still creates the probe, and only
    // then is the immutable flag tried, and probed in turn.
    if (!folder_takes_files(folder_)) {
        locked_ = true;
        return;
    }
    immutable_ = set_immutable(folder_, true);
    locked_ = immutable_ && !folder_takes_files(folder_);
}

LockedFolder::~LockedFolder() {
    // The flag is cleared before the mode is set back, as an immutable folder refuses chmod too.
    // Only a flag this object set is cleared. The folder ends with 0700, whatever its mode was
    // before.
    if (immutable_) set_immutable(folder_, false);
    ::chmod(folder_.c_str(), 0700);
}

std::set<std::string> folder_entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code missing;
    // With an error code given, a folder that can't be opened yields the end iterator in place of
    // an exception, so the loop doesn't run.
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        names.insert(entry.path().filename().string());
    return names;
}

std::string sample_body(std::size_t size, char seed) {
    std::string body(size, seed);
    // The bytes run through 23 values and start over, 'a' to 'w' by default. A piece of 16,384
    // bytes leaves 8 over when divided by 23, so a piece written twice or at the wrong offset
    // shows up in a comparison.
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(seed + static_cast<char>(i % 23));
    body.replace(0, std::min<std::size_t>(size, 4), std::string_view("\x1A\x45\xDF\xA3").substr(0, std::min<std::size_t>(size, 4)));
    return body;
}

std::string video_body(std::string_view text) { return "\x1A\x45\xDF\xA3" + std::string(text); }

// ---------------------------------------------------------------- FileServer

namespace {
constexpr std::size_t kPiece = 16 * 1024;
} // namespace

FileServer::FileServer() {
    http_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<Reply> reply;
        {
            // Held only while the request is noted and the reply copied. The copy lets serve()
            // replace the entry while an earlier transfer is under way. Paths that end in a 404
            // are noted as well.
            std::lock_guard lock(mutex_);
            requested_.push_back(request.path);
            user_agents_.push_back(request.get_header_value("User-Agent"));
            targets_.push_back(request.target);
            if (auto found = replies_.find(request.path); found != replies_.end()) reply = found->second;
        }
        if (!reply) {
            response.status = 404;
            response.set_content("no such file", "text/plain");
            return;
        }
        // The providers are called after this handler has returned, so they share ownership of the
        // body; a reference to a local would dangle.
        auto body = std::make_shared<std::string>(std::move(reply->body));
        const std::string path = request.path;
        switch (reply->mode) {
        case Mode::Whole:
            response.set_content(*body, "application/octet-stream");
            return;
        case Mode::Chunked:
            response.set_chunked_content_provider(
                "application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body->data() + offset, std::min(kPiece, body->size() - offset));
                });
            return;
        case Mode::Broken:
            response.set_content_provider(body->size(), "application/octet-stream",
                                          [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              // A body of 3 MiB is announced as 3,145,728 bytes
                                              // and cut at 1,572,864, after 96 full pieces; false
                                              // ends the transfer with the rest outstanding.
                                              if (offset >= body->size() / 2) return false; // hangs up
                                              return sink.write(body->data() + offset,
                                                                std::min(kPiece, body->size() / 2 - offset));
                                          });
            return;
        case Mode::Held:
        case Mode::Stalled: {
            const bool resumes = reply->mode == Mode::Held;
            response.set_content_provider(
                body->size(), "application/octet-stream",
                [this, body, path, resumes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Of 100,000 bytes the first call sends 16,384 and then blocks; a released
                    // Held reply sends the other 83,616 in six more calls.
                    const std::size_t length = std::min(kPiece, body->size() - offset);
                    if (!sink.write(body->data() + offset, length)) return false;
                    if (offset == 0) {
                        // The wait comes after the write, so wait_first_piece() returns only once
                        // the piece has been handed over. Waiting gives up the mutex, which lets
                        // release() and other requests in.
                        std::unique_lock lock(mutex_);
                        sent_first_.insert(path);
                        changed_.notify_all();
                        changed_.wait(lock, [&] { return stopping_ || released_.contains(path); });
                        if (stopping_ || !resumes) return false;
                    }
                    return true;
                });
            return;
        }
        }
    });
    http_.start();
}

FileServer::~FileServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Stopped here and not left to http_'s own destructor: http_ is the first data member and so
    // is destroyed last, after the mutex, the condition variable and the maps its handler uses.
    http_.stop();
}

void FileServer::serve(std::string path, std::string body, Mode mode) {
    std::lock_guard lock(mutex_);
    replies_.insert_or_assign(std::move(path), Reply{std::move(body), mode});
}

std::string FileServer::url(std::string_view path) const { return http_.url(path); }

// False means the limit ran out. A path stays noted for good, so a second request for it would
// find the wait already satisfied.
bool FileServer::wait_first_piece(std::string_view path, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return sent_first_.contains(path); });
}

void FileServer::release(std::string_view path) {
    {
        std::lock_guard lock(mutex_);
        // A release is remembered, so it may come before the request; the reply then doesn't
        // pause.
        released_.insert(std::string(path));
    }
    changed_.notify_all();
}

std::vector<std::string> FileServer::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

std::vector<std::string> FileServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

std::vector<std::string> FileServer::user_agents() const {
    std::lock_guard lock(mutex_);
    return user_agents_;
}

// ---------------------------------------------------------------- Downloads

Downloads::Downloads(std::chrono::milliseconds stall_limit) {
    auto started = Runtime::start(RuntimeOptions{2, 4});
    if (!started) throw std::runtime_error("the runtime did not start: " + started.error());
    runtime_ = std::move(*started);
    DownloadsOptions options;
    options.connect_timeout = 2s;
    options.stall_limit = stall_limit;
    options.on_download_ended = [this](std::int64_t id, std::string_view status) {
        std::lock_guard lock(mutex_);
        ended_.push_back(Ended{id, std::string(status)});
        ended_changed_.notify_all();
    };
    RuntimeHandle handle = runtime_->handle();
    auto spawn = [handle](Task<void> task) { handle.spawn(std::move(task)); };
    state = std::make_shared<DownloadsState>(StorageLocation{data_.path(), "downloads"}, handle, std::move(spawn),
                                             std::move(options));
}

Downloads::~Downloads() {
    // The callback uses mutex_, ended_changed_ and ended_, which are destroyed before runtime_, so
    // the runtime is shut down while they still exist. state is declared before data_ and would be
    // destroyed after it; resetting it here drops this reference before the temporary folder goes.
    runtime_->shutdown();
    state.reset();
}

std::filesystem::path Downloads::database(const AccountId& account) const { return state->database_path(account); }
std::filesystem::path Downloads::folder(const AccountId& account) const { return state->downloads_folder(account); }

ServiceResult<std::string> run(const RuntimeHandle& runtime, Task<ServiceResult<std::string>> task) {
    return wait_for_task(runtime, std::move(task));
}

ServiceResult<ConnectionCard> run(const RuntimeHandle& runtime, Task<ServiceResult<ConnectionCard>> task) {
    return wait_for_task(runtime, std::move(task));
}

ServiceOutcome<std::vector<SourceEntry>> run(const RuntimeHandle& runtime,
                                             Task<ServiceOutcome<std::vector<SourceEntry>>> task) {
    return wait_for_task(runtime, std::move(task));
}

ServiceResult<std::string> Downloads::start(IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode,
                                            std::string url) {
    return run(runtime_->handle(), downloads::start_download(state, std::move(identity), std::move(title),
                                                                       std::move(episode), std::move(url)));
}

ServiceResult<ConnectionCard> Downloads::card(IdentityState identity) {
    return run(runtime_->handle(), downloads::downloads_card(state, std::move(identity)));
}

ServiceResult<std::string> Downloads::action(IdentityState identity, std::string action_id) {
    return run(runtime_->handle(), downloads::downloads_action(state, std::move(identity), std::move(action_id)));
}

ServiceOutcome<std::vector<SourceEntry>> Downloads::sources(IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode) {
    return run(runtime_->handle(),
               downloads::offline_sources(state, std::move(identity), std::move(title), std::move(episode)));
}

ServiceResult<std::string> Downloads::resolve(IdentityState identity, std::string reference) {
    return run(runtime_->handle(), downloads::resolve_download(state, std::move(identity), std::move(reference)));
}

ServiceOutcome<std::vector<FinishedDownload>> Downloads::finished(IdentityState identity, MediaId title) {
    return wait_for_task(runtime_->handle(),
                         downloads::finished_downloads(state, std::move(identity), std::move(title)));
}

std::vector<Ended> Downloads::wait_for_endings(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The count is the total since construction, not the number still to come: after one ending,
    // waiting for a second takes 2. The result holds the endings so far and may be longer than
    // count.
    if (!ended_changed_.wait_for(lock, limit, [&] { return ended_.size() >= count; }))
        throw std::runtime_error("only " + std::to_string(ended_.size()) + " downloads ended in time");
    return ended_;
}

std::vector<DownloadRow> Downloads::rows(const AccountId& account) const {
    // Opens a connection of its own and applies the migrations, so it also works before the
    // account has stored anything.
    auto db = open_module_database(database(account), downloads::download_migrations());
    if (!db) throw std::runtime_error(db.error().display());
    auto rows = downloads::list_downloads(*db);
    if (!rows) throw std::runtime_error(rows.error().display());
    return *rows;
}

std::int64_t Downloads::add_row(const AccountId& account, const DownloadRow& row) const {
    auto db = open_module_database(database(account), downloads::download_migrations());
    if (!db) throw std::runtime_error(db.error().display());
    // row.id isn't used: the database assigns the id, which is then read back from the same
    // connection.
    auto insert = db->prepare("INSERT INTO downloads (media_id, episode, title, url, path, status, message, "
                              "created_unix) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1700000000)");
    if (!insert) throw std::runtime_error(insert.error().display());
    insert->bind(1, row.media_id)
        .bind(2, row.episode)
        .bind(3, row.title)
        .bind(4, row.url)
        .bind(5, row.path)
        .bind(6, row.status)
        .bind(7, row.message);
    if (auto ran = insert->run(); !ran) throw std::runtime_error(ran.error().display());
    return db->last_insert_rowid();
}

DownloadRow stored_row(std::string title, std::string status, std::string path, std::string media_id,
                       std::string episode, std::string message) {
    DownloadRow row;
    row.media_id = std::move(media_id);
    row.episode = std::move(episode);
    row.title = std::move(title);
    row.url = "http://127.0.0.1:9/file.mkv";
    row.path = std::move(path);
    row.status = std::move(status);
    row.message = std::move(message);
    return row;
}

} // namespace nortavine::downloads_testing
