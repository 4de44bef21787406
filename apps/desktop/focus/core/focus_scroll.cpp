#include "focus/core/focus_scroll.hpp"

#include <algorithm>

namespace nortavine::desktop {

std::optional<double> scroll_target(const ScrollInput& input) {
    const double low = input.min_offset;
    const double high = std::max(input.max_offset, input.min_offset);
    if (input.at_top) return low;
    if (input.rect_height <= 0) return std::nullopt;
    if (input.hero_page) {
        // The element and its row's header together, 82 below the list's top, less when they
        // would then come closer than 16 to the list's bottom (a featured card on a low window):
        // all of them show, clear of both edges, when they can, and the header never goes under
        // the hero band above the list.
        const double lead = std::max(input.lead, 0.0);
        const double top = input.rect_y - lead;
        const double margin = std::clamp(input.view_height - (input.rect_height + lead) - 16, 0.0, 82.0);
        return std::clamp(input.offset + (top - (input.view_top + margin)), low, high);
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
