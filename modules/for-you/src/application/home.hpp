// The home page's rules: its rows, their arrangement, the hero, the row actions and the Home
// card. Every other service is looked up through the capability reader when it is needed.
#pragma once

#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/host/registry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::for_you {

struct ForYouState {
    std::shared_ptr<CapabilityReader> reader;
    // Independent service calls run at once; off, every call waits for the one before (kept to
    // measure what running them at once saves).
    bool concurrent = true;
};
using State = std::shared_ptr<const ForYouState>;

inline constexpr std::string_view kRowOrderKey = "home.row-order";
inline constexpr std::string_view kHiddenRowsKey = "home.hidden-rows";
inline constexpr std::string_view kWideRowsKey = "home.wide-rows";
inline constexpr std::string_view kTrailersKey = "home.trailers";
inline constexpr std::string_view kContinueRow = "continue";
inline constexpr std::string_view kLibraryRow = "library";
inline constexpr std::string_view kNoCatalogsRow = "no-catalogs";
inline constexpr std::string_view kSettingsMissing = "Install the Settings module to customize the home page.";

// The service behind `key` for this home's reader, or null when no module provides it.
template <class I>
std::shared_ptr<I> find(const State& state, const Capability<I>& key) {
    auto found = require_service(*state->reader, key);
    return found ? *found : nullptr;
}

// ---------------------------------------------------------------- small rules

std::vector<std::string> split_preference_list(std::string_view text);
std::string join_preference_list(const std::vector<std::string>& ids);
// The first 12 hex digits of the 64-bit FNV-1a hash of the catalogue key.
std::string home_row_id(std::string_view catalog_key);
std::string continue_item_subtitle(const ProgressEntry& entry);
PageItem continue_item(const ProgressEntry& entry);
// "Movie · 1994 · Drama · Crime · ★ 7.8"
std::string title_card_subtitle(const MediaRef& title, const std::vector<std::string>& genres,
                                const std::optional<std::string>& rating);

// ---------------------------------------------------------------- preferences

// The text stored under the key; none when unset, unreadable or without a settings module.
Task<std::optional<std::string>> read_home_preference(State state, IdentityState identity, std::string key);
struct RowLayout {
    std::vector<std::string> hidden;
    std::vector<std::string> order;
};
Task<RowLayout> read_row_layout(State state, IdentityState identity);
// "home.wide-rows", with Continue watching wide while the key is unset.
Task<std::vector<std::string>> read_wide_rows(State state, IdentityState identity);

// ---------------------------------------------------------------- rows and page

struct HomeRow {
    std::string id;
    PageRegion region; // a row, or the notice that the catalogues are missing
};

struct HomeRows {
    std::vector<HomeRow> rows; // in built order
    std::optional<MediaRef> hero;
    std::optional<std::string> catalog_failure;
};

Task<HomeRows> build_home_rows(State state, IdentityState identity);
// Hidden rows removed, the rest in the person's order (unlisted rows after, in built order).
std::vector<HomeRow> arrange_rows(std::vector<HomeRow> rows, const RowLayout& layout);
Task<ServiceOutcome<PageContent>> home_page_content(State state, IdentityState identity);

// ---------------------------------------------------------------- hero

Task<HeroRegion> home_hero(State state, IdentityState identity, MediaRef title);

// ---------------------------------------------------------------- actions and the Home card

Task<ServiceResult<void>> home_row_action(State state, IdentityState identity, std::string action_id);
Task<ServiceResult<ConnectionCard>> home_settings_card(State state, IdentityState identity);
Task<ServiceResult<std::string>> home_settings_action(State state, IdentityState identity, std::string action_id);

} // namespace nortavine::for_you
