// Moving up and down on screens without a focus map (forms, the settings view): walk the
// toolkit's focus chain with Tab or Backtab, one key at a time, reading the rectangle each newly
// focused element reports, until the element on the next row whose centre lies closest to the
// start's is found; then step back to it.
//
// The arithmetic is here; the Qt side injects the keys and reads `FocusState` between them:
//
//   TabSearch s = start_tab_search(forward, rect, focusSerial);   // after holdRect := true
//   for (;;) {
//       send_key(s.forward ? Tab : Backtab);
//       auto verdict = tab_search_after_key(s, focusSerial, rect);
//       if (verdict == Continue) continue;
//       verdict == Finish ? finish_focus_search(s.found, s.best_step, s) : abandon_focus_search(s);
//       break;
//   }
#pragma once

#include "input/core/keys.hpp"

#include <cstdint>

namespace nortavine::desktop {

struct FocusRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const FocusRect&, const FocusRect&) = default;
};

// A walk never takes more than this many keys.
inline constexpr int kTabSearchMaxSteps = 80;

struct TabSearch {
    bool forward = true;
    FocusRect start;
    int last_reports = 0; // `focusSerial` when the last key was handled
    int steps = 0;        // keys sent so far
    bool found = false;
    double best_distance = 0; // horizontal, between centres
    int best_step = 0;
    bool row_found = false;
    double row_centre = 0; // vertical centre of the first row ahead
};

// What up or down does on such a screen. Before any element reported a rectangle, or while a walk
// runs, a single plain Tab or Backtab on the next turn; otherwise a walk from the reported
// rectangle (the caller sets `holdRect` and starts it on the next turn).
struct NextFrameStart {
    bool walk = false;
    Key key = Key::Tab; // without a walk
    TabSearch search;   // with a walk
};
NextFrameStart focus_next_frame(bool forward, int rect_reports, bool hold_rect, FocusRect rect);

enum class SearchVerdict : std::uint8_t { Continue, Finish, Abandon };
// Called right after each injected key with `focusSerial` and the focus rectangle.
SearchVerdict tab_search_after_key(TabSearch& search, int rect_reports, FocusRect rect);

// The end of a walk: `holdRect` := false always; then, when found, either report the current
// rectangle again (the best element was the last one reached) or send `keys` × `key` back to it.
struct FocusSearchEnd {
    bool report_again = false;
    int keys = 0;
    Key key = Key::Backtab;
    // After an abandoned walk: one plain step on the next turn.
    bool plain_step = false;
    Key plain_key = Key::Tab;
    friend bool operator==(const FocusSearchEnd&, const FocusSearchEnd&) = default;
};
FocusSearchEnd finish_focus_search(bool found, int best_step, const TabSearch& search);
// The walk met an element that reports no rectangle before finding anything: back to the start,
// then one plain step.
FocusSearchEnd abandon_focus_search(const TabSearch& search);

// Left on the settings view: after one Backtab, accept the element when it reported, sits on the
// start's row and lies to its left (`holdRect` := false, report its rectangle); otherwise undo
// with Tab, `holdRect` := false, and hand the focus to the screen (zone "other", request + 1).
bool left_focus_accepted(FocusRect start, int last_reports, int rect_reports, FocusRect rect);

} // namespace nortavine::desktop
