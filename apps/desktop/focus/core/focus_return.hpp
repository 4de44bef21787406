// The focus after the overlays close: a menu, a dialog, a picker, the on-screen keyboard or the
// phone panel over the window. When the first of them opens, the focus as it was is the opener;
// when the last of them closes, the focus goes back there, visible while keys were in use, or, when
// the opener is gone, to the first harmless control of the page (a free-form screen's own choice,
// or the first position of the page's focus map).
#pragma once

#include "focus/core/focus.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

// The focus when the first overlay opened.
struct OverlayOpener {
    std::string zone;           // `FocusState.zone`: "content", "details", "nav" or "other"
    FocusPosition position;     // `focusGroup`, `focusRow`, `focusIndex`
    int nav_index = 0;          // `navIndex`
    std::string view;           // the root's `view`
    std::string page;           // the root's `pageId`
    bool keys_in_use = false;   // `keyboardActive`
    friend bool operator==(const OverlayOpener&, const OverlayOpener&) = default;
};

// The window once the last overlay closed.
struct OverlaysClosed {
    std::string view;
    std::string page;
    bool keys_in_use = false;  // `keyboardActive` now
    bool opener_shown = false; // the control that had the keys is still there, shown and enabled
    bool control_focused = false; // a control outside the overlays has taken the keys meanwhile
};

struct FocusReturn {
    enum class Kind : std::uint8_t {
        Nothing,      // a choice opened another view or page: that one places its focus
        Opener,       // the control that had the keys takes them again (a free-form screen's)
        Kept,         // a control of the free-form screen took the keys itself: it keeps them
        Position,     // `zone` and `position` again: kept inside the page, the first position
                      // of the page when its row is gone
        NavEntry,     // the chrome's entry `nav_index`
        ScreenFirst,  // the free-form screen gives its first harmless control the keys
    };
    Kind kind = Kind::Nothing;
    std::string zone;
    FocusPosition position;
    int nav_index = 0;
    // Keys were in use when the overlay opened or are now: the focus shows.
    bool keys_in_use = false;
    friend bool operator==(const FocusReturn&, const FocusReturn&) = default;
};

// Where the focus goes once the last overlay closed. The player keeps its own focus.
FocusReturn focus_after_overlays(const OverlayOpener& opener, const OverlaysClosed& now);

// The place a `Position` return names on the page or details as they are shown now: the same
// place while its row is there (the column limited to the row), else the first place. The guide
// keeps its own areas: the same control while it is there (a channel's programme, a category,
// the time bar, the preview's buttons, "More channels", the search field), else the guide is
// entered as from the navigation. Nothing when the page has no place at all.
std::optional<FocusPosition> position_after_overlays(std::string_view zone, const ShownContent& content,
                                                     FocusPosition position);

} // namespace nortavine::desktop
