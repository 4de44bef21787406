// Test support for the home and details modules: scripted stand-ins for every service they
// ask, provided by one fake module beside the module under test in a real host.
#pragma once

#include "fake_catalog.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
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

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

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
    void add(std::string call) {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    bool asked(const std::string& call) const {
        std::lock_guard guard(lock_);
        return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
    }
    void clear() {
        std::lock_guard guard(lock_);
        calls_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
};

// Waits `delay` on the caller's executor (each fake answer may be made slow).
inline Task<void> pause(std::chrono::milliseconds delay) {
    if (delay <= 0ms) co_return;
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
}

inline std::string text(const MediaId& id) { return fmt_media_id(id); }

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
    ServiceOutcome<bool> is_saved = false;
    // Progress@1
    ServiceOutcome<std::vector<ProgressEntry>> recent = ServiceOutcome<std::vector<ProgressEntry>>::empty();
    ServiceOutcome<ProgressEntry> resume = ServiceOutcome<ProgressEntry>::empty();
    ServiceOutcome<std::vector<ProgressEntry>> episodes = ServiceOutcome<std::vector<ProgressEntry>>::empty();
    ServiceResult<void> progress_change = {};
    // Preferences@1
    std::map<std::string, std::string> preferences;
    bool preferences_fail = false;
    // FavoriteChannels@1
    ServiceOutcome<std::vector<PageItem>> favorites = ServiceOutcome<std::vector<PageItem>>::empty();
    // Ratings providers by capability name
    std::map<std::string, ServiceOutcome<std::vector<TitleRating>>> ratings;

    std::mutex lock; // guards preferences
};
using ScriptPtr = std::shared_ptr<Script>;

template <class T>
T found_or(const std::map<std::string, T>& table, const std::string& key, T otherwise) {
    auto it = table.find(key);
    return it == table.end() ? otherwise : it->second;
}

class Catalog final : public CatalogService {
public:
    explicit Catalog(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState) override {
        s_->log->add("catalogs");
        co_await pause(s_->delay);
        co_return s_->catalogs;
    }
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState, CatalogPageRequest request) override {
        s_->log->add("page " + request.key + (request.genre ? " genre" : "") + " skip " + std::to_string(request.skip));
        co_await pause(s_->delay);
        co_return found_or(s_->pages, request.key, ServiceOutcome<CatalogPage>::empty());
    }
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState, std::string) override {
        co_return ServiceOutcome<std::vector<MediaRef>>::empty();
    }
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState, MediaId id, MediaKind) override {
        s_->log->add("meta " + text(id));
        co_await pause(s_->delay);
        co_return found_or(s_->metas, text(id), ServiceOutcome<TitleDetail>::empty());
    }

private:
    ScriptPtr s_;
};

