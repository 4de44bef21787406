// The scripted services of home_fakes.hpp, compiled once for the tests that use them.
#include "home_fakes.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace nortavine::home_testing {

namespace {

// Waits `delay` on the caller's executor (each fake answer may be made slow).
Task<void> pause(std::chrono::milliseconds delay) {
    // With the default delay of zero no timer is made, so the fakes answer without waiting.
    if (delay <= 0ms) co_return;
    // The timer lives in the coroutine frame and so lasts until the wait is over. Waiting this way
    // suspends the coroutine instead of blocking a thread, which lets slow answers overlap when
    // they are asked for together.
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
}


// The capabilities that the "fakes" entry declares. The list is fixed, so it also names fakes that
// a given Present leaves out. The views point at string literals and stay valid for the whole run.
const std::vector<std::string_view>& fake_keys() {
    static const std::vector<std::string_view> keys{
        "Catalog@1", "MetadataEnrichment@1", "Profiles@1", "Library@1", "Progress@1", "Preferences@1",
        "FavoriteChannels@1", "Downloads@1", "Ratings@1", "RatingsImdb@1", "RatingsMdblist@1", "RatingsAaa@1", "RatingsImdb@2"};
    return keys;
}

// Provides the fakes chosen by Present. They all share one script, so a change made by the test is
// seen by each of them on its next call.
class FakeServicesModule final : public Module {
public:
    FakeServicesModule(ScriptPtr s, Present present) : s_(std::move(s)), present_(std::move(present)) {}
    std::expected<void, std::string> register_module(ModuleContext& c) override {
        std::expected<void, std::string> ok;
        // Keeps the first failure and ignores later ones, while the remaining fakes are still
        // offered.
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
        if (present_.downloads) keep(c.provide(capability_downloads(), std::make_shared<Downloads>(s_)));
        for (const auto& name : present_.ratings) {
            // A bare name means version 1: "RatingsImdb" becomes "RatingsImdb@1", while
            // "RatingsImdb@2" is parsed as it stands.
            auto key = parse_capability_key(name.find('@') == std::string::npos ? name + "@1" : name);
            // An unreadable name ends registration at once, because there is no key to provide
            // anything under.
            if (!key) return std::unexpected("bad key " + name);
            auto typed = typed_capability<RatingsService>(*key);
            // The fake gets the name it uses in the script and the log: plain "RatingsImdb" for
            // version 1, "RatingsImdb@2" for version 2. A test must fill the ratings table under
            // that same spelling.
            keep(c.provide(typed, std::make_shared<Ratings>(s_, key->name + (key->major > 1 ? "@2" : ""))));
        }
        return ok;
    }

private:
    ScriptPtr s_;
    Present present_;
};

} // namespace

// Builds a table of two entries, the fakes and the module under test, and starts a host with just
// these two modules. The entry of the module under test is copied from the program's own
// composition, so it runs with its real declarations.
Harness::Harness(std::string module_id, std::unique_ptr<Module> module, ScriptPtr script, Present present) {
    table_.push_back(CompositionEntry{"fakes", "Fakes", "0.1.0", fake_keys(), {}, {}, {}});
    for (const auto& entry : composition())
        if (entry.id == module_id) table_.push_back(entry);
    LinkedModules modules;
    modules.emplace_back("fakes", std::make_unique<FakeServicesModule>(std::move(script), std::move(present)));
    // The id may be moved from only now, because the loop above compares against it.
    modules.emplace_back(std::move(module_id), std::move(module));
    auto started = ModuleHost::start(table_, std::move(modules), folder_.path());
    if (!started) throw std::runtime_error(started.error());
    host_ = std::move(*started);
    // A host can start although one of its modules did not. Throwing here shows the reason at once
    // instead of leaving the test to fail later on a missing service.
    for (const auto& [id, status] : host_->statuses())
        if (!status.started) throw std::runtime_error(id + " did not start: " + status.reason);
}

