/*
 * Works out card, grid and strip geometry, and decides what a card does with each key, pointer or
 * timer event. Nothing is stored here: each function works from its arguments alone, so the caller
 * keeps the state. Scroll offsets run from 0 down to visible width less content width, and the
 * content width has to describe the same cards as the other arguments. For presses, the caller
 * passes in its CardPress, acts on the flags of the returned CardReaction and keeps its `press`
 * for the next event.
 */
#include "kit/core/cards.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop::cards {

namespace {

// A product in double, kept as a 32-bit float: the lengths the cards are laid out with.
double as_length(double value) { return static_cast<double>(static_cast<float>(value)); }

constexpr double kPosterWidth = 123;
constexpr double kPosterHeight = 184.5;
constexpr double kWideWidth = 225;
constexpr double kWideHeight = 126.75;
constexpr double kFeaturedPanel = 184;
// The caption space of 58 and 12 more; the featured figure below is the 184 panel and 20 more.
constexpr double kStripBelowCards = 70;
constexpr double kStripBelowFeatured = 204;
constexpr double kLeftInset = 8;
constexpr double kRightInset = 48;

// NaN compares false with everything, so it would slip through the min, max and clamp calls below;
// infinities become 0 too.
double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }

} // namespace

CardSize card_size(double scale, CardShape shape) {
    const double s = finite_or_zero(scale);
    const bool wide = shape == CardShape::Wide;
    CardSize size;
    size.art_width = as_length((wide ? kWideWidth : kPosterWidth) * s);
    size.art_height = as_length((wide ? kWideHeight : kPosterHeight) * s);
    size.width = size.art_width;
    // The caption space does not grow with the scale: at scale 0 the card is still 58 high.
    size.height = size.art_height + kCaptionSpace;
    return size;
}

CardSize featured_size(double width) {
    const double w = finite_or_zero(width);
    CardSize size;
    size.art_width = w;
    size.art_height = w * 9 / 16;
    size.width = w;
    size.height = size.art_height + kFeaturedPanel;
    return size;
}

// The cap takes over from a viewport of 512.
double featured_width(double viewport_width) { return std::min(finite_or_zero(viewport_width) - 112, kFeaturedMaxWidth); }

double featured_width_in(double viewport_width, double view_height, double lead) {
    const double width = featured_width(viewport_width);
    // Tested before the subtraction, because finite_or_zero would turn "no limit" into a height of
    // 0.
    if (!std::isfinite(view_height)) return width;
    // The lead, the 16:9 picture and the panel, and the margin below, within the list's height.
    const double picture = view_height - finite_or_zero(lead) - kFeaturedPanel - kFeaturedViewMargin;
    // For a height of 400 and a lead of 50 the picture may be 150 high, so the card is at most
    // 266.7 wide.
    return std::max(std::min(width, picture * 16 / 9), 0.0);
}

double strip_height(double scale, CardShape shape, bool featured, double featured_width) {
    if (featured) return finite_or_zero(featured_width) * 9 / 16 + kStripBelowFeatured;
    return card_size(scale, shape).art_height + kStripBelowCards;
}

GridPlace grid_place(int index, int columns, double scale) {
    const int cols = std::max(columns, 1);
    GridPlace place;
    place.line = index >= 0 ? index / cols : -((-index + cols - 1) / cols);
    place.column = index - place.line * cols;
    const CardSize size = card_size(scale, CardShape::Poster);
    place.x = (size.width + kGridGap) * place.column;
    place.y = (size.height + kGridGap) * place.line;
    return place;
}

double strip_content_width(int count, double card_width, int featured_index, double featured_width) {
    if (count <= 0) return kRowEndPadding;
    double width = count * card_width + (count - 1) * kRowSpacing + kRowEndPadding;
    // The featured card replaces an ordinary one, so only the difference in width is added; the
    // gaps stay the same.
    if (featured_index >= 0 && featured_index < count) width += featured_width - card_width;
    return width;
}

std::optional<double> strip_follow(const StripView& strip, const FocusRect& focus) {
    // The band is half-open: an element starting exactly at the strip's bottom edge belongs to
    // what lies below.
    if (focus.y < strip.y || focus.y >= strip.y + strip.height) return std::nullopt;
    // With the strip at 100, the element at 40 and an offset of -300, the result is -232, which
    // puts the element at 108. This edge is tested first, so an element overhanging both sides is
    // aligned by its left.
    if (focus.x < strip.x) return std::min(strip.x - focus.x + strip.offset + kLeftInset, 0.0);
    const double right_limit = strip.x + strip.visible_width - kRightInset;
    const double right = focus.x + focus.width;
    if (right > right_limit)
        return std::max(strip.visible_width - strip.content_width, strip.offset - (right - right_limit));
    return std::nullopt;
}

double featured_strip_offset(int index, double card_width, double featured_width, double visible_width,
                             double content_width) {
    const double left = std::max(index, 0) * (finite_or_zero(card_width) + kRowSpacing);
    if (left + finite_or_zero(featured_width) <= finite_or_zero(visible_width) - kRightInset) return 0;
    // Content narrower than the view would give a positive end; clamp needs its lower bound no
    // higher than its upper one.
    const double end = std::min(finite_or_zero(visible_width) - finite_or_zero(content_width), 0.0);
    // With index 2, cards 100 wide, a featured width of 400 and a view of 600, left is 236 and the
    // offset -228. If the content is only 802 wide, the end stops it at -202.
    return std::clamp(kLeftInset - left, end, 0.0);
}

