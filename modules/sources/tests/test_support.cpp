/*
 * Starts a real module host around the sources module and feeds it from in-memory fakes. The
 * Harness constructor builds the composition table, links a small function module for each fake
 * the options ask for, adds the sources module and starts the host on a temporary folder. Test and
 * host share the fakes through shared pointers, so a test can flip a flag or read a counter
 * between calls. Atomics and mutexes guard most of that state, because tasks run on the host's
 * runtime while the test thread waits in run().
 */
#include "test_support.hpp"

#include "adapters/source_store.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/storage/storage.hpp"

#include "function_module.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace nortavine::testing_support {

using namespace std::chrono_literals;

// The name goes in unescaped, in three places, so it must need no JSON escaping. The other
// arguments are pasted in as JSON text and need their own brackets: the name "a" gives the id
// "org.test.a".
std::string manifest_json(std::string_view name, std::string_view resources, std::string_view types,
                          std::string_view id_prefixes) {
    return R"({"id":"org.test.)" + std::string(name) + R"(","version":"1.0.0","name":")" + std::string(name) +
           R"(","description":"About )" + std::string(name) + R"(","resources":)" + std::string(resources) +
           R"(,"types":)" + std::string(types) + R"(,"catalogs":[],"idPrefixes":)" + std::string(id_prefixes) + "}";
}

namespace {

std::string json_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string stream_json(std::string_view name, std::string_view title, std::string_view url) {
    return R"({"name":)" + json_text(name) + R"(,"title":)" + json_text(title) + R"(,"url":)" + json_text(url) + "}";
}

// ---------------------------------------------------------------- fakes

Task<ServiceOutcome<std::optional<std::string>>> FakePreferences::get_preference(IdentityState, std::string key) {
    // Counted before the failure check, so failed reads show up in the count too.
    ++reads;
    if (failing) co_return ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // A key that was not set is a successful answer with no value, unlike the error given while
    // `failing` is set.
    if (found == values_.end()) co_return std::optional<std::string>();
    co_return std::optional<std::string>(found->second);
}

// The identity is ignored, so all accounts and profiles share one table. Writes succeed even while
// `failing` is set.
Task<ServiceResult<void>> FakePreferences::set_preference(IdentityState, std::string key, std::string value) {
    set(std::move(key), std::move(value));
    co_return ServiceResult<void>{};
}

void FakePreferences::set(std::string key, std::string value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::move(key), std::move(value));
}

Task<AnimeInfo> FakeAnimeIndex::lookup(MediaId) {
    ++lookups;
    co_return AnimeInfo{anime.load(), false};
}

Task<ServiceOutcome<std::vector<SourceEntry>>> FakeProvider::sources(IdentityState, MediaRef title,
                                                                     std::optional<EpisodeRef> episode) {
    {
        // The lock ends with this block, before the timer wait: a suspended coroutine may resume
        // on another thread, and a mutex must be released by the thread that took it. Recording
        // first also lets a test see the request while the answer is still delayed.
        std::lock_guard lock(mutex_);
        last_ = std::pair{std::move(title), std::move(episode)};
    }
    if (delay.count() > 0) {
        asio::steady_timer timer(co_await asio::this_coro::executor, delay);
        co_await timer.async_wait(asio::use_awaitable);
    }
    // Copies the member, so repeated calls give the same answer.
    co_return answer_;
}

std::optional<std::pair<MediaRef, std::optional<EpisodeRef>>> FakeProvider::last_request() const {
    std::lock_guard lock(mutex_);
    return last_;
}

// ---------------------------------------------------------------- Harness

