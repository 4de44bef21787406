#include "frame/core/top_bar_layout.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {
namespace {

double size_or_zero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

} // namespace

TopBarFit fit_top_bar(const TopBarSizes& s) noexcept {
    const double row_left = size_or_zero(s.padding);
    const double row_right = size_or_zero(s.width) - row_left;
    const double tabs = size_or_zero(s.tabs);
    const double account_full = std::max(size_or_zero(s.account), kTopBarIconButton);
    const double bug_full = std::max(size_or_zero(s.bug), kTopBarIconButton);

    TopBarFit fit;
    // The row with what is shown so far; answers whether the tabs end before the account button
    // at its smallest.
    const auto place = [&] {
        fit.tabs_left = row_left + (fit.wordmark ? size_or_zero(s.wordmark) + 8 + 28 + 8 : 0);
        fit.bug_width = fit.bug_label ? bug_full : kTopBarIconButton;
        fit.bug_left = row_right - fit.bug_width;
        const double room = fit.bug_left - 8 - (fit.tabs_left + tabs);
        fit.account_width = std::clamp(room, kTopBarIconButton, account_full);
        return room >= kTopBarIconButton;
    };
    if (place()) return fit;
    fit.bug_label = false;
    if (place()) return fit;
    fit.wordmark = false;
    place(); // the tabs alone do not fit: they run on under the buttons
    return fit;
}

} // namespace nortavine::desktop
