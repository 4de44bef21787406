/*
 * Runs the real catalogs module inside a module host, with fakes in place of the modules it
 * depends on. The Harness constructor links catalogs with an optional profiles fake and optional
 * provider fakes, starts the host, and keeps the reason if catalogs did not start. Tests then
 * fetch the services through the accessors and call them as the application would. They steer the
 * fakes through the shared pointers the Harness keeps, changing an answer before a call and
 * reading the recorded request after it.
 */
#include "test_support.hpp"

#include "nortavine/modules/catalogs.hpp"

#include "function_module.hpp"

#include <functional>
#include <stdexcept>

namespace nortavine::testing_support {

// ---------------------------------------------------------------- fakes

Task<ServiceOutcome<std::vector<ProfileSummary>>> FakeProfiles::list_profiles(AccountId) {
    co_return ServiceOutcome<std::vector<ProfileSummary>>::empty();
}
Task<ServiceResult<ProfileSummary>> FakeProfiles::create_profile(AccountId, std::string, bool) {
    co_return std::unexpected(make_request_error("not here"));
}
// Counts every question, so a test can tell whether the module asked at all. Even when set to
// Kids, an identity without a profile gets false: test_account() is never a kids identity,
// test_profile() is.
Task<ServiceResult<bool>> FakeProfiles::profile_is_kids(IdentityState identity) {
    ++asked;
    switch (answer.load()) {
    case Answer::Kids: co_return identity.profile_id().has_value();
    case Answer::NotKids: co_return false;
    case Answer::Fails: break;
    }
    // Reached only through Answer::Fails: the question itself fails, which is different from the
    // answer "not kids".
    co_return std::unexpected(ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed});
}
Task<ServiceResult<void>> FakeProfiles::enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeProfiles::set_profile_pin(AccountId, ProfileId, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}

Task<ServiceOutcome<std::vector<CatalogInfo>>> FakeCatalogSource::list(IdentityState) {
    // A source built with nullopt plays a provider that is down, while an empty vector would be a
    // working provider with no catalogues.
    if (!catalogs_) co_return ServiceError{"the provider is down", true, ServiceErrorKind::Unavailable};
    co_return *catalogs_;
}

Task<ServiceOutcome<CatalogPage>> FakeCatalogSource::page(IdentityState, CatalogPageRequest request) {
    {
        // The coroutine may run on another thread than the test that reads last_request(), so both
        // take the lock. The inner block releases it before the coroutine returns.
        std::lock_guard lock(mutex_);
        last_ = std::move(request);
    }
    co_return answer;
}

std::optional<CatalogPageRequest> FakeCatalogSource::last_request() const {
    std::lock_guard lock(mutex_);
    return last_;
}

Task<ServiceOutcome<CatalogPage>> FakeYearSource::page(IdentityState, CatalogPageRequest request, std::uint16_t year) {
    {
        std::lock_guard lock(mutex_);
        last_ = std::pair{std::move(request), year};
    }
    // The reply is the same for every year and request. Its title, "From year", shows a test that
    // the year source answered and not the plain catalogue source; the year asked for is in
    // last_request().
    co_return CatalogPage{{MediaRef{MediaId{MediaIdKind::TmdbMovie, "1999"}, "From year", {}, {}, MediaKind::Movie}},
                          false};
}

std::optional<std::pair<CatalogPageRequest, std::uint16_t>> FakeYearSource::last_request() const {
    std::lock_guard lock(mutex_);
    return last_;
}

// ---------------------------------------------------------------- Harness

namespace {

template <class I>
std::expected<void, std::string> provide_as(ModuleContext& context, std::string_view key, std::shared_ptr<I> service) {
    return context.provide(typed_capability<I>(*parse_capability_key(key)), std::move(service));
}

} // namespace

