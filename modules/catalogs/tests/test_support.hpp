// Test helpers: a scripted add-on on 127.0.0.1, a temporary data folder, the catalogs module
// started by a real host beside fake profiles and catalogue providers, and running tasks.
#pragma once

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"

#include "fake_addon.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nortavine::testing_support {

class FakeProfiles final : public ProfilesService {
public:
    enum class Answer { NotKids, Kids, Fails };
    std::atomic<Answer> answer{Answer::NotKids};
    std::atomic<int> asked{0};

    Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId) override;
    Task<ServiceResult<ProfileSummary>> create_profile(AccountId, std::string, bool) override;
    Task<ServiceResult<bool>> profile_is_kids(IdentityState identity) override;
    Task<ServiceResult<void>> enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) override;
    Task<ServiceResult<void>> set_profile_pin(AccountId, ProfileId, std::optional<std::string>) override;
};

// A catalogue provider: lists what it is given and answers pages with a fixed page,
// remembering the last request.
class FakeCatalogSource final : public CatalogSourceService {
public:
    explicit FakeCatalogSource(std::optional<std::vector<CatalogInfo>> catalogs) : catalogs_(std::move(catalogs)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override;
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override;

    std::optional<CatalogPageRequest> last_request() const;
    CatalogPage answer{{MediaRef{MediaId{MediaIdKind::TmdbMovie, "603"}, "From provider", {}, {}, MediaKind::Movie}},
                       true};

private:
    std::optional<std::vector<CatalogInfo>> catalogs_; // none: the list fails
    mutable std::mutex mutex_;
    std::optional<CatalogPageRequest> last_;
};

class FakeYearSource final : public YearCatalogSourceService {
public:
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request,
                                           std::uint16_t year) override;
    std::optional<std::pair<CatalogPageRequest, std::uint16_t>> last_request() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::pair<CatalogPageRequest, std::uint16_t>> last_;
};

struct HarnessOptions {
    bool with_profiles = true;
    // CatalogSourceTmdb@1 with YearCatalogSourceTmdb@1, CatalogSourcePlex@1 without a year
    // source, and CatalogSourceBroken@1 whose list fails.
    bool with_providers = false;
};

// The catalogs module started by a real host with the fakes beside it.
class Harness {
public:
    explicit Harness(std::string builtin_url, HarnessOptions options = {});
    ~Harness();

    std::shared_ptr<CatalogService> catalog() const;
    std::shared_ptr<YearCatalogSourceService> year() const;
    std::shared_ptr<CatalogAddonsService> addons() const;
    std::shared_ptr<CollectionResolverService> resolver() const;

    // Runs a task on the host's runtime and waits for its result.
    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }

    const std::filesystem::path& data_folder() const { return data_.path(); }
    std::string start_failure; // why the catalogs module did not start, if it did not

    std::shared_ptr<FakeProfiles> profiles = std::make_shared<FakeProfiles>();
    std::shared_ptr<FakeCatalogSource> tmdb;
    std::shared_ptr<FakeYearSource> tmdb_year;
    std::shared_ptr<FakeCatalogSource> plex;

private:
    TempDir data_{"nortavine-catalogs"};
    std::vector<CompositionEntry> table_;
    std::unique_ptr<ModuleHost> host_;
};

// Identities used by the tests.
IdentityState test_account();
IdentityState test_profile();

} // namespace nortavine::testing_support
