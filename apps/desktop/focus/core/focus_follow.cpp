/*
 * Carries the focus across a rebuild of the page in two halves. Before the rebuild, the page's
 * records become keyed regions and the focused position becomes a card record holding its title
 * and neighbours. Afterwards that record is looked up in the regions of the new page and turned
 * back into a position. Nothing is kept here between the halves, so the caller has to take the
 * record while the old page is still at hand.
 */
#include "focus/core/focus_follow.hpp"

#include <algorithm>
#include <climits>
#include <string_view>

namespace nortavine::desktop {

namespace {

bool has_cards(RegionKind kind) { return kind == RegionKind::Row || kind == RegionKind::Grid; }

// The key of every notice region starts so (its kind, then its title).
constexpr std::string_view kNoticeKeyPrefix = "notice\n";

// Caps at INT_MAX, so that a huge count cannot turn into a negative position.
int follow_int(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

// The card index a position names in a region, when it names a card.
std::optional<std::size_t> card_at(const FollowedRegion& region, FocusPosition at, std::size_t columns) {
    if (!has_cards(region.kind) || at.row < 0 || at.column < 0) return std::nullopt;
    std::size_t index = 0;
    if (region.kind == RegionKind::Row) {
        // With buttons, row 0 holds them, so only row 1 names cards; without them the cards are
        // row 0.
        if (at.row != (region.buttons ? 1 : 0)) return std::nullopt;
        index = static_cast<std::size_t>(at.column);
    } else {
        index = static_cast<std::size_t>(at.row) * columns + static_cast<std::size_t>(at.column);
        // A column past the line would pass for a card of the next one: with 5 columns, row 0
        // column 5 gives index 5, which is row 1 column 0.
        if (static_cast<std::size_t>(at.column) >= columns) return std::nullopt;
    }
    if (index >= region.titles.size()) return std::nullopt;
    return index;
}

// The inverse of `card_at`: in a grid of 5 columns, index 7 becomes row 1, column 2. `columns`
// must not be 0, which the callers ensure before dividing by it.
FocusPosition card_position(int region, const FollowedRegion& followed, std::size_t index, std::size_t columns) {
    if (followed.kind == RegionKind::Row) return {region, followed.buttons ? 1 : 0, follow_int(index)};
    return {region, follow_int(index / columns), follow_int(index % columns)};
}

// The index of `title` in `titles` nearest `near`.
std::optional<std::size_t> nearest(const std::vector<MediaId>& titles, const MediaId& title, std::size_t near) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (titles[i] != title) continue;
        // Subtracts the smaller from the larger, since an unsigned difference would wrap.
        const auto distance = [near](std::size_t at) { return at > near ? at - near : near - at; };
        // The strict comparison lets the earlier copy win a tie: with copies at 2 and 6 and `near`
        // 4, the result is 2.
        if (!found || distance(i) < distance(*found)) found = i;
    }
    return found;
}

} // namespace

std::vector<FollowedRegion> followed_regions(const std::vector<PageRegionData>& regions,
                                             const std::vector<std::vector<MediaRef>>& titles) {
    std::vector<FollowedRegion> page;
    page.reserve(regions.size());
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const PageRegionData& record = regions[r];
        FollowedRegion& region = page.emplace_back();
        region.kind = region_kind(record.kind);
        region.key = record.kind + '\n' + (record.region_id.empty() ? record.title : record.region_id);
        region.buttons = region.kind == RegionKind::Row && !record.region_id.empty();
        // A region beyond the end of `titles` simply gets no cards.
        if (has_cards(region.kind) && r < titles.size()) {
            region.titles.reserve(titles[r].size());
            for (const MediaRef& title : titles[r]) region.titles.push_back(title.id);
        }
    }
    return page;
}

