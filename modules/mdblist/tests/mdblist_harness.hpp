// The mdblist module in a real host beside a fake household, with MDBList's API and website on
// 127.0.0.1, a credential store that can be made to fail and counts its reads, and a clock the
// test moves.
#pragma once

#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/modules/mdblist.hpp"
#include "nortavine/runtime/wait.hpp"

#include "fake_accounts.hpp"
#include "hosted_module.hpp"
#include "module_start.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace nortavine::mdblist_testing {

using testing_support::FakeAccounts;
using testing_support::ScriptedReply;
using testing_support::ScriptedServer;
using testing_support::SwitchableStore;

inline constexpr std::string_view kPosters = "http://posters.test";
// Must equal the entry name the module uses; otherwise save_key would seed and peek would read an
// entry the module does not touch.
inline constexpr std::string_view kEntry = "mdblist-api-key";

// A store that counts the reads that reached it.
class CountingStore final : public CredentialStore {
public:
    SwitchableStore inner;
    // Atomic because reads arrive on the runtime's blocking pool while the test thread looks at
    // the count.
    std::atomic<int> reads{0};
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override {
        // Counted before delegating, so a read that fails is included.
        ++reads;
        return inner.read(name);
    }
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override {
        return inner.write(name, secret);
    }
    std::expected<void, CredentialError> remove(std::string_view name) override { return inner.remove(name); }
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override {
        return inner.list(prefix);
    }
};

// Starts the host in its constructor, so options, servers and store must be ready by then; later
// changes go through the store, the accounts fake and the seconds counter.
class Harness {
public:
    explicit Harness(std::shared_ptr<CredentialStore> store_override = nullptr, bool with_store = true) {
        MdblistOptions options;
        options.api_url = api.address();
        options.website_url = website.address();
        options.poster_url = std::string(kPosters);
        // The lambda holds this, so a harness must stay where it was built. Time stands still
        // until a test changes seconds: setting 300 makes a list kept at 0 stale, 299 does not.
        options.clock = [this] { return start_ + std::chrono::seconds(seconds.load()); };
        std::shared_ptr<CredentialStore> credentials;
        // With with_store false the module gets a null store. Note that save_key always writes to
        // the member store, so a test passing its own store has to seed that one itself.
        if (with_store) credentials = store_override ? store_override : store;
        LinkedModules modules;
        modules.emplace_back("mdblist", new_mdblist_module(std::move(credentials), std::move(options)));
        // Needed for the permission question: the mdblist module asks this fake whether an
        // identity may change shared settings.
        modules.emplace_back("accounts", testing_support::accounts_module(accounts));
        hosted = std::make_unique<testing_support::HostedModule>("mdblist", std::move(modules), "nortavine-mdblist");
        // The module provides the name without a suffix; the lookup adds the version.
        catalogs = hosted->service<CatalogSourceService>("CatalogSourceMdblist@1");
        ratings = hosted->service<RatingsService>("RatingsMdblist@1");
        collections = hosted->service<CollectionResolverService>("CollectionResolverMdblist@1");
        card = hosted->service<ConnectionService>("ConnectionMdblist@1");
    }

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(hosted->runtime(), std::move(task));
    }

    // Goes around the card, so no check request shows up in the API's log.
    void save_key(std::string_view key) { store->put(kEntry, key); }

    ScriptedServer api;
    ScriptedServer website;
    std::shared_ptr<SwitchableStore> store = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::atomic<int> seconds{0};
    // Declared after the servers, the store and the seconds counter. Members are destroyed in
    // reverse order, so the host is released while the things its module uses still exist.
    std::unique_ptr<testing_support::HostedModule> hosted;
    std::shared_ptr<CatalogSourceService> catalogs;
    std::shared_ptr<RatingsService> ratings;
    std::shared_ptr<CollectionResolverService> collections;
    std::shared_ptr<ConnectionService> card;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace nortavine::mdblist_testing