Harness::Harness(std::string builtin_url, HarnessOptions options) {
    // The table describes all four modules whatever the options say; the options decide only which
    // of them are linked below.
    table_ = {
        {"catalogs", "Catalogs", "0.1.0",
         {"Catalog@1", "CatalogYear@1", "CatalogAddons@1", "CollectionResolverAddon@1"}, {"Profiles@1"}, {}, {}},
        {"profiles", "Profiles", "0.1.0", {"Profiles@1"}, {}, {}, {}},
        {"tmdb", "TMDB", "0.1.0", {"CatalogSourceTmdb@1", "YearCatalogSourceTmdb@1"}, {}, {}, {}},
        {"plex", "Plex", "0.1.0", {"CatalogSourcePlex@1", "CatalogSourceBroken@1"}, {}, {}, {}},
    };
    LinkedModules modules;
    modules.emplace_back("catalogs", new_catalogs_module(std::move(builtin_url)));
    if (options.with_profiles) {
        // The lambda shares ownership of the same fake that the test holds, so changing
        // profiles->answer later takes effect in the running module.
        modules.emplace_back("profiles", std::make_unique<FunctionModule>([p = profiles](ModuleContext& context) {
            return context.provide(capability_profiles(), std::shared_ptr<ProfilesService>(p));
        }));
    }
    // The three provider pointers are set only here, so a test that turns providers off must not
    // use them.
    if (options.with_providers) {
        // The second key contains the unit separator, so the module has to carry a provider's key
        // through intact and not split it at the wrong place.
        tmdb = std::make_shared<FakeCatalogSource>(std::vector<CatalogInfo>{
            {"popular", "Popular Movies", {"Action", "Family"}, MediaKind::Movie},
            {"tv\x1fpopular", "Popular Series", {"Drama"}, MediaKind::Series},
        });
        tmdb_year = std::make_shared<FakeYearSource>();
        plex = std::make_shared<FakeCatalogSource>(std::vector<CatalogInfo>{
            {"lib1", "Plex Films", {"Animation", "Horror"}, MediaKind::Movie},
        });
        modules.emplace_back("tmdb", std::make_unique<FunctionModule>([t = tmdb, y = tmdb_year](ModuleContext& context)
                                                                          -> std::expected<void, std::string> {
            if (auto provided = provide_as<CatalogSourceService>(context, "CatalogSourceTmdb@1", t); !provided)
                return provided;
            return provide_as<YearCatalogSourceService>(context, "YearCatalogSourceTmdb@1", y);
        }));
        modules.emplace_back("plex", std::make_unique<FunctionModule>([p = plex](ModuleContext& context)
                                                                          -> std::expected<void, std::string> {
            if (auto provided = provide_as<CatalogSourceService>(context, "CatalogSourcePlex@1", p); !provided)
                return provided;
            // One module offers a working source and a broken one, so a test can see that the
            // failure of one does not hide the other's catalogues.
            return provide_as<CatalogSourceService>(context, "CatalogSourceBroken@1",
                                                    std::make_shared<FakeCatalogSource>(std::nullopt));
        }));
    }
    auto host = ModuleHost::start(table_, std::move(modules), data_.path(), RuntimeOptions{2, 4});
    // A host that cannot start ends the test at once. A catalogs module that did not start is no
    // exception: its reason goes into start_failure for the test to read.
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_ = std::move(*host);
    if (auto status = host_->module_start_status("catalogs"); status && !status->started)
        start_failure = status->reason;
}

// The host goes first, before any member is destroyed, so no module is still running when the data
// directory and the fakes are released.
Harness::~Harness() { host_.reset(); }

// Like the other accessors, this needs catalogs to have started, since the lookup result is used
// without a check.
std::shared_ptr<CatalogService> Harness::catalog() const {
    return *require_service(*host_->capabilities(), capability_catalog());
}
std::shared_ptr<YearCatalogSourceService> Harness::year() const {
    return *require_service(*host_->capabilities(), capability_catalog_year());
}
std::shared_ptr<CatalogAddonsService> Harness::addons() const {
    return *require_service(*host_->capabilities(), capability_catalog_addons());
}
std::shared_ptr<CollectionResolverService> Harness::resolver() const {
    return *require_service<CollectionResolverService>(*host_->capabilities(),
                                                       CapabilityKey{"CollectionResolverAddon", 1});
}

// Both identities share one account id, so what is installed for the account can also be seen from
// the profile.
IdentityState test_account() { return IdentityState::account(AccountId{0x1234, 0x5678}); }
IdentityState test_profile() { return IdentityState::profile(AccountId{0x1234, 0x5678}, ProfileId{0x9, 0xa}); }

} // namespace nortavine::testing_support
