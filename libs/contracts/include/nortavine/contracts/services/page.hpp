#pragma once

#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>

namespace nortavine {

inline constexpr std::string_view kPageNotCustomizable = "This page can't be customized.";

// The shape of every page capability (ForYouPage@1, SearchPage@1, LibraryPage@1, ...).
class PageService {
public:
    virtual ~PageService() = default;
    // The page's content; empty when the page has nothing to show.
    virtual Task<ServiceOutcome<PageContent>> page_content(PageRequest request) = 0;
    // A hero or customisation region shown with the page; none by default.
    virtual Task<std::optional<PageRegion>> hero_or_customisation(PageRequest request);
    // The banner of one title the page shows (the home page's hero); none by default.
    virtual Task<std::optional<HeroRegion>> title_hero(PageRequest, MediaRef) { co_return std::nullopt; }
    // Runs a page action by id; by default every page refuses customisation.
    virtual Task<ServiceResult<void>> page_action(PageRequest request, std::string action_id);
};

} // namespace nortavine
