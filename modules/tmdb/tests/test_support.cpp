/*
 * Starts the tmdb module under a host with test addresses and gives tests a way to call its
 * services. The constructor turns the API address and the options into a list of linked modules,
 * and the HostedModule built from that list then backs every accessor, each of which looks its
 * service up by a "Name@1" key. Service calls yield tasks, which the run overloads pass to one
 * private template that waits on the host's runtime. Two free helpers start the module under a
 * narrowed composition and build the image addresses a test expects.
 */
#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/tmdb.hpp"
#include "nortavine/runtime/wait.hpp"

#include "hosted_module.hpp"

namespace nortavine::tmdb_testing {

// ---------------------------------------------------------------- Harness

Harness::Harness(const FakeTmdb& tmdb, HarnessOptions options) : Harness(tmdb.address(), options) {}

Harness::Harness(std::string api_address, HarnessOptions options) {
    LinkedModules modules;
    TmdbOptions addresses;
    addresses.api_address = std::move(api_address);
    // The same constant that image() starts from, so addresses the module builds can be compared
    // with what image() returns.
    addresses.image_address = std::string(kImages);
    // Stays null when with_store is off. Otherwise the module shares the harness's own store
    // object, so what a test writes or switches through `credentials` acts on the store the module
    // holds.
    std::shared_ptr<CredentialStore> store;
    if (options.with_store) store = credentials;
    modules.emplace_back("tmdb", new_tmdb_module(std::move(store), std::move(addresses)));
    if (options.with_accounts) modules.emplace_back("accounts", testing_support::accounts_module(accounts));
    hosted_ = std::make_unique<testing_support::HostedModule>("tmdb", std::move(modules), "nortavine-tmdb");
}

// Defined here because the header only forward declares HostedModule, and unique_ptr needs the
// full type to delete it. The reset runs before any member is destroyed, so the store and the fake
// accounts are still there while the host goes down.
Harness::~Harness() { hosted_.reset(); }

const std::filesystem::path& Harness::data_folder() const { return hosted_->data_folder(); }

bool Harness::provides(std::string_view key) const { return hosted_->provides(key); }

std::shared_ptr<MetadataEnrichmentService> Harness::enrichment() const {
    return hosted_->service<MetadataEnrichmentService>("MetadataEnrichment@1");
}
std::shared_ptr<EpisodeIdsService> Harness::episodes() const {
    return hosted_->service<EpisodeIdsService>("EpisodeIds@1");
}
std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return hosted_->service<CatalogSourceService>("CatalogSourceTmdb@1");
}
std::shared_ptr<YearCatalogSourceService> Harness::years() const {
    return hosted_->service<YearCatalogSourceService>("YearCatalogSourceTmdb@1");
}
std::shared_ptr<CollectionResolverService> Harness::resolver() const {
    return hosted_->service<CollectionResolverService>("CollectionResolverTmdb@1");
}
std::shared_ptr<TmdbDiscoverService> Harness::discover() const {
    return hosted_->service<TmdbDiscoverService>("TmdbDiscover@1");
}
std::shared_ptr<ConnectionService> Harness::connection() const {
    return hosted_->service<ConnectionService>("ConnectionTmdb@1");
}

// The body is visible in this file only, so a new result type needs its own run overload here;
// calling the template from a test file would not link.
template <class T>
T Harness::wait(Task<T> task) {
    return wait_for_task(hosted_->runtime(), std::move(task));
}

ServiceOutcome<MediaId> Harness::run(Task<ServiceOutcome<MediaId>> task) { return wait(std::move(task)); }
ServiceOutcome<TitleExtras> Harness::run(Task<ServiceOutcome<TitleExtras>> task) { return wait(std::move(task)); }
ServiceOutcome<std::vector<EpisodeImdbId>> Harness::run(Task<ServiceOutcome<std::vector<EpisodeImdbId>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) { return wait(std::move(task)); }
ServiceOutcome<std::vector<MediaRef>> Harness::run(Task<ServiceOutcome<std::vector<MediaRef>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<std::optional<std::uint64_t>> Harness::run(Task<ServiceOutcome<std::optional<std::uint64_t>>> task) {
    return wait(std::move(task));
}
ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) { return wait(std::move(task)); }
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) { return wait(std::move(task)); }

// The entries of `provides` are views: the texts behind them must stay alive until the call
// returns. The module gets a fresh memory store, shared with no harness.
StartFailure start_with_only(std::vector<std::string_view> provides) {
    const CompositionEntry entry{"tmdb", "TMDB", "0.1.0", std::move(provides), {}, {}, {}};
    return testing_support::start_with_only(entry, new_tmdb_module(std::make_shared<MemoryCredentialStore>()),
                                            {"MetadataEnrichment@1"});
}

// `path` brings its own leading slash, as none is added between the two parts: "w500" and "/a.jpg"
// give kImages followed by "/t/p/w500/a.jpg".
std::string image(std::string_view size, std::string_view path) {
    std::string address(kImages);
    address.append("/t/p/").append(size).append(path);
    return address;
}

} // namespace nortavine::tmdb_testing