Harness::Harness(HarnessOptions options) {
    std::vector<std::string_view> provider_keys;
    // Two loops on purpose: the views may only be taken once provider_keys_ has stopped growing,
    // since a reallocation would move the strings and leave earlier views dangling.
    for (const auto& [key, provider] : options.providers) provider_keys_.push_back(key);
    for (const auto& key : provider_keys_) provider_keys.push_back(key);
    // The rows stay the same whatever the options say; leaving out a fake only leaves its module
    // out of the linked list below.
    table_ = {
        {"settings", "Settings", "0.1.0", {"Preferences@1"}, {}, {}, {}},
        {"anime", "Anime", "0.1.0", {"AnimeIndex@1"}, {}, {}, {}},
        {"providers", "Providers", "0.1.0", provider_keys, {}, {}, {}},
        {"sources", "Sources", "0.1.0", {"Sources@1", "Subtitles@1", "SourceAddons@1"},
         {"Preferences@1", "AnimeIndex@1"}, {}, {}},
    };
    LinkedModules modules;
    if (options.with_preferences) {
        modules.emplace_back("settings", std::make_unique<FunctionModule>([p = preferences](ModuleContext& context) {
            return context.provide(capability_preferences(), std::shared_ptr<PreferencesService>(p));
        }));
    }
    if (options.with_anime_index) {
        modules.emplace_back("anime", std::make_unique<FunctionModule>([a = anime](ModuleContext& context) {
            return context.provide(capability_anime_index(), std::shared_ptr<AnimeIndexService>(a));
        }));
    }
    // The provider list is captured by copy because `options` ends with the constructor. The first
    // capability that cannot be provided fails this module's start.
    modules.emplace_back("providers", std::make_unique<FunctionModule>([providers = options.providers](
                                                                           ModuleContext& context)
                                                                           -> std::expected<void, std::string> {
        for (const auto& [key, provider] : providers) {
            auto typed = typed_capability<SourceProviderService>(*parse_capability_key(key));
            if (auto provided = context.provide(typed, provider); !provided) return provided;
        }
        return {};
    }));
    modules.emplace_back("sources", new_sources_module());
    auto host = ModuleHost::start(table_, std::move(modules), data_.path(), RuntimeOptions{4, 8});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_ = std::move(*host);
    // A host that does not start throws above, but a sources module that fails inside a running
    // host is only noted here, so tests can check the reason.
    if (auto status = host_->module_start_status("sources"); status && !status->started) start_failure = status->reason;
}

Harness::~Harness() { host_.reset(); }

// The lookup result is dereferenced unchecked, as in the two getters below, so call it only when
// the sources module has started.
std::shared_ptr<SourcesService> Harness::sources() const {
    return *require_service(*host_->capabilities(), capability_sources());
}
std::shared_ptr<SubtitlesService> Harness::subtitles() const {
    return *require_service(*host_->capabilities(), capability_subtitles());
}
std::shared_ptr<SourceAddonsService> Harness::addons() const {
    return *require_service(*host_->capabilities(), capability_source_addons());
}

void Harness::install(const std::string& url, IdentityState identity) {
    auto added = run(addons()->add_source_addon(identity, url));
    if (!added) throw std::runtime_error("could not install the test add-on: " + added.error().message);
}

// Bypasses the service, so the add-on at `url` need not answer.
void Harness::store_addon(const std::string& url, IdentityState identity) {
    sources::StoredAddon row{url, "Stored", "", unix_now_seconds()};
    auto saved = run(sources::save_source_addon(host_runtime(), database(identity), std::move(row)));
    if (!saved) throw std::runtime_error("could not store the test add-on: " + saved.error().message);
}

std::filesystem::path Harness::database(const IdentityState& identity) const {
    return account_database_path(StorageLocation{data_.path(), "sources"}, identity);
}

IdentityState test_account() { return IdentityState::account(AccountId{0x1234, 0x5678}); }
// Uses the same account id as test_account, so tests can compare a profile with its own account.
IdentityState test_profile() { return IdentityState::profile(AccountId{0x1234, 0x5678}, ProfileId{0x9, 0xa}); }

MediaRef movie(std::string imdb_id) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb_id)}, "A movie", {}, {}, MediaKind::Movie};
}
MediaRef series(std::string imdb_id) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb_id)}, "A series", {}, {}, MediaKind::Series};
}

} // namespace nortavine::testing_support
