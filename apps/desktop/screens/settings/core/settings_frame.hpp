// The settings frame's rules, without Qt: which page and description a section shows, the
// account line under "Settings", the section list's selection and keys, the frame's widths and
// how far the content column scrolls to keep the focused control in view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop::settings_frame {

// The description under a section's heading; "" for an id no page handles. Appearance says where
// its choices are kept: for the profile in use once an account is signed in, for a guest only
// the skin beyond this session.
std::string_view section_description(std::string_view section_id, bool signed_in);

// The page a section shows (exact, case-sensitive ids): "account", "profiles",
// "edit-user-notice" (edit-user while nobody is signed in), "edit-user", "downloads", "playback",
// "subtitles", "addons", "services", "appearance", "about"; "" for any other id.
std::string_view section_page(std::string_view section_id, bool signed_in);

// "Guest" while nobody is signed in; else the name, followed by " · Master" for the master.
std::string account_line(bool signed_in, std::string_view name, bool is_master);

// The requested section clamped into 0 … count − 1; 0 for an empty list.
int selected_section(int requested, int count);

// index + delta, kept inside the 32-bit range.
int moved_index(int index, int delta);

// ---- the first focus of a page or card
// A control names what it does with its `focusAction` ("" for one that changes nothing stored:
// a field, a choice, "Save"). Those that undo the household's work: "sign-out", "disconnect",
// "unlink", "delete", "remove"; an action on one thing of a list names it after its verb
// ("delete:7", a download's "Delete" or "Clear") and undoes as that verb does.
bool undoes_work(std::string_view action);
// The control a page or card opens with, among its controls in their order: the first that
// undoes nothing; none when every control does (the keys then stay with the section list).
std::optional<std::size_t> first_harmless(const std::vector<std::string>& actions);

// Geometry of the frame (logical pixels): the panel is 272 wide, 32 from the content area, with
// 48 of padding left and right; the content area keeps at least 50, the column at most 900.
// Where that panel would leave the page less than kComfortableContent (the page of the narrowest
// window with the top bar), the panel is the list of the sections' icons alone, 72 wide, with 24
// of padding and 24 before the page: beside the sidebar at 860 the page keeps 468, not 212.
inline constexpr double kPanelWidth = 272;
inline constexpr double kFrameSpacing = 32;
inline constexpr double kFramePadding = 48;
inline constexpr double kCompactPanelWidth = 72;
inline constexpr double kCompactSpacing = 24;
inline constexpr double kCompactPadding = 24;
inline constexpr double kComfortableContent = 460;
inline constexpr double kContentMinimum = 50;
inline constexpr double kContentMaximum = 900;
inline constexpr double kScrollMargin = 24;

struct FrameColumns {
    bool compact = false;               // the panel shows the sections' icons alone
    double padding = kFramePadding;     // left of the panel (and right of the content area)
    double panel = kPanelWidth;
    double content_x = kFramePadding + kPanelWidth + kFrameSpacing; // where the content area starts
    double content_area = kContentMinimum;
};
FrameColumns frame_columns(double frame_width);

double content_area_width(double frame_width);
double content_width(double content_area_width);
// The content area's height: the frame's less 32 above and below, never negative.
double content_area_height(double frame_height);

// Keeping the focused control in view. The rectangle (x, y, height) and the area's top-left
// corner (ox, oy) are window coordinates; `offset` is the viewport's offset (0 at the top,
// negative further down), `area` the visible height and `viewport` the content's height. Answers
// the new offset, or nothing when the control lies left of the area (the section list) or
// already inside it with 24 to spare. The offset never goes above 0 nor below area − viewport
// (content shorter than the area stays at its top). `lead` is how far above the control its card
// begins (the card's heading): moving up, the heading shows with the control whenever the two
// fit between the margins. The page's first control (`first`) shows the page's top with it,
// and its last (`last`) the page's end (a note under its last card), whenever the two fit in the
// area together: nothing of the page's title or end stays cut off once the keys come to its edge.
struct FocusedRect {
    double x = 0;
    double y = 0;
    double height = 0;
    double lead = 0;
    bool first = false;
    bool last = false;
};
struct ScrollArea {
    double x = 0;
    double y = 0;
    double offset = 0;
    double height = 0;
    double viewport = 0;
};
std::optional<double> follow_focus(FocusedRect rect, ScrollArea area);

// A section row's keys. A key of the table is taken even when it does nothing; `Other` is not.
enum class RowKey { Up, Down, Left, Right, Return, Space, Other };
enum class RowAction { None, Move, Enter, Leave };
struct RowKeyAnswer {
    bool accepted = false;
    RowAction action = RowAction::None;
    int delta = 0; // −1 or +1 for Move
    friend bool operator==(const RowKeyAnswer&, const RowKeyAnswer&) = default;
};
RowKeyAnswer section_row_key(RowKey key, int index, int count, bool top_bar_layout);

} // namespace nortavine::desktop::settings_frame
