// Rows and cards without Qt: the sizes of poster, wide, featured and grid cards for a card scale,
// the height of a row's strip, how a row's strip follows the focused card, what a card does with
// Return, Space, Menu, the pointer and its 600 ms long press, and where a featured card's preview
// plays. The QML rows and cards (ui/ContentRow.qml, ui/TitleCard.qml ...) ask these through the
// CardLayout singleton (src/card_layout.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nortavine::desktop::cards {

// ---- sizes

// Gap between two cards of a row, and the space after a row's last card.
inline constexpr double kRowSpacing = 18;
inline constexpr double kRowEndPadding = 48;
// Gap between two grid cards, across and down.
inline constexpr double kGridGap = 22;
// Space under a card's artwork for its two caption lines.
inline constexpr double kCaptionSpace = 58;
// The featured card is never wider than this.
inline constexpr double kFeaturedMaxWidth = 400;

enum class CardShape : std::uint8_t { Poster, Wide };

struct CardSize {
    double art_width = 0;
    double art_height = 0;
    double width = 0;  // the card: as wide as its artwork
    double height = 0; // artwork and captions
};

// A card at a card scale: a 2:3 poster of 123 x 184.5 or a wide frame of 225 x 126.75, times the
// scale. The artwork lengths are products in double kept as 32-bit floats (86.1 x 129.15 at 0.7).
CardSize card_size(double scale, CardShape shape);
// The featured card `width` wide: a 16:9 picture over a 184 px panel.
CardSize featured_size(double width);
// A row's featured width: the viewport less 112, at most 400.
double featured_width(double viewport_width);
// The same on a page whose list of rows is `view_height` high, where what shows above the card
// with it (the gap above its row, the row's header and the space under it) is `lead` high: no
// wider than lets the lead and the whole featured card (its picture and panel, the Play button
// last) show in the list with 16 px clear below, never below 0. A height that is no number sets
// no limit (a row off any page list).
double featured_width_in(double viewport_width, double view_height, double lead);
// The room kept clear below a featured card in the page's list.
inline constexpr double kFeaturedViewMargin = 16;
// The height of a row's strip: the featured card's picture + 204 while the row shows one, else the
// card's artwork + 70.
double strip_height(double scale, CardShape shape, bool featured, double featured_width);

// ---- grid cards

struct GridPlace {
    int line = 0;   // floor(index / columns)
    int column = 0; // index mod columns, never negative
    double x = 0;
    double y = 0;
};

// Where the card at `index` sits in a grid of `columns` (below 1 counts as 1): lines of cards
// 22 px apart across and down.
GridPlace grid_place(int index, int columns, double scale);

// ---- a row's strip

// The width of a row's cards laid out 18 px apart with 48 px after the last; one of them may be
// the featured card (`featured_index` −1 for none).
double strip_content_width(int count, double card_width, int featured_index, double featured_width);

struct StripView {
    double x = 0;             // the strip's top-left corner, window coordinates
    double y = 0;
    double height = 0;        // the strip's height
    double visible_width = 0; // the visible part of the strip
    double content_width = 0; // the laid-out cards with their end padding
    double offset = 0;        // scroll offset: 0 or negative
};

struct FocusRect {
    double x = 0;
    double y = 0;
    double width = 0;
};

// The offset the strip scrolls to so that the focused element (window coordinates) is in view:
// 8 px inside the left edge, or 48 px inside the right edge, never past either end of the strip.
// Nothing when the element is not in the strip's band (the row's buttons, other rows) or is in
// view already.
std::optional<double> strip_follow(const StripView& strip, const FocusRect& focus);

// Where the strip stands while its focused card is the featured one (the card at `index`, every
// card before it `card_width` wide), once the cards have their sizes: at its start when the
// featured card shows whole there, 48 px inside the right edge; else the featured card 8 px
// inside the left edge, so that no card before it shows cut; never past the end.
double featured_strip_offset(int index, double card_width, double featured_width, double visible_width,
                             double content_width);
