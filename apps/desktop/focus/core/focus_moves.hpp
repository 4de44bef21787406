// What an arrow key does to the focus: between the chrome and the page, within and between the
// page's regions, through the search keys, the calendar and the guide, and, on screens without
// a focus map, by walking the toolkit's focus chain.
//
// `move_focus` answers what to write; the Qt side reads `FocusState` and the window into a
// `MoveInput`, sets `keyboardActive`, and carries the answer out.
#pragma once

#include "focus/core/focus.hpp"
#include "frame/core/skins.hpp"
#include "input/core/keys.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace nortavine::desktop {

struct MoveInput {
    std::string view;          // what the window shows: "page", "details", "settings", "player", ...
    bool overlay_open = false; // a modal overlay covers the window
    SkinLayout layout = SkinLayout::Sidebar;
    // `FocusState` now.
    std::string zone;
    FocusPosition position;
    int nav_index = -1;
    int rect_reports = 0; // `focusSerial`
    bool hold_rect = false;
    // The chrome: the number of page entries and the entry of the page shown.
    std::size_t nav_entries = 0;
    int current_nav_entry = 0;
    // The page or details shown; `layout.columns` is the caller's column count.
    ShownContent content;
};

struct FocusMove {
    enum class Kind : std::uint8_t {
        Nothing,
        SetFocus,     // write `zone` and `to` (zone, region, row, column in that order)
        FocusNav,     // zone "nav", chrome entry `nav_index` (already limited to the chrome)
        HandToScreen, // zone "other" and `focusRequest` + 1: a free-form screen takes the focus
        NextFrame,    // walk the focus chain one row: forward (down) or backward (up)
        SendKeyLater, // inject `key` (Tab or Backtab) on the next turn of the event loop
        LeftCheck,    // `holdRect` := true, then check a Backtab on the next turn (same row, left)
    };
    Kind kind = Kind::Nothing;
    std::string zone;
    FocusPosition to;
    int nav_index = 0;
    bool forward = false;
    Key key = Key::Tab;
    // With SetFocus on a calendar day: select that day (region, day index) after writing.
    std::optional<std::pair<int, int>> select_day;
    // With SetFocus on the guide's programme grid: remember it before writing.
    std::optional<GuideMemory> guide_memory;

    friend bool operator==(const FocusMove&, const FocusMove&) = default;
};

// One arrow key. `direction` is "up", "down", "left" or "right"; any other text does nothing.
FocusMove move_focus(std::string_view direction, const MoveInput& input);

} // namespace nortavine::desktop
