// Keeping the focused element in view: where a scrolling list (the page's sections, the
// calendar's slot) moves when the element that has the focus reports its rectangle.
#pragma once

#include <optional>

namespace nortavine::desktop {

struct ScrollInput {
    bool at_top = false;        // focus on the chrome, or on the first region of a hero page
    bool hero_page = false;     // the page's first region is a hero
    double offset = 0;          // the list's content offset now (0 at the top, grows downwards)
    double min_offset = 0;      // the smallest and largest offsets the list allows
    double max_offset = 0;
    double view_top = 0;        // the list's top in window coordinates
    double view_height = 0;
    double rect_y = 0;          // the focused element in window coordinates
    double rect_height = 0;
    // What belongs above the element and shows with it: its row's header, a grid's title above
    // its first line, the page's heading above its first region; this much above the element's
    // top (0: nothing).
    double lead = 0;
    // On a hero page: the piece of another section that stands across the list's top (its
    // content, below the gap the section keeps above it), in window coordinates; the top not
    // below the bottom when no other section stands there.
    double crossing_top = 0;
    double crossing_bottom = 0;
};

// Where the list moves to, or none to stay: to the top when `at_top`; on a hero page nowhere
// while the element with its lead (its row's header and the gap above) shows whole, 16 clear of
// the list's bottom and no other section stands cut across the list's top (a page built again under
// the ring, its rows placed as the list found them), else the lead's top to the list's top, which
// the hero band ends at, so that no row is cut under the band; elsewhere at least 90 below the top, its lead whole below
// the top when the two fit, and its bottom at least 40 above the bottom. Always within min..max;
// an element of no height moves nothing.
std::optional<double> scroll_target(const ScrollInput& input);

} // namespace nortavine::desktop