std::optional<FocusedCard> focused_card(const std::vector<FollowedRegion>& page, FocusPosition at, std::size_t columns) {
    if (at.region < 0 || static_cast<std::size_t>(at.region) >= page.size()) return std::nullopt;
    columns = std::max<std::size_t>(columns, 1);
    const FollowedRegion& region = page[static_cast<std::size_t>(at.region)];
    FocusedCard card;
    card.region = region.key;
    // Regions can share a key, such as two rows without an id under one title, so the number of
    // equal keys before this one is kept to tell them apart.
    card.occurrence = follow_int(static_cast<std::size_t>(std::count_if(
        page.begin(), page.begin() + at.region, [&region](const FollowedRegion& r) { return r.key == region.key; })));
    card.row = at.row;
    card.column = at.column;
    card.card = card_at(region, at, columns);
    // A button or other control leaves `title` unset, which later makes `follow_focused_card` keep
    // its row and column.
    if (!card.card) return card;
    const std::size_t index = *card.card;
    card.title = region.titles[index];
    for (std::size_t i = index + 1; i < region.titles.size() && card.after.size() < kFollowedNeighbours; ++i)
        card.after.push_back(region.titles[i]);
    // Runs backwards so the closest neighbour comes first: from index 3 it stores 2, 1, 0.
    for (std::size_t i = index; i > 0 && card.before.size() < kFollowedNeighbours; --i)
        card.before.push_back(region.titles[i - 1]);
    return card;
}

std::optional<FocusPosition> follow_focused_card(const FocusedCard& card, const std::vector<FollowedRegion>& page,
                                                 std::size_t columns) {
    columns = std::max<std::size_t>(columns, 1);
    int seen = 0;
    std::optional<std::size_t> found;
    for (std::size_t r = 0; r < page.size(); ++r) {
        if (page[r].key != card.region) continue;
        // Counts matching keys only, so occurrence 1 is the second region with this key. With
        // fewer matches than that, the region counts as gone.
        if (seen++ == card.occurrence) {
            found = r;
            break;
        }
    }
    if (!found) return std::nullopt;
    const int region_index = follow_int(*found);
    const FollowedRegion& region = page[*found];
    if (!card.card || !card.title) return FocusPosition{region_index, card.row, card.column};
    const std::size_t old = *card.card;
    if (auto same = nearest(region.titles, *card.title, old)) return card_position(region_index, region, *same, columns);
    // The title left: the nearest neighbour still there, the one after it first.
    for (std::size_t step = 0; step < std::max(card.after.size(), card.before.size()); ++step) {
        // `after[step]` stood at `old + step + 1`, so the search starts there. If B leaves A B C
        // D, `old` is 1 and C is sought near 2; it now stands at 1, which takes the focus.
        if (step < card.after.size())
            if (auto next = nearest(region.titles, card.after[step], old + step + 1))
                return card_position(region_index, region, *next, columns);
        // `old > step` keeps the unsigned subtraction below from wrapping.
        if (step < card.before.size() && old > step)
            if (auto previous = nearest(region.titles, card.before[step], old - step - 1))
                return card_position(region_index, region, *previous, columns);
    }
    // Has to come before the last line, where `size() - 1` would wrap on an empty list.
    if (region.titles.empty()) return FocusPosition{region_index, card.row, card.column};
    // With `old` 6 and 4 titles left, the focus lands on index 3.
    return card_position(region_index, region, std::min(old, region.titles.size() - 1), columns);
}

std::optional<FocusPosition> focus_in_place_of_notice(const FocusedCard& card, FocusPosition at,
                                                      const std::vector<FollowedRegion>& page) {
    if (!card.region.starts_with(kNoticeKeyPrefix) || at.region < 0) return std::nullopt;
    const auto index = static_cast<std::size_t>(at.region);
    if (index >= page.size()) return std::nullopt;
    const FollowedRegion& region = page[index];
    if (!has_cards(region.kind) || region.titles.empty()) return std::nullopt;
    // Index 0 gives column 0 for any width, so the grid's real column count isn't needed; a row
    // with buttons still yields row 1, past them.
    return card_position(at.region, region, 0, 1);
}

} // namespace nortavine::desktop
