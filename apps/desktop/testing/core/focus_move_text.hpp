// What the focus-move tables share: the move that changes nothing, and a move written out for a
// failure message.
#pragma once

#include "focus/core/focus_moves.hpp"

#include <sstream>
#include <string>

namespace nortavine::desktop::focus_move_text {

inline const FocusMove kStay{};

inline std::string describe(const FocusMove& m) {
    std::ostringstream out;
    out << "kind " << static_cast<int>(m.kind) << " zone '" << m.zone << "' (" << m.to.region << "," << m.to.row << ","
        << m.to.column << ") nav " << m.nav_index << " forward " << m.forward << " key " << static_cast<int>(m.key);
    if (m.select_day) out << " day " << m.select_day->first << "/" << m.select_day->second;
    if (m.guide_memory) out << " guide " << m.guide_memory->row << "/" << m.guide_memory->column;
    return out.str();
}

} // namespace nortavine::desktop::focus_move_text
