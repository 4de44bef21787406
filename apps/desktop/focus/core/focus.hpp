// Where keyboard focus can be on a page, and where it goes after content arrives.
//
// The app, not the toolkit's tab order, places and moves the keyboard focus. A position is
// (zone, region, row, column): zone "content" names the page's regions, "details" the details
// view's four areas, "nav" the chrome (then only the chrome index counts), "other" an element of a
// free-form screen. The focus map says, region by region, how many positions each row has; it is
// built from a plain description of what the page shows (`RegionShape`) each time it is needed and
// never kept.
//
// Everything here is a plain function over plain records; the Qt side reads the window and the
// `FocusState` global, calls these, and writes what they answer.
#pragma once

#include "focus/core/routes.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

struct FocusPosition {
    int region = 0;
    int row = 0;
    int column = 0;
    friend bool operator==(const FocusPosition&, const FocusPosition&) = default;
};

// Region by region, row by row: the number of positions of each row. A row of 0 positions and a
// region without rows cannot take focus.
using FocusMap = std::vector<std::vector<std::uint32_t>>;

enum class FocusDirection : std::uint8_t { Up, Down, Left, Right };
// "up", "down", "left", "right"; any other text is none.
std::optional<FocusDirection> focus_direction(std::string_view text);

// The kinds a page region can have, by their text ("navigation", "hero", ...). Any other text is
// `Other` and takes no focus.
enum class RegionKind : std::uint8_t {
    Navigation,
    Hero,
    Row,
    Grid,
    Filters,
    SettingsGroup,
    Search,
    Notice,
    Calendar,
    Guide,
    ErrorPage, // the page that failed to load: its Retry button (no region text names it)
    Other,
};
RegionKind region_kind(std::string_view kind);

// One programme cell of the guide as focus moves need it.
struct GuideProgrammeShape {
    bool on_air = false;
    double offset_minutes = 0; // start within the guide window
    double length_minutes = 0;
};

// The guide as focus moves need it: its category ids, the chosen one, its channels' programmes.
struct GuideShape {
    std::vector<std::string> category_ids;
    std::string selected_category;
    std::vector<std::vector<GuideProgrammeShape>> channels;
    bool has_more = false;    // "More channels" is shown
    double now_minutes = -1;  // the present within the guide window; below 0 when outside it
    // The minutes the grid shows from the window's start (a small page shows the first two hours
    // of the window); 0 or below: the whole window. A programme that starts later lies out of
    // sight and is no focus stop.
    double shown_minutes = 0;
};

// How many of a channel's programmes (in time order) are focus stops: those that start within
// the minutes the guide shows, and always the first one.
std::size_t shown_programme_count(const GuideShape& guide, const std::vector<GuideProgrammeShape>& programmes);

// What the focus needs to know of one region of the shown page. Fill the fields of its kind;
// the others are ignored.
struct RegionShape {
    RegionKind kind = RegionKind::Other;
    std::size_t tabs = 0;                    // navigation: its entries
    std::size_t cards = 0;                   // row, grid
    bool has_region_id = false;              // row: a customisable row (three buttons above its cards)
    bool has_more = false;                   // grid: the "Load more" button
    std::vector<std::size_t> filter_options; // filters: the option count of each filter
    bool query_empty = true;                 // search: no text typed yet
    std::size_t suggestions = 0;             // search
    std::size_t recent_searches = 0;         // search
    std::size_t days = 0;                    // calendar: days of the month
    int leading_blanks = 0;                  // calendar: blank cells before day 1 (below 0 counts as 0)
    int selected_day = 0;                    // calendar
    std::size_t entries = 0;                 // calendar: entries of the selected day
    GuideShape guide;                        // guide
};

// How a page lays its regions out: the grid's column count (0 counts as 1), and whether the
// filters stand in one row (the discover and anime pages) or one row per filter.
struct FocusLayout {
    std::size_t columns = 1;
    bool filters_in_one_row = false;
};

// The filters stand in one row on the discover page and the anime page.
bool filters_in_one_row(const Route& route);

// The details page's action row, numbered alike by the focus engine and the page: Play is 0 when
// it shows; the library button comes next when it is a focus stop (it saves or removes: "saved"
// or "not-saved"; a "signed-out" button shows but is no stop, an "unavailable" one does not
// show); the trailers follow, one number each.
struct ActionColumns {
    int library = 0;      // the library button's number (meaningful when it is a stop)
    int trailer_base = 0; // the first trailer's number
    bool library_stop = false;
};
ActionColumns details_action_columns(bool has_play, std::string_view library_word);