Task<ServiceResult<std::vector<CatalogInfo>>> Catalog::list_catalogs(IdentityState) {
    // Calls are logged before the pause, here and in the other delayed fakes, so the log shows
    // when a question arrived and not when its answer was ready.
    s_->log->add("catalogs");
    co_await pause(s_->delay);
    co_return s_->catalogs;
}

Task<ServiceOutcome<CatalogPage>> Catalog::catalog_page(IdentityState, CatalogPageRequest request) {
    // The genre's value is not logged, only that there was one: "page A skip 0" against "page A
    // genre skip 0".
    s_->log->add("page " + request.key + (request.genre ? " genre" : "") + " skip " + std::to_string(request.skip));
    co_await pause(s_->delay);
    // The answer is picked by catalogue key alone. Genre and skip do not change it, so each
    // request for the same key gets the same page.
    co_return found_or(s_->pages, request.key, ServiceOutcome<CatalogPage>::empty());
}

Task<ServiceOutcome<std::vector<MediaRef>>> Catalog::search_catalogs(IdentityState, std::string) {
    co_return ServiceOutcome<std::vector<MediaRef>>::empty();
}

Task<ServiceOutcome<TitleDetail>> Catalog::fetch_addon_meta(IdentityState, MediaId id, MediaKind) {
    // The id's text form, such as "imdb:tt0111161", serves both as the log text and as the key
    // into the scripted table.
    s_->log->add("meta " + text(id));
    co_await pause(s_->delay);
    co_return found_or(s_->metas, text(id), ServiceOutcome<TitleDetail>::empty());
}

Task<ServiceOutcome<MediaId>> Enrichment::imdb_id_of(IdentityState, MediaId id, MediaKind) {
    s_->log->add("imdb " + text(id));
    co_await pause(s_->delay);
    // An id with no entry gives an empty outcome, not an error: the service answered but knows no
    // translation.
    co_return found_or(s_->imdb_ids, text(id), ServiceOutcome<MediaId>::empty());
}

Task<ServiceOutcome<TitleExtras>> Enrichment::title_extras(IdentityState, MediaId id, MediaKind) {
    s_->log->add("extras " + text(id));
    co_await pause(s_->delay);
    co_return found_or(s_->extras, text(id), ServiceOutcome<TitleExtras>::empty());
}

// Calls with no field in the script give a fixed answer and leave no trace in the log, so a test
// cannot check for them.
Task<ServiceOutcome<std::vector<ProfileSummary>>> Profiles::list_profiles(AccountId) {
    co_return ServiceOutcome<std::vector<ProfileSummary>>::empty();
}

Task<ServiceResult<ProfileSummary>> Profiles::create_profile(AccountId, std::string, bool) {
    co_return std::unexpected(make_request_error("no"));
}

Task<ServiceResult<bool>> Profiles::profile_is_kids(IdentityState) {
    s_->log->add("kids");
    co_await pause(s_->delay);
    co_return s_->kids;
}

Task<ServiceResult<void>> Profiles::enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) {
    co_return ServiceResult<void>{};
}

Task<ServiceResult<void>> Profiles::set_profile_pin(AccountId, ProfileId, std::optional<std::string>) {
    co_return ServiceResult<void>{};
}

Task<ServiceOutcome<std::vector<MediaRef>>> Library::list_saved(IdentityState) {
    s_->log->add("saved");
    co_await pause(s_->delay);
    co_return s_->saved;
}

Task<ServiceOutcome<bool>> Library::is_saved(IdentityState, MediaId id) {
    s_->log->add("is-saved " + text(id));
    co_await pause(s_->delay);
    co_return s_->is_saved;
}

Task<ServiceResult<void>> Library::save(IdentityState, MediaRef) { co_return ServiceResult<void>{}; }

Task<ServiceResult<void>> Library::remove(IdentityState, MediaId) { co_return ServiceResult<void>{}; }

Task<ServiceOutcome<ProgressEntry>> Progress::resume_entry(IdentityState, MediaId id, std::optional<EpisodeRef> e) {
    s_->log->add("resume " + text(id) + (e ? " episode" : ""));
    co_await pause(s_->delay);
    // One scripted answer serves all titles and episodes. The log line is the only place where the
    // question makes a difference.
    co_return s_->resume;
}

