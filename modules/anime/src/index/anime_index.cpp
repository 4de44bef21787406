// The anime id index: its saved copy, its freshness, its one refresh at a time and the pause
// after a failed one.
#include "index/anime_index.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/once_signal.hpp"
#include "nortavine/storage/folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

namespace nortavine::anime {

namespace {

constexpr log::Logger kLog("anime");

constexpr std::string_view kPartName = "anime-english-dubs.part";

// A saved copy larger than this is not read. A copy of real lists is well under 1 MiB; the
// bound stays where it was when a list could be 64 MiB, so every copy saved then is still read.
constexpr std::uintmax_t kMostSavedBytes = std::uintmax_t{256} * 1024 * 1024;

// The whole file, or none when it cannot be read or is too large.
std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMostSavedBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() != static_cast<std::streamsize>(text.size())) return std::nullopt;
    return text;
}

// Writes all of `text` to `fd`; false on a failure.
bool write_all(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the saved copy to a new private file at `path` (whatever stood there is removed first, a
// link included, never followed), piece by piece, and renames it to `target`.
bool write_and_rename(const std::filesystem::path& path, const std::filesystem::path& target,
                      const SavedLists& saved) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = ::fchmod(fd, 0600) == 0;
    if (written) written = write_saved_lists(saved, [fd](std::string_view piece) { return write_all(fd, piece); });
    if (written) written = ::fsync(fd) == 0;
    if (::close(fd) != 0) written = false;
    if (!written) return false;
    return ::rename(path.c_str(), target.c_str()) == 0;
}

// One list as text: a GET whose reply must not be an error status and must be UTF-8.
Task<std::optional<std::string>> fetch_list_text(std::string url) {
    HttpRequest request(std::move(url));
    request.max_reply_bytes = kMostListBytes;
    // A large table on a slow line: bounded by silence, a whole limit and a least rate rather
    // than by the client's usual total time-out.
    request.stall_time = std::chrono::seconds(30);
    request.overall_limit = std::chrono::minutes(5);
    request.min_average_rate = 16 * 1024;
    auto reply = co_await send_http_request(std::move(request));
    if (!reply) {
        kLog.debug("a list download failed: {}", fmt_network_error(reply.error()));
        co_return std::nullopt;
    }
    if (reply->status >= 400 && reply->status <= 599) {
        kLog.debug("a list download was answered with status {}", reply->status);
        co_return std::nullopt;
    }
    if (!is_valid_utf8(reply->body)) {
        kLog.debug("a downloaded list is not UTF-8");
        co_return std::nullopt;
    }
    co_return std::move(reply->body);
}

} // namespace

std::int64_t system_unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The refresh under way and whoever waits for its end.
struct AnimeIndexState::Flight {
    OnceSignal ended;
};

// Ends the flight when the refresh ends, whichever way: finished, failed, thrown, or dropped
// unstarted by a runtime that stopped. It travels as the refresh's parameter, so it goes with
// the refresh's frame.
class AnimeIndexState::FlightGuard {
public:
    FlightGuard(std::shared_ptr<AnimeIndexState> state, std::shared_ptr<Flight> flight)
        : state_(std::move(state)), flight_(std::move(flight)) {}
    FlightGuard(FlightGuard&& other) noexcept : state_(std::move(other.state_)), flight_(std::move(other.flight_)) {}
    FlightGuard& operator=(FlightGuard&&) = delete;
    ~FlightGuard() {
        if (state_ && flight_) state_->finish(flight_);
    }

private:
    std::shared_ptr<AnimeIndexState> state_;
    std::shared_ptr<Flight> flight_;
};

AnimeIndexState::AnimeIndexState(std::filesystem::path cache_path, ListAddresses addresses,
                                 std::shared_ptr<Spawner> spawner, UnixClock clock)
    : cache_path_(std::move(cache_path)), addresses_(std::move(addresses)), spawner_(std::move(spawner)),
      clock_(std::move(clock)) {}

void AnimeIndexState::load_locked() {
    if (loaded_) return;
    loaded_ = true;
    auto text = read_file(cache_path_);
    if (!text) return;
    auto saved = read_saved_lists(*text);
    if (!saved) {
        kLog.debug("the saved dub lists are unreadable: {}", saved.error());
        return;
    }
    saved_ = std::move(*saved);
}

AnimeInfo AnimeIndexState::lookup_now(std::string_view key) {
    std::lock_guard lock(index_mutex_);
    load_locked();
    return saved_.keys.find(key);
}

