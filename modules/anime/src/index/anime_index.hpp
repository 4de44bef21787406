// The anime id index: whether a title is anime and whether an English dub of it exists, from
// the AnimeAPI mapping table and the MyDubList English-dub list, kept in memory and saved in
// the data folder's `global/anime-english-dubs.json`, downloaded again when older than a day.
//
// The saved copy is read once, on first use. A lookup never waits for the network while a
// saved copy exists: a stale one is refreshed in the background. Without one, every caller
// waits for the one download under way (started by whoever came first) and then reads, so no
// caller answers "not anime" only because the first download has not finished yet. A refresh
// that fails is not tried again before kRefreshRetryPause has passed: the lookups meanwhile
// answer from what is stored (the saved copy, or nothing) instead of each starting a download
// of its own.
#pragma once

#include "index/anime_lists.hpp"

#include "nortavine/contracts/service.hpp"
#include "nortavine/host/module.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::anime {

// Where the two lists are published.
struct ListAddresses {
    std::string mapping_table; // the AnimeAPI table, TSV
    std::string dub_list;      // MyDubList's English, normal-confidence list, JSON
};

// Unix seconds now; negative before 1970. Tests move it.
using UnixClock = std::function<std::int64_t()>;
std::int64_t system_unix_now();

// After a refresh that failed, no other starts for this long.
inline constexpr std::chrono::seconds kRefreshRetryPause{600};

// A download of one list is refused beyond this many bytes. The mapping table has some 30,000
// rows of about ten short columns, 2 to 3 MiB, and the dub list a few thousand ids, some
// 30 KiB; 8 MiB leaves the table room to grow to three times its size while keeping what a
// broken or hostile server can make a refresh hold small.
inline constexpr std::size_t kMostListBytes = std::size_t{8} * 1024 * 1024;

class AnimeIndexState : public std::enable_shared_from_this<AnimeIndexState> {
public:
    AnimeIndexState(std::filesystem::path cache_path, ListAddresses addresses, std::shared_ptr<Spawner> spawner,
                    UnixClock clock = system_unix_now);

    // Loads the saved copy if nobody has yet, then: fresh, nothing to do; stale with a saved
    // copy, a background refresh starts (unless one runs) and this returns at once; stale
    // without one, this waits for the refresh under way, or starts one and waits for it. Within
    // the pause after a failed refresh none starts, and this returns at once.
    Task<void> ensure_fresh();
    // Answers from memory at once (loading the saved copy first if nobody has yet).
    AnimeInfo lookup_now(std::string_view key);
    // ensure_fresh, then lookup_now of the id's text. Never fails.
    Task<AnimeInfo> lookup(MediaId title);

    const std::filesystem::path& cache_path() const { return cache_path_; }

private:
    struct Flight;
    class FlightGuard;

    void load_locked();
    // The refresh under way, or a new one started on the runtime; none within the pause after
    // a failed refresh.
    std::shared_ptr<Flight> join_or_start_refresh();
    // Notes how a refresh ended, before its flight ends: a failure starts the pause, a success
    // ends it.
    void note_refresh(bool succeeded);
    static Task<void> wait_for(std::shared_ptr<Flight> flight);
    static Task<void> run_refresh(std::shared_ptr<AnimeIndexState> self, FlightGuard guard);
    void finish(const std::shared_ptr<Flight>& flight);
    // Writes the new copy beside the old one and renames it into place; failures are silent.
    void save(const SavedLists& saved) const;

    const std::filesystem::path cache_path_;
    const ListAddresses addresses_;
    const std::shared_ptr<Spawner> spawner_;
    const UnixClock clock_;

    std::mutex index_mutex_; // guards the saved copy; never held across a request
    bool loaded_ = false;
    SavedLists saved_;

    std::mutex flight_mutex_; // guards flight_ and failed_at_
    std::shared_ptr<Flight> flight_; // the refresh running, if any
    std::optional<std::int64_t> failed_at_; // when the last refresh failed, until one succeeds
};

// The log line of a refresh that could not use what it downloaded.
inline constexpr std::string_view kListsKeptText =
    "English dub lists couldn't be downloaded; keeping the saved ones";

} // namespace nortavine::anime
