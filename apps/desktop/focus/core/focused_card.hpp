// What the focus rests on in a page's region, kept with a route's focus snapshot so that Back
// finds the same title again however the page was rebuilt meanwhile (focus/core/focus_follow.hpp).
#pragma once

#include "nortavine/contracts/ids.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

struct FocusedCard {
    std::string region; // the region's key (`FollowedRegion::key`)
    int occurrence = 0; // the regions before it with the same key
    // Where it was in the region: the place of a control that is no card.
    int row = 0;
    int column = 0;
    std::optional<std::size_t> card; // the card's index in its region; none on another control
    std::optional<MediaId> title;
    std::vector<MediaId> after;  // the titles after it in its region, nearest first
    std::vector<MediaId> before; // the titles before it, nearest first
    friend bool operator==(const FocusedCard&, const FocusedCard&) = default;
};

} // namespace nortavine::desktop
