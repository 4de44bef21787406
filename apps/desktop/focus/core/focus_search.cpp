/*
 * Decides, one injected key at a time, where an up or down walk along the focus chain ends and
 * which keys lead back to the element it picks. The caller owns the `TabSearch`:
 * `focus_next_frame` fills it, `tab_search_after_key` updates it after each key, and one of the
 * two end functions turns its final state into return keys. Nothing here sends a key or keeps
 * state between calls.
 */
#include "focus/core/focus_search.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

namespace {

double centre_y(const FocusRect& r) { return r.y + r.height * 0.5; }
double centre_x(const FocusRect& r) { return r.x + r.width * 0.5; }
Key walk_key(bool forward) { return forward ? Key::Tab : Key::Backtab; }
Key back_key(bool forward) { return forward ? Key::Backtab : Key::Tab; }

} // namespace

NextFrameStart focus_next_frame(bool forward, int rect_reports, bool hold_rect, FocusRect rect) {
    NextFrameStart start;
    if (rect_reports == 0 || hold_rect) {
        start.key = walk_key(forward);
        return start;
    }
    start.walk = true;
    start.search.forward = forward;
    start.search.start = rect;
    start.search.last_reports = rect_reports;
    return start;
}

SearchVerdict tab_search_after_key(TabSearch& s, int rect_reports, FocusRect r) {
    ++s.steps;
    // An unchanged count means the element just reached reported nothing, so `r` still describes
    // an earlier one and must not be measured. `steps` already includes this key, so the way back
    // covers the silent element too.
    if (rect_reports == s.last_reports) return s.found ? SearchVerdict::Finish : SearchVerdict::Abandon;
    s.last_reports = rect_reports;
    // A start 40 high centred at 100 gives 20: centres from 80 to 120 count as its own row, and
    // going forward 121 is ahead and 79 behind.
    const double tolerance = std::max(s.start.height * 0.5, 4.0);
    const double cy = centre_y(r);
    const double dy = cy - centre_y(s.start);
    const bool ahead = s.forward ? dy > tolerance : dy < -tolerance;
    const bool behind = s.forward ? dy < -tolerance : dy > tolerance;
    // Behind: the chain wrapped round to the other end of the screen.
    if (behind) return SearchVerdict::Finish;
    const auto next = [&] { return s.steps >= kTabSearchMaxSteps ? SearchVerdict::Finish : SearchVerdict::Continue; };
    if (!ahead) return next();
    const double dx = std::abs(centre_x(r) - centre_x(s.start));
    if (!s.row_found) {
        s.row_found = true;
        s.row_centre = cy;
        s.found = true;
        s.best_distance = dx;
        s.best_step = s.steps;
        return next();
    }
    // A further row, or moving away from the start's centre along the row: the best is behind us.
    if (std::max(r.height * 0.5, 4.0) <= std::abs(cy - s.row_centre) || dx >= s.best_distance) return SearchVerdict::Finish;
    // Distances of 120, 40 and 60 at steps 3, 4 and 5 leave `best_step` at 4; the third ends the
    // walk, and `finish_focus_search` sends 5 - 4 = 1 key back.
    s.best_distance = dx;
    s.best_step = s.steps;
    return next();
}

FocusSearchEnd finish_focus_search(bool found, int best_step, const TabSearch& search) {
    FocusSearchEnd end;
    end.key = back_key(search.forward);
    if (!found) return end;
    // Equal only when the step limit ended the walk on the best element itself.
    if (best_step == search.steps) {
        end.report_again = true;
    } else {
        end.keys = std::max(search.steps - best_step, 0);
    }
    return end;
}

FocusSearchEnd abandon_focus_search(const TabSearch& search) {
    FocusSearchEnd end;
    end.key = back_key(search.forward);
    end.keys = search.steps;
    end.plain_step = true;
    end.plain_key = walk_key(search.forward);
    return end;
}

bool left_focus_accepted(FocusRect start, int last_reports, int rect_reports, FocusRect rect) {
    return rect_reports != last_reports &&
           std::abs(centre_y(rect) - centre_y(start)) < std::max(start.height * 0.5, 4.0) &&
           centre_x(rect) < centre_x(start);
}

} // namespace nortavine::desktop
