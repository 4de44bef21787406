/*
 * Settles where the focus goes in two steps: `focus_after_overlays` compares the opener recorded
 * earlier with the window now and picks a kind of return, without looking at the page's content.
 * For a `Position` return, `position_after_overlays` then fits the recorded place to the content
 * as it is now. Neither keeps state, so the caller holds the opener between the two moments.
 */
#include "focus/core/focus_return.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nortavine::desktop {

namespace {

bool below(int value, std::size_t count) { return value >= 0 && static_cast<std::size_t>(value) < count; }

// The guide's control at `p` while the guide shows it, else where the guide is entered.
FocusPosition guide_place(const ShownContent& content, FocusPosition p) {
    // `front()` needs at least one region; the only call comes after `is_guide_page` has accepted
    // the content.
    const GuideShape& guide = content.regions.front().guide;
    const FocusPosition entry = guide_entry_target(guide, content.guide_memory);
    const int column = std::max(p.column, 0);
    switch (p.region) {
    case guide_area::kPreviewButtons:
    case guide_area::kTimeBar: return {p.region, 0, std::min(column, 2)};
    case guide_area::kCategories: return below(p.row, guide.category_ids.size()) ? FocusPosition{p.region, p.row, 0} : entry;
    case guide_area::kSearchField: return {p.region, 0, 0};
    case guide_area::kMoreChannels: return guide.has_more ? FocusPosition{p.region, 0, 0} : entry;
    case guide_area::kProgrammes: {
        if (!below(p.row, guide.channels.size())) return entry;
        // Counts only the programmes in sight, as the arrow moves do: with 4 shown, column 7
        // becomes 3, and with none shown it becomes 0.
        const std::size_t count = shown_programme_count(guide, guide.channels[static_cast<std::size_t>(p.row)]);
        const int last = count == 0 ? 0 : static_cast<int>(std::min<std::size_t>(count - 1, INT32_MAX));
        return {p.region, p.row, std::min(column, last)};
    }
    default: return entry;
    }
}

} // namespace

FocusReturn focus_after_overlays(const OverlayOpener& opener, const OverlaysClosed& now) {
    FocusReturn back;
    back.keys_in_use = opener.keys_in_use || now.keys_in_use;
    // This and the other early returns hand back a fresh value, so `keys_in_use` is false there
    // whatever was computed above.
    if (now.view == "player") return {};
    // A choice that opened another view or page leaves the focus to it.
    if (now.view != opener.view || now.page != opener.page) return {};
    if (opener.zone == "nav") {
        back.kind = FocusReturn::Kind::NavEntry;
        back.nav_index = opener.nav_index;
    } else if (opener.zone == "other") {
        // The opener wins even when another control has taken the keys meanwhile.
        back.kind = now.opener_shown      ? FocusReturn::Kind::Opener
                    : now.control_focused ? FocusReturn::Kind::Kept
                                          : FocusReturn::Kind::ScreenFirst;
    } else if (opener.zone == "content" || opener.zone == "details") {
        back.kind = FocusReturn::Kind::Position;
        back.zone = opener.zone;
        // Copied as recorded, so it may name a row that is gone by now.
        back.position = opener.position;
    } else {
        return {};
    }
    return back;
}

std::optional<FocusPosition> position_after_overlays(std::string_view zone, const ShownContent& content,
                                                     FocusPosition position) {
    if (zone == "details") return clamp_focus(details_focus_map(content.details), position);
    if (is_guide_page(content)) return guide_place(content, position);
    return clamp_page_focus(content.regions, focus_map(content.regions, content.layout), position);
}

} // namespace nortavine::desktop
