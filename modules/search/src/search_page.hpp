// SearchPage@1: recent searches and a browse row for an empty search text, suggestions and
// results for a search text, and the "remember" action that records a search.
#pragma once

#include "history.hpp"

#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <memory>
#include <string>
#include <vector>

namespace nortavine::search {

class SearchPageService final : public PageService, public std::enable_shared_from_this<SearchPageService> {
public:
    SearchPageService(StorageLocation location, std::shared_ptr<CapabilityReader> capabilities, RuntimeHandle runtime);

    // Always a page: missing modules, failures and empty results become regions.
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override;
    // "remember" records the request's query in the history; every id succeeds.
    Task<ServiceResult<void>> page_action(PageRequest request, std::string action_id) override;

private:
    Task<std::vector<std::string>> recent_searches(IdentityState identity);
    Task<PageContent> empty_query_page(IdentityState identity);
    Task<PageContent> query_page(IdentityState identity, std::string query);

    std::shared_ptr<CapabilityReader> capabilities_;
    SearchHistory history_;
};

} // namespace nortavine::search
