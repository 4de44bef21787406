// Test support for the home and details modules: scripted stand-ins for every service they
// ask, provided by one fake module beside the module under test in a real host.
#pragma once

#include "fake_catalog.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/favorite_channels.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::home_testing {

using namespace std::chrono_literals;

// What every fake was asked, in the order the calls arrived ("meta imdb:tt1", ...).
class CallLog {
public:
    // Takes the call by value and moves it in, under the lock, because fakes may log while other
    // calls are still running.
    void add(std::string call) {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
    }
    // Returns a copy, which stays unchanged after the lock is released even if more calls arrive.
    std::vector<std::string> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    // Compares whole lines: "page A" is not found when the log holds "page A skip 0".
    bool asked(const std::string& call) const {
        std::lock_guard guard(lock_);
        return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
    }
    // Lets a test forget its earlier calls and check only those that follow.
    void clear() {
        std::lock_guard guard(lock_);
        calls_.clear();
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

// Gives the text that keys the scripted tables and appears in the log, such as "imdb:tt1" or
// "tmdb:movie:603".
inline std::string text(const MediaId& id) { return fmt_media_id(id); }

// The answers of all the fakes, shared between the test and the services. The defaults describe a
// working but empty installation: nothing saved, watched or rated, and no failures. Only the
// preferences are guarded by the lock, so the other fields should be changed while no call is
// running.
struct Script {
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::chrono::milliseconds delay{0}; // every fake answer waits this long

    // Catalog@1
    ServiceResult<std::vector<CatalogInfo>> catalogs = std::vector<CatalogInfo>{};
    std::map<std::string, ServiceOutcome<CatalogPage>> pages;          // by catalogue key; else empty
    std::map<std::string, ServiceOutcome<TitleDetail>> metas;          // by media id text; else empty
    // MetadataEnrichment@1
    std::map<std::string, ServiceOutcome<MediaId>> imdb_ids;           // else empty
    std::map<std::string, ServiceOutcome<TitleExtras>> extras;         // else empty
    // Profiles@1
    ServiceResult<bool> kids = false;
    // Library@1
    ServiceOutcome<std::vector<MediaRef>> saved = ServiceOutcome<std::vector<MediaRef>>::empty();
    // One answer for all titles, whichever id is asked about.
    ServiceOutcome<bool> is_saved = false;
    // Progress@1
    ServiceOutcome<std::vector<ProgressEntry>> recent = ServiceOutcome<std::vector<ProgressEntry>>::empty();
    // A single entry for all titles and episodes, unlike the tables above that are keyed by id.
    ServiceOutcome<ProgressEntry> resume = ServiceOutcome<ProgressEntry>::empty();
    ServiceOutcome<std::vector<ProgressEntry>> episodes = ServiceOutcome<std::vector<ProgressEntry>>::empty();
    // The result of marking a title watched and of removing an unfinished one. A value-initialized
    // result means success.
    ServiceResult<void> progress_change = {};
    // Preferences@1
    std::map<std::string, std::string> preferences;
    // Makes both reads and writes fail while the stored values stay as they are. The fakes read it
    // under the lock.
    bool preferences_fail = false;
    // FavoriteChannels@1
    ServiceOutcome<std::vector<PageItem>> favorites = ServiceOutcome<std::vector<PageItem>>::empty();
    // Ratings providers by capability name
    std::map<std::string, ServiceOutcome<std::vector<TitleRating>>> ratings;
    // Downloads@1: the finished downloads by media id text; else empty
    std::map<std::string, ServiceOutcome<std::vector<FinishedDownload>>> finished;

    std::mutex lock; // guards preferences
};
using ScriptPtr = std::shared_ptr<Script>;

// Returns a copy of the entry or the given fallback. Using find on a const map means that looking
// up an unknown key never adds it, and the copy keeps an answer independent of later changes to
// the script.
template <class T>
T found_or(const std::map<std::string, T>& table, const std::string& key, T otherwise) {
    auto it = table.find(key);
    return it == table.end() ? otherwise : it->second;
}

// Pages are looked up by catalogue key and metadata by title id, while the list of catalogues is
// one answer for everyone. Searching always finds nothing.
class Catalog final : public CatalogService {
public:
    explicit Catalog(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState) override;
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState, CatalogPageRequest request) override;
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState, std::string) override;
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState, MediaId id, MediaKind) override;

private:
    ScriptPtr s_;
};

// Holds two separate tables, so a title can have extras without an IMDb translation, or the
// reverse.
class Enrichment final : public MetadataEnrichmentService {
public:
    explicit Enrichment(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<MediaId>> imdb_id_of(IdentityState, MediaId id, MediaKind) override;
    Task<ServiceOutcome<TitleExtras>> title_extras(IdentityState, MediaId id, MediaKind) override;

private:
    ScriptPtr s_;
};

// Only the kids check follows the script; the other methods give fixed answers.
class Profiles final : public ProfilesService {
public:
    explicit Profiles(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId) override;
    Task<ServiceResult<ProfileSummary>> create_profile(AccountId, std::string, bool) override;
    Task<ServiceResult<bool>> profile_is_kids(IdentityState) override;
    Task<ServiceResult<void>> enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) override;
    Task<ServiceResult<void>> set_profile_pin(AccountId, ProfileId, std::optional<std::string>) override;

private:
    ScriptPtr s_;
};

