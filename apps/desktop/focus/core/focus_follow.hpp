// The focus follows the title it is on, not its place, when a page is built again under it: a
// reload after a title was watched, marked or saved, or Back to a page whose rows changed
// meanwhile ("Continue watching" puts the title just played first). The card the focus is on is
// taken from the page shown (its region, the card's title and the titles beside it); once the
// new page is there, the focus goes to that title's card, or to a neighbour that is still there
// when the title left the row, in the region that is that region now, wherever it stands.
#pragma once

#include "content/core/page_records.hpp"
#include "focus/core/focus.hpp"
#include "focus/core/focused_card.hpp"

#include "nortavine/contracts/ids.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

// One region of a page as the focus follows its cards.
struct FollowedRegion {
    // What names the region from one build of the page to the next: its kind and a row's id, or
    // its kind and title for a region without an id.
    std::string key;
    RegionKind kind = RegionKind::Other;
    bool buttons = false;        // a row with an id: its buttons are row 0, its cards row 1
    std::vector<MediaId> titles; // its cards' titles in order (rows and grids)
    friend bool operator==(const FollowedRegion&, const FollowedRegion&) = default;
};

// The regions of a page from its records and the titles of their cards (`row_items`, region by
// region; a hero's title is not a card of it).
std::vector<FollowedRegion> followed_regions(const std::vector<PageRegionData>& regions,
                                             const std::vector<std::vector<MediaRef>>& titles);

// How many titles on each side of the focused one are kept to find a neighbour.
inline constexpr std::size_t kFollowedNeighbours = 8;

// The card (or other control of a region) at `at` on `page`, whose grids lay `columns` cards a
// line (0 counts as 1); none when the position names no region of the page.
std::optional<FocusedCard> focused_card(const std::vector<FollowedRegion>& page, FocusPosition at, std::size_t columns);

// Where the focus goes on the page built again: the card of the same title in the region that is
// the region now (the one nearest the card's old index when the title shows twice), else the
// nearest neighbour still there (the one after it first, then the one before, and so on), else
// the card at the old index, limited to the region's cards; a control that is no card keeps its
// row and column in the region. None when the region is gone: the caller keeps the position.
std::optional<FocusPosition> follow_focused_card(const FocusedCard& card, const std::vector<FollowedRegion>& page,
                                                 std::size_t columns);

// Where the focus goes when the notice it was on (`card`, at `at`) is gone from the page built
// again: the first card of the region that stands at the notice's place now, when that region
// is a row or grid with cards; none otherwise (the caller keeps the position).
std::optional<FocusPosition> focus_in_place_of_notice(const FocusedCard& card, FocusPosition at,
                                                      const std::vector<FollowedRegion>& page);

} // namespace nortavine::desktop
