#include "focus/core/focus_moves.hpp"

#include "kit/core/cards.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {

// How a direction runs along the chrome: in the sidebar up and down move along it, right enters
// the page; in the top bar left and right move along it, down enters the page.
enum class ChromeRole : std::uint8_t { Backward, Forward, Into, Away };

ChromeRole chrome_role(FocusDirection direction, SkinLayout layout) {
    const bool sidebar = layout == SkinLayout::Sidebar;
    switch (direction) {
    case FocusDirection::Up: return sidebar ? ChromeRole::Backward : ChromeRole::Away;
    case FocusDirection::Down: return sidebar ? ChromeRole::Forward : ChromeRole::Into;
    case FocusDirection::Left: return sidebar ? ChromeRole::Away : ChromeRole::Backward;
    case FocusDirection::Right: return sidebar ? ChromeRole::Into : ChromeRole::Forward;
    }
    return ChromeRole::Away;
}

FocusMove set_focus(std::string zone, FocusPosition to) {
    FocusMove move;
    move.kind = FocusMove::Kind::SetFocus;
    move.zone = std::move(zone);
    move.to = to;
    return move;
}

FocusMove set_content(int region, int row, int column) { return set_focus("content", {region, row, column}); }

FocusMove focus_nav(int index, const MoveInput& input) {
    FocusMove move;
    move.kind = FocusMove::Kind::FocusNav;
    move.nav_index = clamp_nav_index(index, input.nav_entries);
    return move;
}

FocusMove current_nav(const MoveInput& input) { return focus_nav(input.current_nav_entry, input); }

FocusMove of_kind(FocusMove::Kind kind) {
    FocusMove move;
    move.kind = kind;
    return move;
}

FocusMove key_later(Key key) {
    FocusMove move = of_kind(FocusMove::Kind::SendKeyLater);
    move.key = key;
    return move;
}

// The sidebar's last row holds the account button (position n, n the page entries) with the
// report-bug button beside it (n + 1): Right and Left go between the two, Up from either goes to
// the last entry above them, and Down from the account button finds nothing below. None for every
// other move, which follows the chrome's run.
std::optional<FocusMove> along_sidebar_bottom_row(int nav, FocusDirection direction, const MoveInput& input) {
    const int account = static_cast<int>(input.nav_entries);
    if (input.layout != SkinLayout::Sidebar || (nav != account && nav != account + 1)) return std::nullopt;
    const bool on_account = nav == account;
    switch (direction) {
    case FocusDirection::Right:
        if (on_account) return focus_nav(account + 1, input);
        return std::nullopt;
    case FocusDirection::Left:
        if (!on_account) return focus_nav(account, input);
        return std::nullopt;
    case FocusDirection::Up: return focus_nav(account - 1, input);
    case FocusDirection::Down: return focus_nav(nav, input);
    }
    return std::nullopt;
}

FocusMove first_in_zone(const std::string& zone, const MoveInput& input) {
    auto first = focus_first_in_region(zone, input.content);
    if (!first) return {};
    return set_focus(zone, *first);
}

// ---- the guide

int clamped_int(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT32_MAX)); }

std::optional<int> on_air_programme(const std::vector<GuideProgrammeShape>& programmes) {
    const auto on_air = std::find_if(programmes.begin(), programmes.end(), [](const auto& p) { return p.on_air; });
    if (on_air == programmes.end()) return std::nullopt;
    return clamped_int(static_cast<std::size_t>(on_air - programmes.begin()));
}

bool runs_at(const GuideProgrammeShape& programme, double t) {
    return programme.offset_minutes <= t && t < programme.offset_minutes + programme.length_minutes;
}

// The programme of a channel that lines up with time `t`: the one running at `t`, else the one
// on air, else the last that started by `t`, else the first.
int guide_pick(const std::vector<GuideProgrammeShape>& programmes, double t) {
    for (std::size_t i = 0; i < programmes.size(); ++i) {
        if (runs_at(programmes[i], t)) return clamped_int(i);
    }
    if (auto on_air = on_air_programme(programmes)) return *on_air;
    int last = 0;
    for (std::size_t i = 0; i < programmes.size(); ++i) {
        if (programmes[i].offset_minutes <= t) last = clamped_int(i);
    }
    return last;
}

// The time the focus is at on `cell` (channel `row`, programme `column`): the time kept from the
// moves between channels that led here while it lies within the cell, else the present for the
// programme on air, else the cell's start.
double focus_time(const GuideProgrammeShape& cell, double now, const GuideMemory& memory, int row, int column) {
    if (memory.minutes >= 0 && memory.row == static_cast<std::uint64_t>(row) &&
        memory.column == static_cast<std::uint64_t>(column) && runs_at(cell, memory.minutes))
        return memory.minutes;
    if (cell.on_air && now >= 0)
        return std::clamp(now, cell.offset_minutes, cell.offset_minutes + std::max(cell.length_minutes, 0.0));
    return cell.offset_minutes;
}

