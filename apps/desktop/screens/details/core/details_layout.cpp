/*
 * Turns plain lengths and positions into sizes and scroll targets, keeping no state between calls.
 * Both scroll functions follow one pattern: the near edge is tested first, then the far one, and
 * an empty result means the view stays where it is. Card positions and the row's width are built
 * from the same inset, width and spacing constants, so they agree with each other.
 */
#include "screens/details/core/details_layout.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

double details_header_height(double page_height) {
    return std::max(kDetailsHeaderShare * page_height, kDetailsHeaderFloor);
}

// The inner min goes negative on a narrow page: width 50 gives -46, which the outer max lifts to
// 0.
double details_info_width(double page_width) { return std::max(std::min(page_width - 96, kDetailsInfoMax), 0.0); }

bool details_at_top(bool keyboard_active, std::string_view zone, int focus_group) {
    return keyboard_active && (zone == "nav" || (zone == "details" && focus_group == 0));
}

std::optional<double> details_page_scroll(double offset, double view_top, double view_height,
                                          double content_height, double rect_y, double rect_height) {
    if (rect_y < view_top + kDetailsPageTopMargin) {
        double target = std::max(offset - (view_top + kDetailsPageTopMargin - rect_y), 0.0);
        // std::max hands back a NaN first argument, so an offset that is not a number passes the
        // line above; here it becomes the start.
        if (!std::isfinite(target)) target = 0;
        return target == offset ? std::nullopt : std::optional<double>(target);
    }
    const double bottom = view_top + view_height - kDetailsPageBottomMargin;
    if (rect_y + rect_height > bottom) {
        // Where the page ends is not known yet: it stays.
        if (!std::isfinite(content_height)) return std::nullopt;
        const double most = std::max(content_height - view_height, 0.0);
        // With offset 100, a view from 0 to 800 and an element from 700 to 900, the limit is 760
        // and the target 240, unless the page ends sooner.
        double target = std::min(offset + (rect_y + rect_height - bottom), most);
        if (!std::isfinite(target)) target = most;
        return target == offset ? std::nullopt : std::optional<double>(target);
    }
    return std::nullopt;
}

std::optional<double> episode_strip_scroll(double offset, double strip_left, double strip_width,
                                           double content_width, double rect_x, double rect_width) {
    if (rect_x < strip_left + kEpisodeStripInset) {
        double target = std::max(offset - (strip_left + kEpisodeStripInset - rect_x), 0.0);
        if (!std::isfinite(target)) target = 0;
        return target == offset ? std::nullopt : std::optional<double>(target);
    }
    if (rect_x + rect_width > strip_left + strip_width - kEpisodeStripInset) {
        if (!std::isfinite(content_width)) return std::nullopt;
        const double most = std::max(content_width - strip_width, 0.0);
        double target = std::min(offset + (rect_x + rect_width - (strip_left + strip_width - kEpisodeStripInset)), most);
        if (!std::isfinite(target)) target = most;
        return target == offset ? std::nullopt : std::optional<double>(target);
    }
    return std::nullopt;
}

double episode_card_x(int index) {
    return kEpisodeStripInset + (kEpisodeCardWidth + kEpisodeCardSpacing) * std::max(index, 0);
}

double episode_row_width(int count) {
    if (count <= 0) return 2 * kEpisodeStripInset;
    // Three cards take 12 + 900 + 36 = 948: there is one gap fewer than cards.
    return 2 * kEpisodeStripInset + kEpisodeCardWidth * count + kEpisodeCardSpacing * (count - 1);
}

} // namespace nortavine::desktop
