// A host running the search module, with or without the fake catalogue beside it.
#pragma once

#include "fake_catalog.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <gtest/gtest.h>

#include "nortavine/runtime/wait.hpp"
#include "nortavine/modules/search.hpp"
#include "nortavine/storage/storage.hpp"

namespace nortavine::testing_support {

// The returned span views a function-local static, so it stays valid after the call. Both modules
// are listed even when start() links only search, and start() still expects search to report a
// good status in that case.
inline std::span<const CompositionEntry> search_composition() {
    static const std::vector<CompositionEntry> table{
        {"catalogs", "Catalogs", "0.1.0", {"Catalog@1"}, {}, {}, {}},
        {"search", "Search", "0.1.0", {"SearchPage@1"}, {"Catalog@1"}, {"search"}, {}},
    };
    return table;
}

inline const IdentityState kSignedOut = IdentityState::anonymous();
inline const IdentityState kAccount = IdentityState::account(AccountId{0, 0xa1});
// This and kOtherProfile share account 0xa1 and differ only in the profile id, so a test can tell
// profile scope from account scope.
inline const IdentityState kProfile = IdentityState::profile(AccountId{0, 0xa1}, ProfileId{0, 0xb2});
inline const IdentityState kOtherProfile = IdentityState::profile(AccountId{0, 0xa1}, ProfileId{0, 0xb3});

class SearchFixture : public ::testing::Test {
protected:
    // The fake module shares script_ with the fixture, so a test may change the scripted answers
    // after the host is up. A failed ASSERT returns from start() only, and the test body carries
    // on.
    void start(bool with_catalogs = true) {
        LinkedModules modules;
        if (with_catalogs) modules.emplace_back("catalogs", std::make_unique<FakeCatalogsModule>(script_));
        modules.emplace_back("search", new_search_module());
        auto started = ModuleHost::start(search_composition(), std::move(modules), data_.path());
        ASSERT_TRUE(started) << started.error();
        host_ = std::move(*started);
        ASSERT_EQ(host_->module_start_status("search"), (ModuleStatus{true, {}}));
        auto found = require_service(*host_->capabilities(), capability_search_page());
        ASSERT_TRUE(found);
        page_ = *found;
    }

    PageContent content(std::optional<std::string> query, IdentityState identity = kSignedOut) {
        PageRequest request{identity, std::move(query), {}, 0};
        auto outcome = wait_for_task(host_->runtime(), page_->page_content(std::move(request)));
        // A throw rather than an ASSERT, because gtest's fatal assertions need a function
        // returning void. gtest reports the exception as a failure of the running test.
        if (!outcome.is_ready()) throw std::runtime_error("the search page gave no content");
        EXPECT_EQ(outcome.value().title, "Search");
        EXPECT_EQ(outcome.value().subtitle, std::nullopt);
        return std::move(outcome.value());
    }

    ServiceResult<void> act(IdentityState identity, std::optional<std::string> query, std::string action = "remember") {
        PageRequest request{identity, std::move(query), {}, 0};
        return wait_for_task(host_->runtime(), page_->page_action(std::move(request), std::move(action)));
    }

    // The recent list of the empty-query page.
    std::vector<std::string> recent(IdentityState identity) {
        // Passing no query selects the browse page. The region is checked before it is read, since
        // indexing an empty vector is undefined.
        auto page = content(std::nullopt, identity);
        if (page.regions.empty() || !std::holds_alternative<SearchRegion>(page.regions[0]))
            throw std::runtime_error("the page does not start with its search region");
        return std::get<SearchRegion>(page.regions[0]).recent;
    }

    std::filesystem::path database_path(const IdentityState& identity) const {
        return account_database_path(StorageLocation{data_.path(), "search"}, identity);
    }

    // Members are destroyed in reverse order, so page_ and then host_ are released before script_
    // and this folder.
    TempFolder data_;
    std::shared_ptr<CatalogScript> script_ = std::make_shared<CatalogScript>();
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<PageService> page_;
};

} // namespace nortavine::testing_support
