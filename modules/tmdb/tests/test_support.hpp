// Test helpers: a scripted TMDB on 127.0.0.1, a credential store that can be made to fail,
// and the tmdb module started by a real host beside a fake accounts module.
#pragma once

#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/tmdb_discover.hpp"
#include "nortavine/system/credential_store.hpp"

#include "local_server.hpp"
#include "log_capture.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nortavine::tmdb_testing {

using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::unreachable_address;

// One request as the server saw it.
struct SeenRequest {
    std::string target;        // path and query as sent
    std::string authorization; // the Authorization header, or empty
};

// An HTTP server on 127.0.0.1 answering GET requests by path (the query is not matched);
// anything unknown is a 404 with "{}".
class FakeTmdb {
public:
    FakeTmdb();
    ~FakeTmdb();
    FakeTmdb(const FakeTmdb&) = delete;
    FakeTmdb& operator=(const FakeTmdb&) = delete;

    void serve(std::string path, std::string body, int status = 200);
    // Replies to this path wait until `release` is called.
    void hold(std::string path);
    void release();
    // "http://127.0.0.1:<port>"
    std::string address() const;

    std::vector<SeenRequest> requests() const;
    std::vector<std::string> targets() const;
    int hits(std::string_view path) const;
    void clear_log();
    // Waits until at least `count` requests have arrived; false when they did not in time.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // The order in which replies started and ended ("+target", "-target"), and the most
    // requests in flight at once.
    std::vector<std::string> events() const;
    int most_in_flight() const { return most_in_flight_.load(); }

private:
    struct Reply {
        int status;
        std::string body;
    };
    testing_support::LocalServer http_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    mutable std::condition_variable arrived_;
    bool open_ = false;
    std::map<std::string, Reply, std::less<>> replies_;
    std::vector<std::string> held_;
    std::vector<SeenRequest> log_;
    std::vector<std::string> events_;
    std::atomic<int> in_flight_{0};
    std::atomic<int> most_in_flight_{0};
};

// The household: a master account and a user account.
AccountId master_account();
AccountId user_account();
IdentityState master();
IdentityState user();
IdentityState master_profile();

class FakeAccounts final : public AccountsService {
public:
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override;
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override;
    Task<ServiceResult<void>> delete_account(AccountId) override;
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override;
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override;
    Task<bool> settings_unlocked() override;
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override;
};

struct HarnessOptions {
    bool with_accounts = true; // a fake Accounts@1 beside the module
    bool with_store = true;    // false: the module gets no credential store at all
};

// The tmdb module started by a real host with the build's composition, talking to `tmdb`.
class Harness {
public:
    explicit Harness(const FakeTmdb& tmdb, HarnessOptions options = {});
    explicit Harness(std::string api_address, HarnessOptions options = {});
    ~Harness();

    std::shared_ptr<MetadataEnrichmentService> enrichment() const;
    std::shared_ptr<EpisodeIdsService> episodes() const;
    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<YearCatalogSourceService> years() const;
    std::shared_ptr<CollectionResolverService> resolver() const;
    std::shared_ptr<TmdbDiscoverService> discover() const;
    std::shared_ptr<ConnectionService> connection() const;
    // Whether the registry holds a service under the key ("Name@1").
    bool provides(std::string_view key) const;

    // Run a task on the host's runtime and wait for its result (one overload per result type,
    // so that the test files do not compile the runtime's machinery again).
    ServiceOutcome<MediaId> run(Task<ServiceOutcome<MediaId>> task);
    ServiceOutcome<TitleExtras> run(Task<ServiceOutcome<TitleExtras>> task);
    ServiceOutcome<std::vector<EpisodeImdbId>> run(Task<ServiceOutcome<std::vector<EpisodeImdbId>>> task);
    ServiceOutcome<std::vector<CatalogInfo>> run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task);
    ServiceOutcome<CatalogPage> run(Task<ServiceOutcome<CatalogPage>> task);
    ServiceOutcome<std::vector<MediaRef>> run(Task<ServiceOutcome<std::vector<MediaRef>>> task);
    ServiceOutcome<std::optional<std::uint64_t>> run(Task<ServiceOutcome<std::optional<std::uint64_t>>> task);
    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);

    // Stores a key the way a submit would, but without asking TMDB.
    void store_key(std::string_view entry, std::string_view key) { (void)credentials->write(entry, key); }

    const std::filesystem::path& data_folder() const { return data_.path(); }

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();

private:
    template <class T>
    T wait(Task<T> task);
    template <class I>
    std::shared_ptr<I> service(std::string_view key) const;

    struct Host;
    TempDir data_{"nortavine-tmdb"};
    std::unique_ptr<Host> host_;
};

// Starts the tmdb module under a composition that declares only `provides` for it; gives why
// it did not start ("" when it did) and whether any of its services reached the registry.
struct StartFailure {
    std::string reason;
    bool anything_provided = false;
};
StartFailure start_with_only(std::vector<std::string_view> provides);

// The image base the harness's module uses.
inline constexpr std::string_view kImages = "http://images.test";
std::string image(std::string_view size, std::string_view path);

} // namespace nortavine::tmdb_testing