// Uses the same left edge and "shows whole" test as featured_strip_offset, and the two must stay
// in step. In that function's 802 example the tail is 26; content of 828 then lets the offset
// reach -228.
double featured_strip_tail(int index, double card_width, double featured_width, double visible_width,
                           double content_width) {
    const double left = std::max(index, 0) * (finite_or_zero(card_width) + kRowSpacing);
    const double visible = finite_or_zero(visible_width);
    if (left + finite_or_zero(featured_width) <= visible - kRightInset) return 0;
    // Leading, the featured card stands 8 px inside the left edge: the strip scrolls by
    // left - 8, which its content must allow.
    return std::max(visible + (left - kLeftInset) - finite_or_zero(content_width), 0.0);
}

double strip_rest_offset(double offset, double card_width, double visible_width, double content_width) {
    const double end = std::min(finite_or_zero(visible_width) - finite_or_zero(content_width), 0.0);
    const double at = std::clamp(finite_or_zero(offset), end, 0.0);
    const double pitch = finite_or_zero(card_width) + kRowSpacing;
    // A pitch of 0 or less cannot be divided into cards, and a strip at its start cuts none.
    if (!(pitch > 0) || at >= 0) return at;
    const double shown_from = -at; // the content's x at the strip's left edge
    const double k = std::floor(shown_from / pitch);
    const double into = shown_from - (k * pitch);
    // The edge falls inside card k: it shows whole (back by less than a card).
    if (into > 0 && into < finite_or_zero(card_width)) return k == 0 ? 0.0 : std::min(kLeftInset - (k * pitch), 0.0);
    return at;
}

CardReaction card_key_pressed(CardPress press, CardKey key, bool has_menu, bool auto_repeat) {
    CardReaction out{press};
    switch (key) {
    case CardKey::Activate:
        out.accepted = true;
        if (!has_menu) {
            // Once per press: a held key's repeats would activate again and again.
            out.activate = !auto_repeat;
            return out;
        }
        // Testing key_pending alone is not enough: a long press clears it while the key is still
        // held, and the next repeat would arm a second one.
        if (press.key_pending || auto_repeat) return out;
        out.press.key_pending = true;
        out.press.armed = true;
        return out;
    case CardKey::Menu:
        // Without a menu the key is left unaccepted, so it can go on to others.
        out.accepted = has_menu;
        out.menu = has_menu;
        return out;
    case CardKey::Other: return out;
    }
    return out;
}

CardReaction card_key_released(CardPress press, CardKey key) {
    CardReaction out{press};
    if (key != CardKey::Activate || !press.key_pending) return out;
    out.accepted = true;
    out.press.key_pending = false;
    // A pending press may have been disarmed meanwhile, by pointer movement for instance; its
    // release is then accepted but activates nothing.
    if (press.armed) {
        out.press.armed = false;
        out.activate = true;
    }
    return out;
}

CardReaction card_long_press(CardPress press, bool pointer_down) {
    CardReaction out{press};
    // A timer that fires after the press was disarmed does nothing.
    if (!press.armed) return out;
    out.press.armed = false;
    // The key's later release finds nothing pending, so it does not activate the card as well.
    out.press.key_pending = false;
    out.press.fired = pointer_down;
    out.menu = true;
    return out;
}

CardReaction card_focus_lost(CardPress press) {
    CardReaction out{press};
    // `fired` is kept, so the click ending a long press is still swallowed if the focus has moved
    // away.
    out.press.key_pending = false;
    out.press.armed = false;
    return out;
}

CardReaction card_pointer(CardPress press, CardPointer event, bool has_menu) {
    CardReaction out{press};
    switch (event) {
    case CardPointer::LeftPress:
        if (has_menu) out.press.armed = true;
        return out;
    case CardPointer::LeftRelease:
        // Only the long press ends here; activation by pointer comes from Click.
        if (has_menu) out.press.armed = false;
        return out;
    case CardPointer::RightRelease:
        if (!has_menu) return out;
        out.clear_keyboard = true;
        out.take_focus = true;
        out.menu = true;
        return out;
    case CardPointer::Move:
        out.press.armed = false;
        out.clear_keyboard = true;
        return out;
    case CardPointer::Click:
        // Swallowed once, with no focus or activation; the next click counts again.
        if (press.fired) {
            out.press.fired = false;
            return out;
        }
        out.clear_keyboard = true;
        out.take_focus = true;
        out.activate = true;
        return out;
    case CardPointer::Cancel:
        // A flick took the press over: no long press from it.
        out.press.armed = false;
        return out;
    }
    return out;
}

std::optional<PreviewRect> featured_preview(bool live, double window_x, double window_y, double card_width) {
    if (!live) return std::nullopt;
    return PreviewRect{window_x, window_y, card_width, card_width * 9 / 16};
}

std::string_view row_button_action(RowButton button) {
    switch (button) {
    case RowButton::MoveUp: return "up";
    case RowButton::Wide: return "wide";
    case RowButton::Hide: return "hide";
    }
    return {};
}

std::string_view row_button_label(RowButton button, bool wide_cards) {
    switch (button) {
    case RowButton::MoveUp: return "Move up";
    // The label names what the button switches to, while its action stays "wide" both ways.
    case RowButton::Wide: return wide_cards ? "Posters" : "Wide cards";
    case RowButton::Hide: return "Hide";
    }
    return {};
}

} // namespace nortavine::desktop::cards
