// The guide grid's looks: which fill and edge a programme cell shows, how far its progress bar
// runs, whether a channel tile is marked as the one playing in the preview, and which channel row
// the list must bring on screen so that the cell at the focus position exists to take the keys.
//
// Every function here is pure: it keeps no state and never fails.
#pragma once

#include <vector>

namespace nortavine::desktop {

// ---- a programme cell

enum class GuideCellFill {
    AccentStrong, // on now, under the pointer or holding the keyboard focus: the accent at 32 %
    Accent,       // on now: the accent at 22 %
    Hovered,      // under the pointer: white at 14 %
    Finished,     // the surface colour
    Coming,       // still to come (and the placeholder cell): the raised surface colour
};
enum class GuideCellEdge {
    Ring,     // 2 px in the text colour: keyboard focus while keys are in use
    Selected, // 1.5 px in the accent: the page's selected programme
    Rest,     // 1 px white at 8 %
};

struct GuideCellState {
    bool on_air = false;
    bool finished = false;
    bool hovered = false;
    bool ring = false;     // holds the keyboard focus while keys are in use
    bool selected = false; // the page's selected channel and programme
};

struct GuideCellLook {
    GuideCellFill fill = GuideCellFill::Coming;
    GuideCellEdge edge = GuideCellEdge::Rest;
    double border_width = 1;
    friend bool operator==(const GuideCellLook&, const GuideCellLook&) = default;
};

// The first matching rule wins, for the fill and for the edge apart.
GuideCellLook guide_cell_look(const GuideCellState& state);

// The width of the on-now bar along the cell's bottom edge: the cell's width times the part
// already aired, that part held to 0 … 1 (a value outside it, or not a number, never draws the bar
// past the cell or backwards).
double guide_progress_width(double cell_width, double progress);

// The programme the preview pane describes on a channel before a cell has been chosen (the ring
// has not entered the guide yet): the one on air, else the first still to come, else the first.
// The guide window opens half an hour before now, so its first cell is often one that has ended.
struct GuideCellTime {
    bool on_air = false;
    bool finished = false;
};
int guide_described_programme(const std::vector<GuideCellTime>& programmes);

// ---- the time marks

// Which marks the timeline shows: every `stride`-th one from the first. 1 while a mark and an
// 8 px gap fit between neighbours `tick_spacing` apart; in a narrow grid, where the labels would
// run into each other, every 2nd, 3rd, … so that the shown ones stand apart. 1 for a spacing or a
// label width that is not a positive number.
int guide_tick_stride(double tick_spacing, double widest_label);

// ---- a channel row

// True only while a channel plays in the preview and it is this row's.
bool guide_tile_previewing(bool preview_playing, int preview_channel, int row);

// The channel row to bring into the list so the programme cell at the focus position can be made
// and take the keys: the position's row while it names a programme cell (zone "content", group 3)
// of a channel that exists; −1 otherwise.
int guide_row_to_reveal(bool zone_is_content, int group, int row, int channel_count);

} // namespace nortavine::desktop