// The details view: its action buttons, seasons, episodes and related titles. The action row
// counts Play (while its label shows), the library button while it is a stop (its word is
// "saved" or "not-saved") and one button per trailer, numbered as `details_action_columns` says.
struct DetailsShape {
    bool has_play_label = false;
    std::size_t trailers = 0;
    std::string library_word; // "saved", "not-saved", "signed-out", "unavailable"
    std::size_t seasons = 0;
    std::size_t episodes = 0;
    std::size_t related = 0;
    // While the page says it cannot show the title: its buttons, in one row ("Back", with the
    // failure's way on before it); the view has nothing else then. 0 while no error shows.
    std::size_t error_buttons = 0;
};

// The column of the action row where the focus comes into it from elsewhere (from the chips, the
// episodes or the related titles below, from the chrome, or when the details arrive): Play, else
// the first trailer, else the library button while it saves; none when the row holds only a
// library button that removes a saved title at once, which the focus never lands on unless the
// household moves there along the row.
std::optional<int> details_action_entry(const DetailsShape& details);
// Where the focus enters the details view: the action row's entry, else the first item of the
// seasons, the episodes or the related titles; the removing library button only when the view
// has nothing else.
std::optional<FocusPosition> details_entry(const DetailsShape& details);
// True when `position` names the library button while it removes a saved title.
bool details_removes_at(const DetailsShape& details, FocusPosition position);

// Rows of a grid: ceil(count / columns) rows of `columns` (0 counts as 1), the last holding the
// rest, then one row of 1 for "Load more".
std::vector<std::uint32_t> grid_row_widths(std::size_t count, std::size_t columns, bool has_more);
// The calendar's week rows: ceil((days + blanks) / 7), blanks below 0 counting as 0.
std::size_t calendar_week_rows(std::size_t days, int leading_blanks);

// A notice takes no focus, except on a page where nothing else can (there the first notice is
// the page's one position) and at the end of a page of rows (one stop under the last row).
FocusMap focus_map(const std::vector<RegionShape>& regions, const FocusLayout& layout);
FocusMap details_focus_map(const DetailsShape& details);

// The first region with a row of width above 0, its first such row, column 0.
std::optional<FocusPosition> first_focusable(const FocusMap& map);
// The position (negative values counting as 0) with its column limited to its row, when its row
// exists and has width; otherwise the first focusable position; none when nothing can take focus.
std::optional<FocusPosition> clamp_focus(const FocusMap& map, FocusPosition position);

// The search column's rows in region 0 of a page that starts with a "search" region: the query
// field above the key row, the action keys, the six letter rows, then one row per entry of the
// list under the keyboard (recent searches or suggestions).
namespace search_column {
inline constexpr int kField = -1;        // one position, column 0
inline constexpr int kActionKeys = 0;    // "Space", "Delete", "Clear"
inline constexpr int kLastLetterRow = 6; // the keyboard's last row (columns 0..5)
inline constexpr int kFirstListRow = 7;
} // namespace search_column

// True when region 0 of the page is a "search" region.
bool is_search_page(const std::vector<RegionShape>& regions);

// `clamp_focus` for a page's content, knowing its regions: on a search page the field (region
// 0, row -1) stays where it is (column 0), and a list row that is gone (the list shrank, or the
// recent searches gave way to fewer suggestions) gives way to the last row of the column that is
// left: the list's last row, else the keyboard's last row. Any other position as `clamp_focus`.
std::optional<FocusPosition> clamp_page_focus(const std::vector<RegionShape>& regions, const FocusMap& map,
                                              FocusPosition position);

struct FocusStep {
    enum class Kind : std::uint8_t { Moved, LeftEdge, TopEdge, End };
    Kind kind = Kind::End;
    FocusPosition to; // for Moved
    friend bool operator==(const FocusStep&, const FocusStep&) = default;
};
// One step. A position that names no row of width above 0 starts from the first focusable one;
// a column past its row starts from the row's last position. Up and down go to the nearest row of
// width above 0 (same region first, then the regions before from their last row, or after from
// their first), keeping the column within the new row; nothing there is the top edge or the end.
// Left at column 0 is the left edge, right at the row's last position the end.
FocusStep step_focus(const FocusMap& map, FocusPosition position, FocusDirection direction);

// The guide's own areas, numbered as the focus region while the guide page is shown.
namespace guide_area {
inline constexpr int kPreviewButtons = 0; // one row of 3
inline constexpr int kCategories = 1;     // one category per row
inline constexpr int kTimeBar = 2;        // "Earlier", "Now", "Later"
inline constexpr int kProgrammes = 3;     // row = channel, column = programme
inline constexpr int kMoreChannels = 4;
inline constexpr int kSearchField = 5;
} // namespace guide_area