FocusMove guide_target(FocusPosition to, double minutes = -1) {
    FocusMove move = set_focus("content", to);
    if (to.region == guide_area::kProgrammes)
        move.guide_memory =
            GuideMemory{static_cast<std::uint64_t>(to.row), static_cast<std::uint64_t>(to.column), minutes};
    return move;
}

FocusMove guide_move(FocusDirection d, const MoveInput& input) {
    const GuideShape& guide = input.content.regions.front().guide;
    const auto entry = [&] { return guide_target(guide_entry_target(guide, input.content.guide_memory)); };
    if (input.zone != "content") return entry();
    const bool sidebar = input.layout == SkinLayout::Sidebar;
    const int a = std::max(input.position.region, 0);
    const int r = std::max(input.position.row, 0);
    const int c = std::max(input.position.column, 0);
    const int k = clamped_int(guide.category_ids.size());
    const auto selected = std::find(guide.category_ids.begin(), guide.category_ids.end(), guide.selected_category);
    const int s = selected == guide.category_ids.end() ? 0 : clamped_int(static_cast<std::size_t>(selected - guide.category_ids.begin()));
    const int n = clamped_int(guide.channels.size());
    const auto at = [](int area, int row, int column) { return guide_target({area, row, column}); };
    const FocusMove none;
    using D = FocusDirection;
    switch (a) {
    case guide_area::kPreviewButtons:
        switch (d) {
        case D::Up: return sidebar ? none : current_nav(input);
        case D::Down: return entry();
        case D::Left: return c > 0 ? at(0, 0, c - 1) : (sidebar ? current_nav(input) : none);
        case D::Right: return at(0, 0, c == 0 ? 1 : 2);
        }
        break;
    case guide_area::kCategories:
        switch (d) {
        case D::Up: return r == 0 ? at(guide_area::kSearchField, 0, 0) : at(1, r - 1, 0);
        case D::Down: return at(1, k == 0 ? 0 : std::min(r + 1, k - 1), 0);
        case D::Left: return sidebar ? current_nav(input) : none;
        case D::Right: return entry();
        }
        break;
    case guide_area::kTimeBar:
        switch (d) {
        case D::Up: return at(0, 0, 0);
        case D::Down: return n == 0 ? none : at(guide_area::kProgrammes, 0, on_air_programme(guide.channels.front()).value_or(0));
        case D::Left: return c == 0 ? at(guide_area::kCategories, s, 0) : at(2, 0, c - 1);
        case D::Right: return at(2, 0, c == 0 ? 1 : 2);
        }
        break;
    case guide_area::kProgrammes: {
        if (r >= n) return entry();
        const auto& programmes = guide.channels[static_cast<std::size_t>(r)];
        // Only the programmes in sight are stops: Right on the last one shown stays.
        const int count = clamped_int(shown_programme_count(guide, programmes));
        const int cc = count == 0 ? 0 : std::min(c, count - 1);
        const double t = count == 0 ? 0.0
                                    : focus_time(programmes[static_cast<std::size_t>(cc)], guide.now_minutes,
                                                 input.content.guide_memory, r, cc);
        // To another channel: the programme at the same time, and the time kept for the next move.
        const auto to_channel = [&](int channel) {
            return guide_target({3, channel, guide_pick(guide.channels[static_cast<std::size_t>(channel)], t)}, t);
        };
        switch (d) {
        case D::Up: return r == 0 ? at(guide_area::kTimeBar, 0, 1) : to_channel(r - 1);
        case D::Down:
            if (r + 1 < n) return to_channel(r + 1);
            return guide.has_more ? at(guide_area::kMoreChannels, 0, 0) : none;
        case D::Left: return cc == 0 ? at(guide_area::kCategories, s, 0) : at(3, r, cc - 1);
        case D::Right: return cc + 1 < count ? at(3, r, cc + 1) : none;
        }
        break;
    }
    case guide_area::kMoreChannels:
        return d == D::Up && n > 0 ? at(guide_area::kProgrammes, n - 1, 0) : none;
    case guide_area::kSearchField:
        switch (d) {
        case D::Up: return at(0, 0, 0);
        case D::Down: return k == 0 ? none : at(guide_area::kCategories, 0, 0);
        case D::Left: return sidebar ? current_nav(input) : none;
        case D::Right: return entry();
        }
        break;
    default: break;
    }
    return none;
}

// ---- the page's regions and the details view