// The saved list and the is-saved answer are separate script fields. Saving or removing a title
// changes neither, so a test must set both when they have to agree.
class Library final : public LibraryService {
public:
    explicit Library(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState) override;
    Task<ServiceOutcome<bool>> is_saved(IdentityState, MediaId id) override;
    Task<ServiceResult<void>> save(IdentityState, MediaRef) override;
    Task<ServiceResult<void>> remove(IdentityState, MediaId) override;

private:
    ScriptPtr s_;
};

// Changes are logged but never applied to the entries: after a title is marked watched, the recent
// list still answers as scripted.
class Progress final : public ProgressService {
public:
    explicit Progress(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<ProgressEntry>> resume_entry(IdentityState, MediaId id, std::optional<EpisodeRef> e) override;
    Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(IdentityState) override;
    Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(IdentityState, MediaId id) override;
    Task<ServiceResult<void>> mark_watched(IdentityState, MediaRef title, std::optional<EpisodeRef> e) override;
    Task<ServiceResult<void>> remove_unfinished(IdentityState, MediaId id) override;
    Task<ServiceOutcome<bool>> is_movie_finished(IdentityState, MediaId) override;
    Task<ServiceResult<void>> forget_movie(IdentityState, MediaId) override;

private:
    ScriptPtr s_;
};

// The one fake that really stores what it is told. A value written by one call is read back by the
// next, even through a new host, because the map lives in the script.
class Preferences final : public PreferencesService {
public:
    explicit Preferences(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState, std::string key) override;
    Task<ServiceResult<void>> set_preference(IdentityState, std::string key, std::string value) override;

private:
    ScriptPtr s_;
};

class Favorites final : public FavoriteChannelsService {
public:
    explicit Favorites(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::vector<PageItem>>> favorite_channels(IdentityState) override;

private:
    ScriptPtr s_;
};

// Only the question about finished downloads is scripted. Starting a download always fails.
class Downloads final : public DownloadsService {
public:
    explicit Downloads(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceResult<std::string>> start_download(IdentityState, MediaRef, std::optional<EpisodeRef>,
                                                    std::string) override;
    Task<ServiceOutcome<std::vector<FinishedDownload>>> finished_downloads(IdentityState, MediaId id) override;

private:
    ScriptPtr s_;
};

// One class plays all the rating providers. Each instance is told its name, which selects its
// answer in the script and marks its lines in the log.
class Ratings final : public RatingsService {
public:
    Ratings(ScriptPtr s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}
    Task<ServiceOutcome<std::vector<TitleRating>>> title_ratings(IdentityState, MediaId id, MediaKind) override;

private:
    ScriptPtr s_;
    std::string name_;
};

// Which of the fakes are provided.
struct Present {
    // The order of these members matters: tests also fill the struct by position, as in
    // Present{true, false, true, true, true, true, true, {"RatingsImdb"}}, where the second value
    // turns enrichment off. A new flag in between would shift the values after it.
    bool catalog = true, enrichment = true, profiles = true, library = true, progress = true, preferences = true,
         favorites = true;
    // Capability names, with an optional version such as "RatingsImdb@2". An empty list means that
    // no rating provider is installed.
    std::vector<std::string> ratings{"RatingsImdb", "RatingsMdblist"};
    // Stands after the ratings, so a positional list that ends with them leaves downloads
    // provided.
    bool downloads = true;
};

// The module under test (by its composition id) beside the fakes, in a real host.
class Harness {
public:
    // Returns only when both modules have started, and throws otherwise, so the accessors below
    // can rely on a running host.
    Harness(std::string module_id, std::unique_ptr<Module> module, ScriptPtr script, Present present = {});
    ModuleHost& host() { return *host_; }
    // Looks the service up by its typed key and throws with the key's name if nobody provides it.
    // Tests can therefore use the result without a null check.
    template <class I>
    std::shared_ptr<I> service(const Capability<I>& key) {
        auto found = require_service(*host_->capabilities(), key);
        if (!found) throw std::runtime_error("missing " + fmt_capability_key(key));
        return *found;
    }
    // Waits on the test's thread until the task has finished on the host's runtime, then hands its
    // result back, so tests need no coroutines of their own.
    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }

private:
    // Members are destroyed in reverse order, so the host goes first, while the table and the
    // folder it was started with still exist. Keep the host last.
    testing_support::TempFolder folder_;
    std::vector<CompositionEntry> table_;
    std::unique_ptr<ModuleHost> host_;
};

inline const AccountId kAnna{0xA, 1};
// Made from the constant above, so the two must keep this order.
inline const IdentityState kAccount = IdentityState::account(kAnna);

// Takes the bare id, such as "tt1"; the script and the log then know the title as "imdb:tt1". The
// shared default name is enough where only the id matters.
inline MediaRef movie(std::string imdb, std::string name = "A film") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}
// Differs from a movie only in its kind and default name. Episodes are not part of the reference
// and are given separately, for example in a progress entry.
inline MediaRef series(std::string imdb, std::string name = "A series") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Series};
}
// Channels share the title "Ch" and the kind Other, so only the id tells two of them apart.
inline MediaRef channel(std::string id) {
    return MediaRef{MediaId{MediaIdKind::Channel, std::move(id)}, "Ch", {}, {}, MediaKind::Other};
}

// Copies the id, name and kind from the title so that the metadata agrees with it. Rating,
// description and background are left for the test to add, so a missing one counts as unknown.
inline TitleDetail meta_of(const MediaRef& title, std::vector<std::string> genres = {}) {
    TitleDetail meta;
    meta.id = title.id;
    meta.title = title.title;
    meta.kind = title.kind;
    meta.genres = std::move(genres);
    return meta;
}

} // namespace nortavine::home_testing
