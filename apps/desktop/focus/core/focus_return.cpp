#include "focus/core/focus_return.hpp"

namespace nortavine::desktop {

FocusReturn focus_after_overlays(const OverlayOpener& opener, const OverlaysClosed& now) {
    FocusReturn back;
    back.keys_in_use = opener.keys_in_use || now.keys_in_use;
    if (now.view == "player") return {};
    // A choice that opened another view or page leaves the focus to it.
    if (now.view != opener.view || now.page != opener.page) return {};
    if (opener.zone == "nav") {
        back.kind = FocusReturn::Kind::NavEntry;
        back.nav_index = opener.nav_index;
    } else if (opener.zone == "other") {
        back.kind = now.opener_shown      ? FocusReturn::Kind::Opener
                    : now.control_focused ? FocusReturn::Kind::Kept
                                          : FocusReturn::Kind::ScreenFirst;
    } else if (opener.zone == "content" || opener.zone == "details") {
        back.kind = FocusReturn::Kind::Position;
        back.zone = opener.zone;
        back.position = opener.position;
    } else {
        return {};
    }
    return back;
}

} // namespace nortavine::desktop
