#include "kit/core/cards.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

namespace nortavine::desktop::cards {
namespace {

// A row's header buttons stand in one order, which is also each one's focus column: the focus
// moves and ContentRow.qml both read it from kRowButtons.
TEST(RowButtons, OneOrderNamesEachButtonItsColumnActionAndLabels) {
    struct Case {
        RowButton button;
        int column;
        std::string_view action;
        std::string_view posters_label;
        std::string_view wide_label;
    };
    const Case cases[] = {
        {RowButton::MoveUp, 0, "up", "Move up", "Move up"},
        {RowButton::Wide, 1, "wide", "Wide cards", "Posters"},
        {RowButton::Hide, 2, "hide", "Hide", "Hide"},
    };
    ASSERT_EQ(kRowButtons.size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(row_button_column(c.button), c.column) << c.action;
        EXPECT_EQ(kRowButtons[static_cast<std::size_t>(c.column)], c.button) << c.action;
        EXPECT_EQ(row_button_action(c.button), c.action);
        EXPECT_EQ(row_button_label(c.button, false), c.posters_label) << c.action;
        EXPECT_EQ(row_button_label(c.button, true), c.wide_label) << c.action;
    }
}

TEST(CardSizes, PerCardScaleAndShape) {
    struct Case {
        double scale;
        CardShape shape;
        double art_width;
        double art_height;
    };
    const Case cases[] = {
        {0.7, CardShape::Poster, 86.1, 129.15},     {0.85, CardShape::Poster, 104.55, 156.825},
        {1.0, CardShape::Poster, 123, 184.5},       {1.15, CardShape::Poster, 141.45, 212.175},
        {0.7, CardShape::Wide, 157.5, 88.725},      {0.85, CardShape::Wide, 191.25, 107.7375},
        {1.0, CardShape::Wide, 225, 126.75},        {1.15, CardShape::Wide, 258.75, 145.7625},
    };
    for (const Case& c : cases) {
        const CardSize size = card_size(c.scale, c.shape);
        const auto tag = ::testing::Message() << "scale " << c.scale << (c.shape == CardShape::Wide ? " wide" : " poster");
        // Kept as 32-bit floats: equal to the product's float, within a float's step of the figure.
        EXPECT_EQ(size.art_width, static_cast<double>(static_cast<float>(c.art_width))) << tag;
        EXPECT_NEAR(size.art_width, c.art_width, 1e-4) << tag;
        EXPECT_NEAR(size.art_height, c.art_height, 1e-4) << tag;
        EXPECT_EQ(size.width, size.art_width) << tag;
        EXPECT_EQ(size.height, size.art_height + 58) << tag;
    }
    EXPECT_NEAR(card_size(0.7, CardShape::Poster).height, 187.15, 1e-4);
    EXPECT_NEAR(card_size(1.0, CardShape::Wide).height, 184.75, 1e-4);
}

TEST(CardSizes, FeaturedCardAndStripHeights) {
    const CardSize featured = featured_size(400);
    EXPECT_EQ(featured.width, 400);
    EXPECT_EQ(featured.art_height, 225);
    EXPECT_EQ(featured.height, 409);

    EXPECT_EQ(strip_height(1.0, CardShape::Poster, true, 400), 429);
    EXPECT_EQ(strip_height(1.0, CardShape::Poster, false, 400), 254.5);
    EXPECT_EQ(strip_height(1.0, CardShape::Wide, false, 400), 196.75);
    EXPECT_EQ(strip_height(0.7, CardShape::Wide, true, 368), 368.0 * 9 / 16 + 204) << "the featured height ignores the scale";

    EXPECT_EQ(featured_width(480), 368);
    EXPECT_EQ(featured_width(512), 400);
    EXPECT_EQ(featured_width(1672), 400);
}

// The featured card on a low page: the gap above its row, the row's header and the whole card
// (the Play button at the panel's foot) fit the page's list with 16 px clear below.
TEST(CardSizes, FeaturedWidthForTheListHeight) {
    struct Case {
        const char* what;
        double viewport;
        double view_height;
        double lead;
        double width;
    };
    const Case cases[] = {
        // 860 x 560 with the top bar: the list under the 80 px hero band is 412 high; a row with
        // its buttons leads by 36 + 34 + 6. 400 wide the card needed 76 + 409 = 485.
        {"860 x 560, top bar", 812, 412, 76, (412 - 76 - 184 - 16) * 16.0 / 9},
        // beside the sidebar the list is 480 high: a little narrower than 400
        {"860 x 560, sidebar", 564, 480, 76, (480 - 76 - 184 - 16) * 16.0 / 9},
        {"1920 x 1080: the width rule", 1824, 900, 76, 400},
        {"a narrow viewport: the width rule", 480, 2000, 76, 368},
        {"no list height: no limit", 1824, std::numeric_limits<double>::quiet_NaN(), 76, 400},
        {"no room at all: 0, never negative", 1824, 100, 76, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(featured_width_in(c.viewport, c.view_height, c.lead), c.width) << c.what;
        if (!std::isfinite(c.view_height) || c.width <= 0) continue;
        // The lead and the card fit, clear of both edges.
        EXPECT_LE(c.lead + featured_size(c.width).height + kFeaturedViewMargin, c.view_height + 1e-9) << c.what;
    }
}

TEST(CardSizes, GridPlaces) {
    struct Case {
        int index;
        int columns;
        double scale;
        int line;
        int column;
        double x;
        double y;
    };
    const Case cases[] = {
        {7, 6, 1.0, 1, 1, 145, 264.5},
        {7, 3, 1.0, 2, 1, 145, 529},
        {0, 3, 1.0, 0, 0, 0, 0},
        {5, 0, 1.0, 5, 0, 0, 5 * 264.5}, // no columns counts as one
        {-1, 3, 1.0, -1, 2, 290, -264.5}, // the remainder is never negative
    };
    for (const Case& c : cases) {
        const GridPlace place = grid_place(c.index, c.columns, c.scale);
        EXPECT_EQ(place.line, c.line) << c.index << "/" << c.columns;
        EXPECT_EQ(place.column, c.column) << c.index << "/" << c.columns;
        EXPECT_DOUBLE_EQ(place.x, c.x) << c.index << "/" << c.columns;
        EXPECT_DOUBLE_EQ(place.y, c.y) << c.index << "/" << c.columns;
    }
}

TEST(StripFollow, KeepsTheFocusedCardInView) {
    // A strip at (48, 500), 1000 wide, 254.5 high, 3000 of content.
    const StripView strip{48, 500, 254.5, 1000, 3000, 0};
    StripView scrolled = strip;
    scrolled.offset = -500;
    struct Case {
        const char* what;
        StripView strip;
        FocusRect focus;
        std::optional<double> target;
    };
    const Case cases[] = {
        {"a card ending at 1100 of a 1000 wide strip scrolls it left by 148 (1100 - 952)",
         strip, {48 + 977, 500, 123}, -148.0},
        {"a card starting 30 left of the strip scrolls it right by 38 (30 + 8)",
         scrolled, {48 - 30, 500, 123}, -462.0},
        {"the first card after a scroll: back to 0, not 8 past it", scrolled, {48 - 500, 500, 123}, 0.0},
        {"the last card: as far as the content goes", strip, {48 + 2829, 500, 123}, -2000.0},
        {"a card wider than what is left: never past the end", strip, {48 + 2829, 500, 400}, -2000.0},
        {"in view: nothing", strip, {48 + 141, 500, 123}, std::nullopt},
        {"ending exactly 48 inside the right edge: nothing", strip, {48 + 829, 500, 123}, std::nullopt},
        {"the row's buttons above the strip: nothing", strip, {48 + 977, 460, 123}, std::nullopt},
        {"the next row below: nothing", strip, {48 + 977, 754.5, 123}, std::nullopt},
        {"the strip's last line of pixels still counts", strip, {48 + 977, 754, 123}, -148.0},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_follow(c.strip, c.focus), c.target) << c.what;
}

// While the focused card is the featured one the strip stands where no card before it shows
// cut: a 564 px strip of 123 px posters, the featured card 400 wide.
TEST(StripFollow, TheFeaturedCardLeadsTheStrip) {
    struct Case {
        const char* what;
        int index;
        double content_width;
        double offset;
    };
    const Case cases[] = {
        {"the first card: the strip's start", 0, 3000, 0},
        {"the second card, 25 px too wide for the start: it leads, the first goes whole", 1, 3000, -133},
        {"a card far along leads", 7, 3000, -(7 * 141 - 8)},
        {"never past the end", 7, 1200, 564 - 1200},
        {"a short row: as far as it goes", 1, 589, -25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(featured_strip_offset(c.index, 123, 400, 564, c.content_width), c.offset) << c.what;
    // A wider strip shows the second card featured whole beside the first: the start.
    EXPECT_EQ(featured_strip_offset(1, 123, 400, 1000, 3000), 0);
}

// A row of two cards (or a card near a row's end) stopped at the end with the card before the
// featured one cut at the left edge: the room after the cards lets the featured card lead.
TEST(StripFollow, RoomForTheFeaturedCardToLead) {
    struct Case {
        const char* what;
        int index;
        double content_width;
        double tail;
    };
    const Case cases[] = {
        // two posters and the featured 400: 123 + 18 + 400 + 48 = 589; leading needs 564 + 133
        {"two cards, the second featured", 1, 589, 564 + 133 - 589},
        {"a card near the end", 7, 1200, 564 + 7 * 141 - 8 - 1200},
        {"a long row reaches far enough", 7, 3000, 0},
        {"the first card shows at the start", 0, 589, 0},
    };
    for (const Case& c : cases) {
        const double tail = featured_strip_tail(c.index, 123, 400, 564, c.content_width);
        EXPECT_EQ(tail, c.tail) << c.what;
        // With that room the featured card leads: 8 px inside the left edge, or at the start.
        const double offset = featured_strip_offset(c.index, 123, 400, 564, c.content_width + tail);
        EXPECT_EQ(offset, c.index == 0 ? 0 : 8 - c.index * 141) << c.what;
    }
    // A strip wide enough shows the second card whole beside the first: no room needed.
    EXPECT_EQ(featured_strip_tail(1, 123, 400, 1000, 589), 0);
}

// A row the focus has left rests with no card cut at its left edge: 123 px posters at a 141 px
// pitch in a 564 px strip of 3000.
TEST(StripFollow, ARowTheFocusLeftRestsOnAWholeCard) {
    struct Case {
        const char* what;
        double offset;
        double rest;
    };
    const Case cases[] = {
        {"at the start", 0, 0},
        {"the first card cut: the start", -60, 0},
        {"a card 8 px inside the edge stays", -(3 * 141 - 8), -(3 * 141 - 8)},
        {"the edge in the gap before a card stays", -(3 * 141 - 10), -(3 * 141 - 10)},
        {"the fourth card cut: it shows whole, 8 inside", -(3 * 141 + 50), -(3 * 141 - 8)},
        {"a card flush with the edge stays", -(3 * 141), -(3 * 141)},
        {"past the end: the end, then whole", -2900, -(int((3000 - 564) / 141) * 141 - 8)},
        {"past the start: the start", 30, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_rest_offset(c.offset, 123, 564, 3000), c.rest) << c.what;
    // A row shorter than its strip rests at its start.
    EXPECT_EQ(strip_rest_offset(-40, 123, 564, 400), 0);
}

TEST(StripFollow, ContentWidth) {
    EXPECT_EQ(strip_content_width(0, 123, -1, 400), 48);
    EXPECT_EQ(strip_content_width(3, 123, -1, 400), 3 * 123 + 2 * 18 + 48);
    EXPECT_EQ(strip_content_width(3, 123, 1, 400), 400 + 2 * 123 + 2 * 18 + 48);
    EXPECT_EQ(strip_content_width(3, 123, 5, 400), 3 * 123 + 2 * 18 + 48) << "a featured index past the row";
}

CardReaction reaction(CardPress press, bool accepted, bool activate = false, bool menu = false) {
    CardReaction r;
    r.press = press;
    r.accepted = accepted;
    r.activate = activate;
    r.menu = menu;
    return r;
}

TEST(CardInput, KeysPressed) {
    const CardPress idle{};
    const CardPress pending{true, true, false};
    const CardPress fired_by_pointer{false, false, true};
    struct Case {
        const char* what;
        CardPress press;
        CardKey key;
        bool has_menu;
        bool repeat;
        CardReaction expected;
    };
    const Case cases[] = {
        {"no menu: Return activates on the press", idle, CardKey::Activate, false, false, reaction(idle, true, true)},
        {"no menu: a held key's repeats are taken and do nothing", idle, CardKey::Activate, false, true, reaction(idle, true)},
        {"menu: Return arms the long press", idle, CardKey::Activate, true, false, reaction(pending, true)},
        {"menu: a second press while pending does nothing", pending, CardKey::Activate, true, false, reaction(pending, true)},
        {"menu: a repeat never arms", idle, CardKey::Activate, true, true, reaction(idle, true)},
        {"menu: Menu asks for it", idle, CardKey::Menu, true, false, reaction(idle, true, false, true)},
        {"no menu: Menu goes on", idle, CardKey::Menu, false, false, reaction(idle, false)},
        {"any other key goes on", pending, CardKey::Other, true, false, reaction(pending, false)},
        {"a swallowed click stays swallowed by keys", fired_by_pointer, CardKey::Activate, false, false,
         reaction(fired_by_pointer, true, true)},
    };
    for (const Case& c : cases) EXPECT_EQ(card_key_pressed(c.press, c.key, c.has_menu, c.repeat), c.expected) << c.what;
}

TEST(CardInput, ReleaseLongPressAndFocus) {
    const CardPress idle{};
    const CardPress pending{true, true, false};
    const CardPress pending_after_fire{true, false, false};
    EXPECT_EQ(card_key_released(pending, CardKey::Activate), reaction(idle, true, true)) << "a short press activates";
    EXPECT_EQ(card_key_released(pending_after_fire, CardKey::Activate), reaction(idle, true)) << "after the menu: nothing";
    EXPECT_EQ(card_key_released(idle, CardKey::Activate), reaction(idle, false)) << "no press pending: goes on";
    EXPECT_EQ(card_key_released(pending, CardKey::Other), reaction(pending, false));

    EXPECT_EQ(card_long_press(pending, false), reaction(idle, false, false, true)) << "held 600 ms by key: the menu";
    EXPECT_EQ(card_long_press(CardPress{false, true, false}, true), reaction(CardPress{false, false, true}, false, false, true))
        << "held by the pointer: its click will be swallowed";
    EXPECT_EQ(card_long_press(idle, true), reaction(idle, false)) << "a late tick after disarming does nothing";

    EXPECT_EQ(card_focus_lost(pending), reaction(idle, false));
    EXPECT_EQ(card_key_released(card_focus_lost(pending).press, CardKey::Activate), reaction(idle, false))
        << "focus lost while held: the release is not taken";
}

TEST(CardInput, Pointer) {
    const CardPress idle{};
    const CardPress armed{false, true, false};
    const CardPress fired{false, false, true};
    struct Case {
        const char* what;
        CardPress press;
        CardPointer event;
        bool has_menu;
        CardPress after;
        bool activate;
        bool menu;
        bool focus_and_clear;
    };
    const Case cases[] = {
        {"left press arms on a card with a menu", idle, CardPointer::LeftPress, true, armed, false, false, false},
        {"left press does nothing without a menu", idle, CardPointer::LeftPress, false, idle, false, false, false},
        {"left release disarms", armed, CardPointer::LeftRelease, true, idle, false, false, false},
        {"right release asks for the menu", idle, CardPointer::RightRelease, true, idle, false, true, true},
        {"right release without a menu does nothing", idle, CardPointer::RightRelease, false, idle, false, false, false},
        {"moving while pressed disarms", armed, CardPointer::Move, true, idle, false, false, false},
        {"a click activates", idle, CardPointer::Click, true, idle, true, false, true},
        {"the click ending a long press is swallowed", fired, CardPointer::Click, true, idle, false, false, false},
        {"a flick taking the press over disarms", armed, CardPointer::Cancel, true, idle, false, false, false},
    };
    for (const Case& c : cases) {
        const CardReaction r = card_pointer(c.press, c.event, c.has_menu);
        EXPECT_EQ(r.press, c.after) << c.what;
        EXPECT_EQ(r.activate, c.activate) << c.what;
        EXPECT_EQ(r.menu, c.menu) << c.what;
        EXPECT_EQ(r.take_focus, c.focus_and_clear) << c.what;
        EXPECT_FALSE(r.accepted) << c.what;
    }
    EXPECT_TRUE(card_pointer(armed, CardPointer::Move, false).clear_keyboard);
}

TEST(FeaturedPreview, LiveAreaAsItIs) {
    EXPECT_EQ(featured_preview(false, 0, 0, 400), std::nullopt);
    EXPECT_EQ(featured_preview(true, 0, -100, 500), (PreviewRect{0, -100, 500, 281.25}))
        << "partly above the window: written unchanged";
    EXPECT_EQ(featured_preview(true, 48, 300, 400), (PreviewRect{48, 300, 400, 225}));
}

} // namespace
} // namespace nortavine::desktop::cards