// The room a strip `visible_width` wide needs after its cards (`content_width`, the end padding
// with them) for its featured card at `index` to lead when it does not show whole at the start:
// a short row (two cards, the second featured) or a card near the end would otherwise stop at
// the end with the card before it cut at the left edge. 0 when the cards reach far enough or
// the featured card shows at the start.
double featured_strip_tail(int index, double card_width, double featured_width, double visible_width,
                           double content_width);

// Where a strip of cards `card_width` wide (none featured) rests once the focus has left its row,
// from its scroll `offset` (0 or negative): within its ends, and with no card cut at its leading
// edge: a card the left edge cuts shows whole, 8 px inside it (the start for the first card).
double strip_rest_offset(double offset, double card_width, double visible_width, double content_width);

// ---- a card's keys and pointer

enum class CardKey : std::uint8_t { Activate /* Return, Enter, Space */, Menu, Other };
enum class CardPointer : std::uint8_t { LeftPress, LeftRelease, RightRelease, Move, Click, Cancel };

// The state of a card's press: a Return or Space press waiting for its release (cards with a
// menu), the long-press timer running, and a long press fired while the pointer was down (the
// click that ends it is swallowed).
struct CardPress {
    bool key_pending = false;
    bool armed = false;
    bool fired = false;
    friend bool operator==(const CardPress&, const CardPress&) = default;
};

struct CardReaction {
    CardPress press;
    bool accepted = false;       // the key goes no further
    bool activate = false;       // the card is activated
    bool menu = false;           // the card's menu is asked for
    bool take_focus = false;     // the card takes the keyboard focus (pointer use)
    bool clear_keyboard = false; // focus rings hide: the pointer is in use
    friend bool operator==(const CardReaction&, const CardReaction&) = default;
};

// A key pressed on the card. Without a menu Return and Space activate on the press, once: the
// key's auto-repeats are taken and ignored. With a menu they arm the long press and activate on
// the release; the Menu key asks for the menu.
CardReaction card_key_pressed(CardPress press, CardKey key, bool has_menu, bool auto_repeat);
// A key released on the card: the release of an armed press activates, that of a fired one only
// ends it.
CardReaction card_key_released(CardPress press, CardKey key);
// The long-press timer fired: the menu is asked for; a pointer still down swallows its click.
CardReaction card_long_press(CardPress press, bool pointer_down);
// The card lost the keyboard focus: a pending press and the timer end.
CardReaction card_focus_lost(CardPress press);
// The pointer on the card. Presses and releases count only on cards with a menu.
CardReaction card_pointer(CardPress press, CardPointer event, bool has_menu);

// ---- a row's buttons

// The buttons at the right end of an arrangeable row's header, in the order they stand there,
// which is also their focus column on the header's line: "Move up", "Wide cards" ("Posters" on a
// row of wide cards) and "Hide". ContentRow.qml makes its buttons from this list (CardLayout's
// `rowButtons`), and the focus moves name a button by it.
enum class RowButton : std::uint8_t { MoveUp, Wide, Hide };
inline constexpr std::array<RowButton, 3> kRowButtons{RowButton::MoveUp, RowButton::Wide, RowButton::Hide};
// The button's focus column: its place in kRowButtons.
constexpr int row_button_column(RowButton button) {
    for (std::size_t i = 0; i < kRowButtons.size(); ++i)
        if (kRowButtons[i] == button) return static_cast<int>(i);
    return -1;
}
// What the button asks of the row ("up", "wide", "hide"), and its label.
std::string_view row_button_action(RowButton button);
std::string_view row_button_label(RowButton button, bool wide_cards);

// ---- the featured card's preview

struct PreviewRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

// Where a featured card's video plays while its item plays behind the window (`live`): its 16:9
// picture area at the card's window position, written as it is (a card scrolled partly out of the
// window gives negative values). Nothing while the item is not live.
std::optional<PreviewRect> featured_preview(bool live, double window_x, double window_y, double card_width);

} // namespace nortavine::desktop::cards
