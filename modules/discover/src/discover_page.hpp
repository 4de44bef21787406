// DiscoverPage@1: a filter bar (type, catalogue, genre, year) over a grid of one catalogue
// of the merged catalogue, rebuilt from its first page on every call.
#pragma once

#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/registry.hpp"

#include <memory>

namespace nortavine::discover {

class DiscoverPageService final : public PageService, public std::enable_shared_from_this<DiscoverPageService> {
public:
    explicit DiscoverPageService(std::shared_ptr<CapabilityReader> capabilities);

    // Fails only when the catalogues cannot be listed or the grid's first page fails.
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override;

private:
    std::shared_ptr<CapabilityReader> capabilities_;
};

} // namespace nortavine::discover