Task<void> AnimeIndexState::ensure_fresh() {
    std::shared_ptr<AnimeIndexState> self = shared_from_this();
    bool loaded = false;
    {
        std::lock_guard lock(index_mutex_);
        loaded = loaded_;
    }
    if (!loaded) {
        // The first read of the saved copy is file work: it runs on the blocking pool. Should
        // it not run there, the lines below read it here.
        auto load = [self] {
            std::lock_guard lock(self->index_mutex_);
            self->load_locked();
        };
        auto loading = spawner_->runtime().run_blocking(std::move(load));
        co_await std::move(loading);
    }
    bool stale = false;
    bool saved = false;
    {
        std::lock_guard lock(index_mutex_);
        load_locked();
        stale = anime_index_is_stale(clock_(), saved_.updated_unix);
        saved = saved_.updated_unix != 0;
    }
    if (!stale) co_return;
    std::shared_ptr<Flight> flight = join_or_start_refresh();
    if (saved || !flight) co_return; // callers go on with what is stored meanwhile
    co_await wait_for(std::move(flight));
}

Task<AnimeInfo> AnimeIndexState::lookup(MediaId title) {
    std::shared_ptr<AnimeIndexState> self = shared_from_this(); // alive while the lookup waits
    co_await self->ensure_fresh();
    co_return self->lookup_now(fmt_media_id(title));
}

std::shared_ptr<AnimeIndexState::Flight> AnimeIndexState::join_or_start_refresh() {
    std::shared_ptr<Flight> flight;
    {
        std::lock_guard lock(flight_mutex_);
        if (flight_) return flight_;
        if (failed_at_) {
            const std::int64_t now = clock_();
            if (now >= *failed_at_ && now - *failed_at_ < kRefreshRetryPause.count()) return nullptr;
        }
        flight_ = std::make_shared<Flight>();
        flight = flight_;
    }
    std::shared_ptr<AnimeIndexState> self = shared_from_this();
    FlightGuard guard(self, flight);
    spawner_->spawn(run_refresh(self, std::move(guard)));
    return flight;
}

void AnimeIndexState::note_refresh(bool succeeded) {
    std::lock_guard lock(flight_mutex_);
    if (succeeded) failed_at_.reset();
    else failed_at_ = clock_();
}

void AnimeIndexState::finish(const std::shared_ptr<Flight>& flight) {
    {
        std::lock_guard lock(flight_mutex_);
        if (flight_ == flight) flight_.reset();
    }
    flight->ended.set();
}

Task<void> AnimeIndexState::wait_for(std::shared_ptr<Flight> flight) { co_await flight->ended.wait(); }

Task<void> AnimeIndexState::run_refresh(std::shared_ptr<AnimeIndexState> self, FlightGuard guard) {
    (void)guard;
    // One list after the other; the second is asked for even when the first failed.
    std::string table_address = self->addresses_.mapping_table;
    std::optional<std::string> table = co_await fetch_list_text(std::move(table_address));
    std::string dubs_address = self->addresses_.dub_list;
    std::optional<std::string> dubs = co_await fetch_list_text(std::move(dubs_address));
    if (!table || !dubs) {
        self->note_refresh(false);
        kLog.warning(kListsKeptText);
        co_return;
    }

    // Reading tens of thousands of rows and writing the copy are work for the blocking pool.
    auto merge = [self, &table, &dubs]() -> bool {
        auto keys = parse_anime_lists(*table, *dubs);
        table.reset();
        dubs.reset();
        if (!keys) {
            kLog.debug("the downloaded lists are unusable: {}", keys.error());
            return false;
        }
        SavedLists fresh;
        fresh.updated_unix = static_cast<std::uint64_t>(std::max<std::int64_t>(self->clock_(), 0));
        fresh.keys = std::move(*keys);
        self->save(fresh);
        std::lock_guard lock(self->index_mutex_);
        self->loaded_ = true;
        self->saved_ = std::move(fresh);
        return true;
    };
    auto merged = co_await self->spawner_->runtime().run_blocking(std::move(merge));
    const bool succeeded = merged && *merged;
    self->note_refresh(succeeded);
    if (!succeeded) kLog.warning(kListsKeptText);
}

void AnimeIndexState::save(const SavedLists& saved) const {
    const std::filesystem::path folder = cache_path_.parent_path();
    if (!create_private_folders(folder)) return;
    write_and_rename(folder / kPartName, cache_path_, saved);
}

} // namespace nortavine::anime