std::size_t index_of(int value) { return static_cast<std::size_t>(std::max(value, 0)); }

// True when no region but `region` has a position: the page's one stop.
bool only_stop_in(const FocusMap& map, int region) {
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (i == index_of(region)) continue;
        if (std::ranges::any_of(map[i], [](std::uint32_t width) { return width > 0; })) return false;
    }
    return true;
}

FocusMove move_in_zone(const std::string& zone, FocusDirection d, const MoveInput& input) {
    const bool content = zone == "content";
    if (content && is_guide_page(input.content)) return guide_move(d, input);
    const auto& regions = input.content.regions;
    FocusMap map = content ? focus_map(regions, input.content.layout) : details_focus_map(input.content.details);
    const auto clamped = content ? clamp_page_focus(regions, map, input.position) : clamp_focus(map, input.position);
    if (input.zone != zone || !clamped) return first_in_zone(zone, input);
    const FocusPosition p = *clamped;

    if (content) {
        const RegionShape& region = regions[index_of(p.region)];
        if (region.kind == RegionKind::Calendar) {
            const int blanks = std::max(region.leading_blanks, 0);
            const int week_rows = clamped_int(calendar_week_rows(region.days, region.leading_blanks));
            const bool last_day = (p.row - 1) * 7 + p.column + 1 >= clamped_int(region.days) + blanks;
            if (d == FocusDirection::Right && p.row >= 1 && p.row <= week_rows && region.entries > 0 &&
                (p.column == 6 || last_day))
                return set_content(p.region, week_rows + 1, 0);
            if (d == FocusDirection::Left && p.row > week_rows) {
                const int h = blanks + std::max(region.selected_day, 0);
                return set_content(p.region, h / 7 + 1, h % 7);
            }
        }
        if (region.kind == RegionKind::Row && region.has_region_id) {
            // The row's buttons ("Move up", "Wide cards", "Hide") stand over its last cards, at the
            // header's right end: Up from the last card enters them on "Wide cards", which only
            // changes the cards' look; "Move up" and "Hide" are one step along the buttons. Right
            // on the last card stays, and Up from the other cards leaves the row.
            const int cards = clamped_int(region.cards);
            if (p.row == 0 && (d == FocusDirection::Down || (d == FocusDirection::Left && p.column == 0)) && cards > 0)
                return set_content(p.region, 1, cards - 1);
            if (p.row == 1 && d == FocusDirection::Up && p.column == cards - 1)
                return set_content(p.region, 0, cards::row_button_column(cards::RowButton::Wide));
            if (p.row == 1 && d == FocusDirection::Up) map[index_of(p.region)][0] = 0;
        }
        if (regions.front().kind == RegionKind::Search) {
            std::optional<int> results; // the first region after the search with a position
            for (std::size_t i = 1; i < map.size() && !results; ++i) {
                if (std::any_of(map[i].begin(), map[i].end(), [](std::uint32_t w) { return w > 0; })) results = clamped_int(i);
            }
            if (p.region == 0 && p.row == search_column::kField) {
                // The query field above the key row: up and left as from the key row's first key,
                // down onto that key, right into the results as from a row's last key.
                switch (d) {
                case FocusDirection::Up: return input.layout == SkinLayout::TopBar ? current_nav(input) : FocusMove{};
                case FocusDirection::Down: return set_content(0, search_column::kActionKeys, 0);
                case FocusDirection::Left: return input.layout == SkinLayout::Sidebar ? current_nav(input) : FocusMove{};
                case FocusDirection::Right: return results ? set_content(*results, 0, 0) : set_focus(zone, p);
                }
            }
            if (p.region == 0 && p.row == search_column::kActionKeys && d == FocusDirection::Up)
                return set_content(0, search_column::kField, 0);
            if (p.region > 0) {
                if (d == FocusDirection::Up && p.region == results && p.row == 0) return current_nav(input);
                if (d == FocusDirection::Left && p.column == 0)
                    return set_content(0, std::min(p.row + 1, search_column::kLastLetterRow), 5);
            } else {
                const auto& rows = map.front();
                if (d == FocusDirection::Down &&
                    std::none_of(rows.begin() + p.row + 1, rows.end(), [](std::uint32_t w) { return w > 0; }))
                    return set_focus(zone, p);
                if (d == FocusDirection::Right && p.column + 1 >= static_cast<int>(rows[index_of(p.row)]))
                    return results ? set_content(*results, 0, 0) : set_focus(zone, p);
            }
        }
    }

    // The details' action row is entered from the groups below on its harmless stop (Play), never
    // on the library button that removes a saved title at once; a row with no such stop is
    // passed over.
    if (!content && p.region != 0 && d == FocusDirection::Up) {
        const std::optional<int> entry = details_action_entry(input.content.details);
        if (!entry) map[0][0] = 0;
        const FocusStep up = step_focus(map, p, d);
        if (up.kind == FocusStep::Kind::Moved && up.to.region == 0 && entry) return set_focus(zone, {0, 0, *entry});
    }

    const FocusStep step = step_focus(map, p, d);
    // The notice standing for a page with nothing else on it: every way off it is the chrome's.
    // A notice under a page's rows is left as a row's card is.
    if (content && step.kind != FocusStep::Kind::Moved && regions[index_of(p.region)].kind == RegionKind::Notice &&
        only_stop_in(map, p.region))
        return current_nav(input);
    switch (step.kind) {
    case FocusStep::Kind::Moved: {
        const FocusPosition q = step.to;
        if (!content) return set_focus(zone, q);
        const RegionShape& target = regions[index_of(q.region)];
        if (d == FocusDirection::Down && q.region != p.region && q.row == 0 && target.kind == RegionKind::Row &&
            target.has_region_id && target.cards > 0)
            return set_content(q.region, 1, std::min(p.column, clamped_int(target.cards) - 1));
        if (target.kind == RegionKind::Calendar) {
            const int blanks = std::max(target.leading_blanks, 0);
            const int week_rows = clamped_int(calendar_week_rows(target.days, target.leading_blanks));
            if (q.row >= 1 && q.row <= week_rows) {
                // Coming down into the month from above it (its month buttons, or a region before
                // it) lands on the day chosen (today, when the month is this one), which stays
                // chosen; a move between days chooses the day moved onto.
                const bool entering = d == FocusDirection::Down && (p.region != q.region || p.row == 0);
                if (entering && target.days > 0) {
                    const int chosen = std::clamp(target.selected_day, 0, clamped_int(target.days) - 1) + blanks;
                    return set_content(q.region, chosen / 7 + 1, chosen % 7);
                }
                const int cell = std::max((q.row - 1) * 7 + q.column, blanks);
                FocusMove move = set_content(q.region, cell / 7 + 1, cell % 7);
                move.select_day = std::pair{q.region, cell - blanks};
                return move;
            }
        }
        return set_focus(zone, q);
    }
    case FocusStep::Kind::LeftEdge: return input.layout == SkinLayout::Sidebar ? current_nav(input) : FocusMove{};
    case FocusStep::Kind::TopEdge: return input.layout == SkinLayout::TopBar ? current_nav(input) : FocusMove{};
    case FocusStep::Kind::End: return {};
    }
    return {};
}

} // namespace

