// Stand-ins for every service the restore writes to, over one in-memory household, provided in
// a real capability registry beside a real runtime and a fresh data folder.
#pragma once

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/host/event_bus.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"
#include "temp_dir.hpp"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nortavine::norta_account::restore_testing {

inline const AccountId kHousehold{0x11, 0x22};
inline const AccountId kOtherAccount{0x33, 0x44};

// "" for the account default scope, else the profile id.
inline std::string scope_text(const IdentityState& scope) { return scope.profile_column(); }

// The titles saved in one scope, newest first, with their ids for quick look-ups (a restore
// may save thousands).
class SavedTitles {
public:
    SavedTitles() = default;
    SavedTitles(std::initializer_list<MediaRef> titles) {
        for (auto title = titles.end(); title != titles.begin();) add(*--title);
    }
    bool contains(const MediaId& id) const { return ids_.contains(id); }
    // Saves the title as the newest, in place of an older copy.
    void add(MediaRef title) {
        if (ids_.contains(title.id)) std::erase_if(titles_, [&](const MediaRef& t) { return t.id == title.id; });
        ids_.insert(title.id);
        titles_.push_front(std::move(title));
    }
    std::vector<MediaRef> list() const { return {titles_.begin(), titles_.end()}; }
    const MediaRef& front() const { return titles_.front(); }
    const MediaRef& back() const { return titles_.back(); }
    std::size_t size() const { return titles_.size(); }
    bool empty() const { return titles_.empty(); }

private:
    std::deque<MediaRef> titles_;
    std::unordered_set<MediaId> ids_;
};

// The household as the fakes keep it, and what each was asked ("import Anna", "save imdb:tt1 @",
// ...). Every member is guarded by `lock`.
struct Household {
    mutable std::mutex lock;
    std::vector<std::string> calls;

    std::vector<ProfileSummary> profiles;
    std::vector<RestoredProfile> imported_profiles;
    std::set<std::string> import_refused; // profile names the profiles service refuses
    bool profiles_list_fails = false;

    std::map<std::string, SavedTitles> saved; // by scope text
    bool save_fails = false;

    std::vector<std::pair<std::string, ProgressEntry>> progress; // scope text, entry
    bool progress_fails = false;
    std::uint64_t merged_rows = 0;

    std::map<std::pair<std::string, std::string>, std::string> preferences; // (scope, key) -> value
    bool preferences_fail = false;

    std::vector<std::string> catalog_addons;
    std::vector<std::string> source_addons;
    std::set<std::string> addon_refused;

    bool cards_fail = false; // the TMDB and live TV cards cannot be read
    bool tmdb_connected = false;
    std::vector<std::string> tmdb_keys;
    bool tmdb_fails = false;

    std::vector<std::string> playlists; // every playlist submitted (a provider each)
    std::vector<std::string> guides;

    std::optional<bool> master; // the accounts service's flag for kHousehold; none: no service

    std::vector<std::string> log() const {
        std::lock_guard guard(lock);
        return calls;
    }
    void note(std::string call) {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
};

// Which services are provided.
struct Provided {
    bool profiles = true, profile_import = true, progress_import = true, library = true, preferences = true,
         catalog_addons = true, source_addons = true, tmdb = true, iptv = true;
};

// A runtime, a data folder, a registry holding the fakes and a bus whose DataRestored events
// are collected.
class RestoreWorld {
public:
    explicit RestoreWorld(Provided provided = {});
    ~RestoreWorld();

    std::shared_ptr<Household> household = std::make_shared<Household>();
    RuntimeHandle runtime() const { return runtime_->handle(); }
    const std::filesystem::path& folder() const { return folder_.path(); }
    std::shared_ptr<const CapabilityReader> reader() const { return reader_; }
    std::shared_ptr<EventBus> bus() const { return bus_; }
    std::size_t restored_events() const;
    // Replaces or adds a service after start.
    void provide_accounts();

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(runtime_->handle(), std::move(task), std::chrono::seconds(60));
    }

private:
    std::unique_ptr<Runtime> runtime_;
    testing_support::TempDir folder_;
    std::shared_ptr<CapabilityRegistry> registry_ = std::make_shared<CapabilityRegistry>();
    std::shared_ptr<const CapabilityReader> reader_;
    std::shared_ptr<EventBus> bus_ = std::make_shared<EventBus>();
    std::shared_ptr<std::size_t> events_ = std::make_shared<std::size_t>(0);
    std::shared_ptr<std::mutex> events_lock_ = std::make_shared<std::mutex>();
};

inline MediaRef film(std::string imdb, std::string title = "A film") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(title), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}

} // namespace nortavine::norta_account::restore_testing