// The programme grid position last focused on the guide; kept for the life of the app. Moving
// between channels keeps the time the focus is at (minutes into the guide window; below 0 when
// the cell's own time counts: its start, or the present for the programme on air).
struct GuideMemory {
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    double minutes = -1;
    friend bool operator==(const GuideMemory&, const GuideMemory&) = default;
};

// Where focus enters the guide: the remembered programme (limited to what is shown), at first the
// programme on air on the first channel, and with no channels the time bar's "Now".
FocusPosition guide_entry_target(const GuideShape& guide, GuideMemory memory);

// The chrome: the page entries, then two fixed positions (the first of them is settings).
std::size_t nav_entry_count(std::size_t entries);
// The entry of the page shown; settings is the first fixed position; anything else is 0.
int current_nav_entry(const std::vector<std::string>& entry_ids, std::string_view current_page_id);
// The ring follows the page shown: when the page `page_id` comes on screen while the focus is in
// zone `zone`, the chrome entry the ring moves to. The page's own entry (settings: the first
// fixed position); none while the focus is elsewhere, or for a page the chrome has no entry for
// (the ring stays where it is).
std::optional<int> nav_entry_following_page(std::string_view zone, const std::vector<std::string>& entry_ids,
                                            std::string_view page_id);
// The chrome index `index` comes to: at most the last position, at least 0.
int clamp_nav_index(int index, std::size_t entries);
// The entry that moving the focus to the chrome ends on, 50 ms after the zone became "nav": a
// negative index means the entry of the page shown.
int focus_navigation_index(int index, int current_entry, std::size_t entries);

// What is shown, as the focus needs it: the page's regions with their layout, the details
// view, and the guide's remembered programme.
struct ShownContent {
    std::vector<RegionShape> regions;
    FocusLayout layout;
    DetailsShape details;
    GuideMemory guide_memory;
};

// True when region 0 of the page is the guide: the guide's own areas then take the focus.
bool is_guide_page(const ShownContent& content);

// ---- placing the focus after content was applied

struct PlacementInput {
    std::string zone;                  // "content" or "details": what was applied
    std::string focus_zone;            // `FocusState` zone now
    FocusPosition current;             // `FocusState` position now
    bool focus_visible = false;        // keys, remote or controller are in use
    bool overlay_open = false;         // a modal overlay covers the window
    bool page_refresh_pending = false; // the page was only reloaded
    ShownContent content;
    // Where the view opens instead of its first focusable position, when that is a focusable
    // position of it (the details view's episode a calendar entry named).
    std::optional<FocusPosition> preferred;
};

struct Placement {
    // `page_refresh_pending` was read: the caller sets it false.
    bool refresh_taken = false;
    // Where to put the focus: write column -1 at once, then on the next turn of the event loop,
    // unless the zone has become "nav" by then, the zone and this position.
    std::optional<FocusPosition> target;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// After a page's regions or a title's details are in place. A page with a settings group keeps
// the focus where the user puts it; on a page nothing happens while the pointer is in use or the
// chrome has the focus; the details view is entered unless the chrome has the focus while keys
// are in use; nothing happens under an overlay. A reload (and Back, which restores the saved
// position) keeps the position, its column limited to the row's new width, or the first
// focusable position when its row is gone or empty; otherwise the guide's entry or the first
// focusable position (on the details view: item 0 of the first group with items), or the
// preferred position where there is one.
Placement focus_in_region(const PlacementInput& input);

// The first position of a zone ("content" or "details"), as moves into a page use it; none when
// nothing there takes focus.
std::optional<FocusPosition> focus_first_in_region(std::string_view zone, const ShownContent& content);

// ---- choosing a calendar day

struct CalendarDayChoice {
    enum class Kind : std::uint8_t {
        Nothing,      // no such day, or nothing to do
        Select,       // make `day` the selected day: refill its entries, re-apply focus after 50 ms,
                      // fetch its posters
        FocusEntries, // the day was already selected: focus its first entry (`entry`)
    };
    Kind kind = Kind::Nothing;
    FocusPosition entry;
    friend bool operator==(const CalendarDayChoice&, const CalendarDayChoice&) = default;
};

struct CalendarDayInput {
    int region = 0;
    int day = 0;                    // the day chosen (below 0 counts as 0)
    std::size_t days = 0;           // days of the month (0: the region has no day lists)
    int selected_day = 0;
    int leading_blanks = 0;
    std::size_t entries_of_day = 0; // entries of the chosen day
    bool focus_visible = false;
};
// Choosing a day selects it; choosing the selected day again moves into its entries when it has
// any and keys are in use.
CalendarDayChoice choose_calendar_day(const CalendarDayInput& input);

} // namespace nortavine::desktop