class Enrichment final : public MetadataEnrichmentService {
public:
    explicit Enrichment(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<MediaId>> imdb_id_of(IdentityState, MediaId id, MediaKind) override {
        s_->log->add("imdb " + text(id));
        co_await pause(s_->delay);
        co_return found_or(s_->imdb_ids, text(id), ServiceOutcome<MediaId>::empty());
    }
    Task<ServiceOutcome<TitleExtras>> title_extras(IdentityState, MediaId id, MediaKind) override {
        s_->log->add("extras " + text(id));
        co_await pause(s_->delay);
        co_return found_or(s_->extras, text(id), ServiceOutcome<TitleExtras>::empty());
    }

private:
    ScriptPtr s_;
};

class Profiles final : public ProfilesService {
public:
    explicit Profiles(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId) override {
        co_return ServiceOutcome<std::vector<ProfileSummary>>::empty();
    }
    Task<ServiceResult<ProfileSummary>> create_profile(AccountId, std::string, bool) override {
        co_return std::unexpected(make_request_error("no"));
    }
    Task<ServiceResult<bool>> profile_is_kids(IdentityState) override {
        s_->log->add("kids");
        co_await pause(s_->delay);
        co_return s_->kids;
    }
    Task<ServiceResult<void>> enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) override {
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<void>> set_profile_pin(AccountId, ProfileId, std::optional<std::string>) override {
        co_return ServiceResult<void>{};
    }

private:
    ScriptPtr s_;
};

class Library final : public LibraryService {
public:
    explicit Library(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState) override {
        s_->log->add("saved");
        co_await pause(s_->delay);
        co_return s_->saved;
    }
    Task<ServiceOutcome<bool>> is_saved(IdentityState, MediaId id) override {
        s_->log->add("is-saved " + text(id));
        co_await pause(s_->delay);
        co_return s_->is_saved;
    }
    Task<ServiceResult<void>> save(IdentityState, MediaRef) override { co_return ServiceResult<void>{}; }
    Task<ServiceResult<void>> remove(IdentityState, MediaId) override { co_return ServiceResult<void>{}; }

private:
    ScriptPtr s_;
};

class Progress final : public ProgressService {
public:
    explicit Progress(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<ProgressEntry>> resume_entry(IdentityState, MediaId id, std::optional<EpisodeRef> e) override {
        s_->log->add("resume " + text(id) + (e ? " episode" : ""));
        co_await pause(s_->delay);
        co_return s_->resume;
    }
    Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(IdentityState) override {
        s_->log->add("recent");
        co_await pause(s_->delay);
        co_return s_->recent;
    }
    Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(IdentityState, MediaId id) override {
        s_->log->add("episodes " + text(id));
        co_await pause(s_->delay);
        co_return s_->episodes;
    }
    Task<ServiceResult<void>> mark_watched(IdentityState, MediaRef title, std::optional<EpisodeRef> e) override {
        s_->log->add("watched " + text(title.id) + " " + title.title +
                     (e ? " S" + std::to_string(e->season) + "E" + std::to_string(e->episode) : ""));
        co_return s_->progress_change;
    }
    Task<ServiceResult<void>> remove_unfinished(IdentityState, MediaId id) override {
        s_->log->add("dismiss " + text(id));
        co_return s_->progress_change;
    }
    Task<ServiceOutcome<bool>> is_movie_finished(IdentityState, MediaId) override { co_return false; }
    Task<ServiceResult<void>> forget_movie(IdentityState, MediaId) override { co_return ServiceResult<void>{}; }

private:
    ScriptPtr s_;
};

class Preferences final : public PreferencesService {
public:
    explicit Preferences(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState, std::string key) override {
        s_->log->add("get " + key);
        co_await pause(s_->delay);
        std::lock_guard guard(s_->lock);
        if (s_->preferences_fail) co_return make_request_error("preferences are broken");
        auto it = s_->preferences.find(key);
        co_return it == s_->preferences.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
    }
    Task<ServiceResult<void>> set_preference(IdentityState, std::string key, std::string value) override {
        s_->log->add("set " + key + "=" + value);
        std::lock_guard guard(s_->lock);
        if (s_->preferences_fail) co_return std::unexpected(make_request_error("preferences are broken"));
        s_->preferences[key] = value;
        co_return ServiceResult<void>{};
    }

private:
    ScriptPtr s_;
};

class Favorites final : public FavoriteChannelsService {
public:
    explicit Favorites(ScriptPtr s) : s_(std::move(s)) {}
    Task<ServiceOutcome<std::vector<PageItem>>> favorite_channels(IdentityState) override {
        s_->log->add("favorites");
        co_return s_->favorites;
    }

private:
    ScriptPtr s_;
};

class Ratings final : public RatingsService {
public:
    Ratings(ScriptPtr s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}
    Task<ServiceOutcome<std::vector<TitleRating>>> title_ratings(IdentityState, MediaId id, MediaKind) override {
        s_->log->add("rate " + name_ + " " + text(id));
        co_await pause(s_->delay);
        co_return found_or(s_->ratings, name_, ServiceOutcome<std::vector<TitleRating>>::empty());
    }

private:
    ScriptPtr s_;
    std::string name_;
};

// Which of the fakes are provided.
struct Present {
    bool catalog = true, enrichment = true, profiles = true, library = true, progress = true, preferences = true,
         favorites = true;
    std::vector<std::string> ratings{"RatingsImdb", "RatingsMdblist"};
};

inline const std::vector<std::string_view>& fake_keys() {
    static const std::vector<std::string_view> keys{
        "Catalog@1", "MetadataEnrichment@1", "Profiles@1", "Library@1", "Progress@1", "Preferences@1",
        "FavoriteChannels@1", "Ratings@1", "RatingsImdb@1", "RatingsMdblist@1", "RatingsAaa@1", "RatingsImdb@2"};
    return keys;
}

class FakeServicesModule final : public Module {
public:
    FakeServicesModule(ScriptPtr s, Present present) : s_(std::move(s)), present_(std::move(present)) {}
    std::expected<void, std::string> register_module(ModuleContext& c) override {
        std::expected<void, std::string> ok;
        auto keep = [&](std::expected<void, std::string> r) {
            if (ok && !r) ok = std::move(r);
        };
        if (present_.catalog) keep(c.provide(capability_catalog(), std::make_shared<Catalog>(s_)));
        if (present_.enrichment) keep(c.provide(capability_metadata_enrichment(), std::make_shared<Enrichment>(s_)));
        if (present_.profiles) keep(c.provide(capability_profiles(), std::make_shared<Profiles>(s_)));
        if (present_.library) keep(c.provide(capability_library(), std::make_shared<Library>(s_)));
        if (present_.progress) keep(c.provide(capability_progress(), std::make_shared<Progress>(s_)));
        if (present_.preferences) keep(c.provide(capability_preferences(), std::make_shared<Preferences>(s_)));
        if (present_.favorites) keep(c.provide(capability_favorite_channels(), std::make_shared<Favorites>(s_)));
        for (const auto& name : present_.ratings) {
            auto key = parse_capability_key(name.find('@') == std::string::npos ? name + "@1" : name);
            if (!key) return std::unexpected("bad key " + name);
            auto typed = typed_capability<RatingsService>(*key);
            keep(c.provide(typed, std::make_shared<Ratings>(s_, key->name + (key->major > 1 ? "@2" : ""))));
        }
        return ok;
    }

private:
    ScriptPtr s_;
    Present present_;
};

// The module under test (by its composition id) beside the fakes, in a real host.
class Harness {
public:
    Harness(std::string module_id, std::unique_ptr<Module> module, ScriptPtr script, Present present = {}) {
        table_.push_back(CompositionEntry{"fakes", "Fakes", "0.1.0", fake_keys(), {}, {}, {}});
        for (const auto& entry : composition())
            if (entry.id == module_id) table_.push_back(entry);
        LinkedModules modules;
        modules.emplace_back("fakes", std::make_unique<FakeServicesModule>(std::move(script), std::move(present)));
        modules.emplace_back(std::move(module_id), std::move(module));
        auto started = ModuleHost::start(table_, std::move(modules), folder_.path());
        if (!started) throw std::runtime_error(started.error());
        host_ = std::move(*started);
        for (const auto& [id, status] : host_->statuses())
            if (!status.started) throw std::runtime_error(id + " did not start: " + status.reason);
    }
    ModuleHost& host() { return *host_; }
    template <class I>
    std::shared_ptr<I> service(const Capability<I>& key) {
        auto found = require_service(*host_->capabilities(), key);
        if (!found) throw std::runtime_error("missing " + fmt_capability_key(key));
        return *found;
    }
    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }

private:
    testing_support::TempFolder folder_;
    std::vector<CompositionEntry> table_;
    std::unique_ptr<ModuleHost> host_;
};

inline const AccountId kAnna{0xA, 1};
inline const IdentityState kAccount = IdentityState::account(kAnna);

inline MediaRef movie(std::string imdb, std::string name = "A film") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}
inline MediaRef series(std::string imdb, std::string name = "A series") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Series};
}
inline TitleDetail meta_of(const MediaRef& title, std::vector<std::string> genres = {}) {
    TitleDetail meta;
    meta.id = title.id;
    meta.title = title.title;
    meta.kind = title.kind;
    meta.genres = std::move(genres);
    return meta;
}

} // namespace nortavine::home_testing
