// The page host's rules without Qt: which of its page slots exist for the shown page, the sizes
// its slots share (hero band, search panel, grid columns, region heights), how the page's
// vertical list of sections is cut (grids into lines of cards) and spaced, and where the list
// scrolls when the keyboard focus moves.
//
// The QML page host reads these through the `PageLayout` singleton and the section model
// (src/page_sections.hpp); nothing here keeps state.
#pragma once

#include "focus/core/focus.hpp"
#include "focus/core/focus_scroll.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- which slots exist

// What the host looks at to choose its slots: the kinds of the first two regions (empty when the
// region is absent), how many regions there are, and the page-wide values.
struct PageSlotInput {
    std::size_t region_count = 0;
    std::string first_kind;
    std::string second_kind;
    bool has_error = false;   // `pageMessage` is not empty: loading the page failed
    bool has_title = false;   // `pageTitle` is not empty
    bool loading = false;     // `pageLoading`
    bool home_page = false;   // `pageIsHome`
};

// The facts derived from the first regions and the slots they choose. Every flag is one
// condition of its own; a hidden scroll area still exists.
struct PageSlots {
    bool first_is_guide = false;
    bool first_is_search = false;
    bool first_is_hero = false;
    bool settings_page = false;
    int calendar_index = -1;

    bool error_page = false;
    bool settings_header_page = false;
    bool guide_slot = false;
    bool calendar_slot = false;
    bool home_slot = false;
    bool search_slot = false;
    bool scroll_area_shown = false;
    bool message_page = false; // the page heading, first section of the list
    bool placeholder_page = false;
    bool loading_page = false;
    friend bool operator==(const PageSlots&, const PageSlots&) = default;
};

PageSlots page_slots(const PageSlotInput& input);

// The discover and anime pages show their filters as drop-downs in one row.
bool discover_page(std::string_view page_id);

// ---- sizes

// The height a row region asks for: its cards (wide or poster) at `card_scale` plus 116 for its
// header and spacing.
double region_row_height(bool wide_cards, double card_scale);

// The hero band of a page whose first region is a hero: tall enough that the next two rows fit
// below it, or that the first fits and the second peeks in; with `compact` (a previewed card is
// shown) no taller than max(page height - 500, 80). `wide1`/`wide2`: regions 1 and 2 show wide
// cards (an absent region counts as posters).
struct HeroHeights {
    double fit = 0;  // both rows fit below
    double peek = 0; // the second row peeks in
    double base = 0;
    double height = 0;
    friend bool operator==(const HeroHeights&, const HeroHeights&) = default;
};
HeroHeights hero_heights(double page_height, bool wide1, bool wide2, double card_scale, bool compact);

// The search panel at the left of a search page: 0.24 of the page width within 260..360, plus
// the 48 page margin; 0 on other pages.
double search_panel_width(bool first_is_search, double page_width);

// Card columns of a grid on a page `page_width` wide whose content starts `left` in: columns of
// one card (123 x scale) 22 apart within the page margins of 48, at least 1; a width that is not
// a number gives 1, one beyond the int range the largest int.
int grid_columns(double page_width, double left, double card_scale);

// ---- the grid's lines and "Load more"

// Lines of `columns` cards (below 1 counts as 1): ceil(count / columns).
std::size_t grid_lines(std::size_t count, int columns);
// The focus row of "Load more" under a grid: the line after the last line of cards.
int load_more_row(std::size_t count, int columns);
// Where the focus goes once "Load more" has added cards after the first `count_before`: the first
// new card. With fewer cards the focus clamp of the page's reload keeps it in the grid.
FocusPosition focus_after_load_more(int region, std::size_t count_before, int columns);

// Height of one line of grid cards: the poster card with its two text lines.
double grid_line_height(double card_scale);
// Horizontal distance between two cards of a line.
double grid_card_pitch(double card_scale);

// ---- the sections of the page's vertical list

enum class SectionKind : std::uint8_t {
    Message,    // the page heading
    Row,        // ContentRow
    Hero,       // a hero region below the top
    Filters,    // FilterBar or FilterChipsRow
    Notice,     // NoticeRegion
    GridHeader, // the grid's title
    GridLine,   // `count` cards from `first`
    LoadMore,   // under a grid with more titles
    Navigation, // the tiles of a "navigation" region
};
std::string_view section_kind_name(SectionKind kind);

// What the sections are cut from: one entry per region.
struct RegionOutline {
    std::string kind;
    bool has_title = false;
    bool has_more = false;
    std::size_t cards = 0;
};

struct PageSection {
    SectionKind kind = SectionKind::Row;
    int region = -1;        // -1 for the heading
    int line = 0;           // GridLine: its line; LoadMore: the focus row (the line after the last)
    std::size_t first = 0;  // GridLine: the first card's index in the region's cards
    std::size_t count = 0;  // GridLine: its cards
    double gap = 0;         // space above the section
    friend bool operator==(const PageSection&, const PageSection&) = default;
};

// Between regions.
inline constexpr double kRegionSpacing = 36;
// Between the pieces of one region.
inline constexpr double kPieceSpacing = 16;
// Below one line of grid cards (the last one too).
inline constexpr double kGridLineSpacing = 22;
// Below the last section.
inline constexpr double kListBottomInset = 64;
// A hero region below the top of a page is exactly this high.
inline constexpr double kHeroRegionHeight = 600;
// The "Load more" button.
inline constexpr double kLoadMoreHeight = 42;

// The page's sections in list order: the heading (when `message`), then per region: a row, a
// hero region after the first, the filters (unless a calendar page hides them: `hide_filters`),
// a notice, a navigation row, a grid as its header (with a title), its lines and "Load more". A hero at index 0
// lives in the hero band above the list; kinds with no piece here give no section.
std::vector<PageSection> page_sections(const std::vector<RegionOutline>& regions, int columns, bool message,
                                       bool hide_filters);

// The section that holds the focus row `row` of region `region`, or -1: the grid's line `row`
// (its "Load more" after the last line), any other region's first section.
int section_of(const std::vector<PageSection>& sections, int region, int row);

// ---- keeping the focused element in view

// The focus is on the chrome, or (with keys in use) on region 0 of a hero page: the page shows
// its top.
bool at_page_top(bool keyboard_active, std::string_view zone, int focus_group, bool first_is_hero);

} // namespace nortavine::desktop
