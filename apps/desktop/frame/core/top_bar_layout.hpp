// The top bar's one row: the wordmark, a 28 px gap, the tabs, a flexible gap, the account button
// and the report button, cells 8 apart between the page's side margins. Only the flexible gap
// grows. When the row is short, things give way in this order until the tabs fit: the account
// button's label (down to its icon), the report button's label, then the wordmark. The tabs
// never shrink: they are where the household goes.
#pragma once

namespace nortavine::desktop {

struct TopBarSizes {
    double width = 0;          // the bar
    double padding = 0;        // each side margin
    double wordmark = 0;       // the wordmark's width
    double tabs = 0;           // the tabs' widths, each with the 8 px gap after it
    double account = 0;        // the account button with its label
    double bug = 0;            // the report button with its label
};

struct TopBarFit {
    bool wordmark = true;      // shown
    double tabs_left = 0;
    double account_width = 0;  // between the icon alone and its full width
    bool bug_label = true;     // the report button shows its label (else its icon alone)
    double bug_left = 0;
    double bug_width = 0;

    bool operator==(const TopBarFit&) const = default;
};

// A button's width with its icon alone: 14 + 20 + 14.
inline constexpr double kTopBarIconButton = 48;

TopBarFit fit_top_bar(const TopBarSizes& sizes) noexcept;

} // namespace nortavine::desktop