Task<ServiceOutcome<std::vector<ProgressEntry>>> Progress::recent_entries(IdentityState) {
    s_->log->add("recent");
    co_await pause(s_->delay);
    co_return s_->recent;
}

Task<ServiceOutcome<std::vector<ProgressEntry>>> Progress::episode_entries(IdentityState, MediaId id) {
    s_->log->add("episodes " + text(id));
    co_await pause(s_->delay);
    // The id is logged but does not select the answer.
    co_return s_->episodes;
}

Task<ServiceResult<void>> Progress::mark_watched(IdentityState, MediaRef title, std::optional<EpisodeRef> e) {
    // For a series this gives, for example, "watched imdb:tt0944947 Thrones S2E7"; with no episode
    // the line ends after the title.
    s_->log->add("watched " + text(title.id) + " " + title.title +
                 (e ? " S" + std::to_string(e->season) + "E" + std::to_string(e->episode) : ""));
    co_return s_->progress_change;
}

Task<ServiceResult<void>> Progress::remove_unfinished(IdentityState, MediaId id) {
    s_->log->add("dismiss " + text(id));
    // Shares its scripted result with mark_watched, so one assignment makes both changes fail.
    co_return s_->progress_change;
}

Task<ServiceOutcome<bool>> Progress::is_movie_finished(IdentityState, MediaId) { co_return false; }

Task<ServiceResult<void>> Progress::forget_movie(IdentityState, MediaId) { co_return ServiceResult<void>{}; }

Task<ServiceOutcome<std::optional<std::string>>> Preferences::get_preference(IdentityState, std::string key) {
    s_->log->add("get " + key);
    co_await pause(s_->delay);
    // Locked only after the pause: a std::mutex must not be held across a co_await, since the
    // coroutine could resume on another thread and another caller could block on it.
    std::lock_guard guard(s_->lock);
    if (s_->preferences_fail) co_return make_request_error("preferences are broken");
    auto it = s_->preferences.find(key);
    // A missing key gives an empty optional, while a key stored as "" gives an empty string. The
    // module treats these differently, for example for the wide rows.
    co_return it == s_->preferences.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
}

Task<ServiceResult<void>> Preferences::set_preference(IdentityState, std::string key, std::string value) {
    // Logged before the failure check, so a refused write shows up in the log although the map
    // stays unchanged.
    s_->log->add("set " + key + "=" + value);
    std::lock_guard guard(s_->lock);
    if (s_->preferences_fail) co_return std::unexpected(make_request_error("preferences are broken"));
    s_->preferences[key] = value;
    co_return ServiceResult<void>{};
}

Task<ServiceOutcome<std::vector<PageItem>>> Favorites::favorite_channels(IdentityState) {
    s_->log->add("favorites");
    // Answers without the scripted delay, unlike most of the reading fakes.
    co_return s_->favorites;
}

Task<ServiceOutcome<std::vector<TitleRating>>> Ratings::title_ratings(IdentityState, MediaId id, MediaKind) {
    // The provider's name is part of the line, as in "rate RatingsImdb imdb:tt0133093", so tests
    // can tell which provider was asked and with which id.
    s_->log->add("rate " + name_ + " " + text(id));
    co_await pause(s_->delay);
    co_return found_or(s_->ratings, name_, ServiceOutcome<std::vector<TitleRating>>::empty());
}

Task<ServiceResult<std::string>> Downloads::start_download(IdentityState, MediaRef, std::optional<EpisodeRef>,
                                                          std::string) {
    // Fails openly, so that code which starts a download by surprise does not look successful.
    co_return std::unexpected(make_request_error("not scripted"));
}

Task<ServiceOutcome<std::vector<FinishedDownload>>> Downloads::finished_downloads(IdentityState, MediaId id) {
    s_->log->add("finished " + text(id));
    co_await pause(s_->delay);
    // Looked up by title id, so different titles can have different finished downloads.
    co_return found_or(s_->finished, text(id), ServiceOutcome<std::vector<FinishedDownload>>::empty());
}

} // namespace nortavine::home_testing
