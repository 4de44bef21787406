#include "focus/core/focus_scroll.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {
// How far clear of the list's bottom an element of a hero page must end to count as shown whole.
constexpr double kHeroPageBottomClear = 16;
// Less than this of a section past the list's top is the list's own rounding, not a cut.
constexpr double kCutTolerance = 0.5;
} // namespace

std::optional<double> scroll_target(const ScrollInput& input) {
    const double low = input.min_offset;
    const double high = std::max(input.max_offset, input.min_offset);
    if (input.at_top) return low;
    if (input.rect_height <= 0) return std::nullopt;
    if (input.hero_page) {
        // The hero band stands above the list: a row cut by the list's top would show its lower
        // part under the band's title and buttons, as if they covered it. The element with its
        // lead (its row's header and the gap above it) stays where it shows whole; else its top
        // goes to the list's top, the rows above it gone whole (the list's end may hold it lower).
        const double lead = std::max(input.lead, 0.0);
        const double top = input.rect_y - lead;
        const double bottom = input.rect_y + input.rect_height;
        // A row above it cut by the list's top shows its lower part (the cards' names, a strip of
        // posters) under the band: the page does not stay so, however whole the element shows.
        const bool crossed = input.crossing_bottom > input.crossing_top &&
                             input.crossing_top < input.view_top - kCutTolerance &&
                             input.crossing_bottom > input.view_top + kCutTolerance;
        if (!crossed && top >= input.view_top && bottom + kHeroPageBottomClear <= input.view_top + input.view_height)
            return std::nullopt;
        return std::clamp(input.offset + (top - input.view_top), low, high);
    }
    // Elsewhere the element's top at least 90 below the list's top, and its lead (a row's or a
    // grid's title, the page's heading above its first region) whole inside the list when the
    // two fit above the bottom margin.
    double up = 0;
    if (input.rect_y < input.view_top + 90) up = input.view_top + 90 - input.rect_y;
    const double lead = std::max(input.lead, 0.0);
    if (lead > 0 && input.rect_height + lead <= input.view_height - 40)
        up = std::max(up, input.view_top - (input.rect_y - lead));
    if (up > 0) return std::max(input.offset - up, low);
    const double bottom = input.rect_y + input.rect_height;
    const double limit = input.view_top + input.view_height - 40;
    if (bottom > limit) return std::min(input.offset + (bottom - limit), high);
    return std::nullopt;
}

} // namespace nortavine::desktop