FocusMove move_focus(std::string_view direction, const MoveInput& input) {
    const auto d = focus_direction(direction);
    if (!d) return {};
    std::string zone_name;
    if (!input.overlay_open) {
        if (input.view == "page") zone_name = "content";
        if (input.view == "details") zone_name = "details";
    }
    const int nav = std::max(input.nav_index, 0);
    const bool chrome_keys = input.zone == "nav" && !input.overlay_open &&
                             (!zone_name.empty() || input.view == "settings");
    if (chrome_keys) {
        if (auto move = along_sidebar_bottom_row(nav, *d, input)) return *move;
    }
    if (!zone_name.empty()) {
        if (input.zone == "nav") {
            switch (chrome_role(*d, input.layout)) {
            case ChromeRole::Backward: return focus_nav(nav - 1, input);
            case ChromeRole::Forward: return focus_nav(nav + 1, input);
            case ChromeRole::Into: return first_in_zone(zone_name, input);
            case ChromeRole::Away: return {};
            }
        }
        return move_in_zone(zone_name, *d, input);
    }
    if (input.view == "settings" && input.zone == "nav" && !input.overlay_open) {
        switch (chrome_role(*d, input.layout)) {
        case ChromeRole::Backward: return focus_nav(nav - 1, input);
        case ChromeRole::Forward: return focus_nav(nav + 1, input);
        case ChromeRole::Into: return of_kind(FocusMove::Kind::HandToScreen);
        case ChromeRole::Away: return {};
        }
    }
    switch (*d) {
    case FocusDirection::Up: return of_kind(FocusMove::Kind::NextFrame);
    case FocusDirection::Down: {
        FocusMove move = of_kind(FocusMove::Kind::NextFrame);
        move.forward = true;
        return move;
    }
    case FocusDirection::Right: return key_later(Key::Tab);
    case FocusDirection::Left:
        if (input.view == "settings" && input.rect_reports != 0 && !input.hold_rect)
            return of_kind(FocusMove::Kind::LeftCheck);
        return key_later(Key::Backtab);
    }
    return {};
}

} // namespace nortavine::desktop
