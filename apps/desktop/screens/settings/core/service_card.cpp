/*
 * Decides which pieces a service card shows, measures and places them, and finds where the arrow
 * keys lead inside it. The functions keep no state and work from their arguments. For an entry,
 * service_entry_layout sets widths and button places by way of service_button_row_layout, and
 * service_entry_places then needs that layout and the text's height to give the vertical
 * positions. The key functions read a CardStops, whose line numbers tell which buttons stand side
 * by side, and they prefer buttons for which settings_frame::undoes_work is false. The last
 * functions carry fresh values into fields and rows.
 */
#include "screens/settings/core/service_card.hpp"

#include "screens/settings/core/settings_frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>

namespace nortavine::desktop {
namespace {

// Negative, infinite and NaN lengths count as 0, so one bad measurement cannot spread through the
// sums and comparisons below.
double length_of(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

int entry_count(const CardStops& stops) { return static_cast<int>(stops.entries.size()); }

int entry_buttons(const CardStops& stops, int entry) {
    // An entry outside the list has no buttons, so loops and checks built on this count need no
    // range test of their own.
    if (entry < 0 || entry >= entry_count(stops)) return 0;
    return static_cast<int>(stops.entries[static_cast<std::size_t>(entry)].actions.size());
}

// Tells whether a stop still points at something on the card, with each part checked against its
// own count. The sign-in is a single stop, so its index has to be 0.
bool stop_exists(const CardStops& stops, CardStop stop) {
    switch (stop.part) {
    case CardPart::SignIn: return stops.sign_in && stop.index == 0;
    case CardPart::Field: return stop.index >= 0 && stop.index < stops.fields;
    case CardPart::Entry: return stop.button >= 0 && stop.button < entry_buttons(stops, stop.index);
    case CardPart::Button: return stop.index >= 0 && stop.index < stops.buttons;
    }
    return false;
}

} // namespace

ServiceCardPieces service_card_pieces(const ServiceCardState& state) {
    ServiceCardPieces pieces;
    // The badge text is set before the status, because the status is compared with it.
    if (state.badge) pieces.badge = std::string(service_badge_text(state.connected));
    pieces.title = !state.title.empty();
    // A status that only says what the badge says is not said twice.
    pieces.status = !state.status.empty() && state.status != pieces.badge;
    pieces.sign_in = !state.sign_in_code.empty();
    pieces.qr_picture = pieces.sign_in && !state.qr_code.empty();
    // Fields bring the save and QR buttons with them, so the action row appears even without
    // actions. Save is primary only when it has no action beside it: two fields and no action make
    // it primary, two fields and one action do not.
    const bool fields = state.fields > 0;
    const bool actions = state.actions > 0;
    pieces.action_row = fields || actions;
    pieces.save = fields;
    pieces.save_primary = fields && !actions;
    pieces.qr_button = fields;
    pieces.help = !state.description.empty();
    return pieces;
}

std::string_view service_badge_text(bool connected) { return connected ? "Connected" : "Not connected"; }

std::string sign_in_instruction(std::string_view address) {
    std::string text = "Open ";
    text += address;
    text += " and enter this code";
    return text;
}

std::string sign_in_code_label(std::string_view code) {
    std::string text = "Sign-in code ";
    text += code;
    return text;
}

std::string phone_field_key(std::string_view title, std::string_view field_id) {
    // The title in front keeps fields with the same id on differently titled cards apart.
    std::string key(title);
    key += '/';
    key += field_id;
    return key;
}

double service_header_height(double text_column_height) {
    // The badge's height is the least the inner part can have, so a short or unmeasured text
    // column cannot make the header lower than its badge.
    const double inner = std::max(length_of(text_column_height), kServiceBadgeHeight);
    return std::max(kServiceRowMinHeight, inner + 2 * kServiceRowPadding);
}

double sign_in_panel_height(double instruction_height) {
    return 16 + length_of(instruction_height) + 12 + kSignInQrSide + 16;
}

bool service_field_stacked(double row_width) {
    // What the row has left after the fixed 64 and the field box is the label's room. The field is
    // stacked once that falls below the minimum; exactly the minimum still stands side by side.
    return length_of(row_width) - 2 * 20 - 24 - kServiceFieldBoxWidth < kServiceFieldLabelMinWidth;
}

double service_field_stacked_height(double label_height) {
    const double label = length_of(label_height);
    // A label without height takes its gap of 8 away with it, so no empty strip stays above the
    // box.
    return kServiceRowPadding + (label > 0 ? label + 8 : 0) + 42 + kServiceRowPadding;
}

bool sign_in_row_stacked(double available, double code_width, double button_width) {
    const double need = kSignInQrSide + kServiceButtonSpacing + length_of(code_width) + kServiceButtonSpacing +
                        length_of(button_width);
    // An exact fit stays on one row; only a need above the available width stacks.
    return need > length_of(available);
}

double service_card_height(double blocks_height, bool help, double help_height) {
    // The help gap is added only together with the help, and `help_height` is ignored without it.
    const double box = 2 * kServiceBoxPadding + length_of(blocks_height);
    return help ? box + kServiceHelpGap + length_of(help_height) : box;
}

// Works in two passes: buttons are first cut into lines from left to right, then each line is set
// against the right edge and the lines are stacked. Example with spacing s: three buttons 100 wide
// in a room of 200 + s give the lines [0, 2) and [2, 3), and the third button starts at x = 100 +
// s.
ButtonRowLayout service_button_row_layout(const std::vector<double>& widths, const std::vector<double>& heights,
                                          double available) {
    ButtonRowLayout layout;
    const double room = length_of(available);
    const std::size_t count = widths.size();
    // Each place has the index of its button in `widths`, whichever line it lands on.
    layout.places.resize(count);
    if (count == 0) {
        layout.row_height = kServiceRowMinHeight;
        return layout;
    }

    // Lines first: as many buttons as fit, one at least.
    std::vector<std::pair<std::size_t, std::size_t>> lines; // [first, last)
    std::size_t first = 0;
    double used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = length_of(widths[i]);
        // The first button of a line has no spacing in front of it, so it is measured by its width
        // alone.
        const double need = i == first ? w : used + kServiceButtonSpacing + w;
        // The test `i > first` lets a button wider than the room stand alone on its line; without
        // it an empty line would be recorded before that button.
        if (i > first && need > room) {
            lines.emplace_back(first, i);
            first = i;
            used = w;
        } else {
            used = need;
        }
    }
    // The loop records a line only when the next one begins, so the last line is still open here.
    lines.emplace_back(first, count);

    double y = 0;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const auto [from, to] = lines[line];
        double line_width = 0;
        double line_height = 0;
        for (std::size_t i = from; i < to; ++i) {
            line_width += length_of(widths[i]) + (i > from ? kServiceButtonSpacing : 0);
            // `heights` may be shorter than `widths`; a button without a height adds nothing to
            // its line.
            line_height = std::max(line_height, i < heights.size() ? length_of(heights[i]) : 0);
        }
        // A line wider than the room starts at 0 and runs over on the right, rather than starting
        // at a negative x.
        double x = std::max(room - line_width, 0.0);
        for (std::size_t i = from; i < to; ++i) {
            // `y` is the top of the line, so buttons of different heights on one line share their
            // top edge.
            layout.places[i] = {x, y, static_cast<int>(line)};
            x += length_of(widths[i]) + kServiceButtonSpacing;
        }
        y += line_height;
        // The gap goes between lines and not after the last one, so `height` ends at the last
        // line's bottom.
        if (line + 1 < lines.size()) y += kServiceButtonLineSpacing;
    }
    layout.height = y;
    // The padding is counted in `row_height` only; the places themselves start at y = 0.
    layout.row_height = std::max(kServiceRowMinHeight, y + 2 * kServiceRowPadding);
    return layout;
}

EntryLayout service_entry_layout(const std::vector<double>& widths, const std::vector<double>& heights,
                                 double available) {
    const double room = length_of(available);
    EntryLayout layout;
    layout.text_width = room;
    // Without buttons the text keeps the full width.
    if (widths.empty()) return layout;
    double block = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) block += length_of(widths[i]) + (i > 0 ? kServiceButtonSpacing : 0);
    // The buttons stand beside the text while their single-line width takes no more than half the
    // room. In a room of 400, a block of 180 stands beside it at x = 220, with 220 less the gap
    // for the text; a block of 220 goes under the text and may use all 400.
    if (block <= room / 2) {
        layout.beside = true;
        layout.text_width = std::max(room - block - kServiceEntryGap, 0.0);
        layout.buttons_x = room - block;
        // The row is laid out in the block's own width, so its x values count from the block's
        // left edge; `buttons_x` has to be added to place them in the entry.
        layout.buttons = service_button_row_layout(widths, heights, block);
        return layout;
    }
    layout.buttons = service_button_row_layout(widths, heights, room);
    return layout;
}

EntryPlaces service_entry_places(const EntryLayout& layout, double text_height) {
    const double text = length_of(text_height);
    const bool buttons = !layout.buttons.places.empty();
    const double block = buttons ? layout.buttons.height : 0;
    EntryPlaces places;
    if (!buttons) {
        places.text_y = kServiceRowPadding;
        places.height = text + 2 * kServiceRowPadding;
    } else if (layout.beside) {
        // Beside each other, the lower of the two is centred on the taller. With text 60 high and
        // buttons 40 high, the text starts at the padding, the buttons 10 below that, and the
        // entry is 60 plus both paddings high.
        const double inner = std::max(text, block);
        places.text_y = kServiceRowPadding + (inner - text) / 2;
        places.buttons_y = kServiceRowPadding + (inner - block) / 2;
        places.height = inner + 2 * kServiceRowPadding;
    } else {
        places.text_y = kServiceRowPadding;
        // Under the text, the buttons start from its bottom edge, so a text that wraps onto more
        // lines pushes them down and the entry grows with it.
        places.buttons_y = kServiceRowPadding + text + kServiceEntryUnderGap;
        places.height = places.buttons_y + block + kServiceRowPadding;
    }
    return places;
}

namespace {

// ---- an entry's buttons

int entry_line(const CardStops& stops, int entry, int button) {
    const auto& lines = stops.entries[static_cast<std::size_t>(entry)].lines;
    const auto index = static_cast<std::size_t>(button);
    return button >= 0 && index < lines.size() ? lines[index] : 0;
}

int entry_last_line(const CardStops& stops, int entry) {
    // An entry without buttons answers 0, the same as one with a single line.
    int last = 0;
    for (int b = 0; b < entry_buttons(stops, entry); ++b) last = std::max(last, entry_line(stops, entry, b));
    return last;
}

// Whether an entry's button undoes something, by its action's verb ("delete" of "delete:7").
bool entry_button_undoes(const CardStops& stops, int entry, int button) {
    return settings_frame::undoes_work(
        stops.entries[static_cast<std::size_t>(entry)].actions[static_cast<std::size_t>(button)]);
}

// The first button of the entry's `line` that undoes nothing, else its first button; none when
// the line has no button.
std::optional<CardStop> entry_line_stop(const CardStops& stops, int entry, int line) {
    std::optional<CardStop> first;
    for (int b = 0; b < entry_buttons(stops, entry); ++b) {
        // Buttons are tried in index order, so the leftmost harmless one of the line wins. With
        // "delete:7" first and a harmless button second on a line, the second is chosen.
        if (entry_line(stops, entry, b) != line) continue;
        if (!entry_button_undoes(stops, entry, b)) return CardStop{CardPart::Entry, entry, b};
        if (!first) first = CardStop{CardPart::Entry, entry, b};
    }
    return first;
}

// Down into the entries from above, from entry `after` on: the first line of the next entry that
// has buttons.
std::optional<CardStop> entry_below(const CardStops& stops, int after) {
    // Entries without buttons hold no stop and are stepped over. An `after` of -1 begins the
    // search at the first entry.
    for (int e = after + 1; e < entry_count(stops); ++e)
        if (entry_buttons(stops, e) > 0) return entry_line_stop(stops, e, 0);
    return std::nullopt;
}

// Up into the entries from below, from entry `before` on: the last line of the entry above that
// has buttons.
std::optional<CardStop> entry_above(const CardStops& stops, int before) {
    // Passing the number of entries as `before` begins the search at the last one.
    for (int e = before - 1; e >= 0; --e)
        if (entry_buttons(stops, e) > 0) return entry_line_stop(stops, e, entry_last_line(stops, e));
    return std::nullopt;
}

int button_line(const CardStops& stops, int button) {
    const auto index = static_cast<std::size_t>(button);
    return button >= 0 && index < stops.button_lines.size() ? stops.button_lines[index] : 0;
}

// The first button standing on `line`, if any.
std::optional<CardStop> first_button_on(const CardStops& stops, int line) {
    for (int i = 0; i < stops.buttons; ++i)
        if (button_line(stops, i) == line) return CardStop{CardPart::Button, i};
    return std::nullopt;
}

bool button_undoes(const CardStops& stops, int button) {
    const auto index = static_cast<std::size_t>(button);
    // A button with no action listed counts as one that undoes nothing, so it can be reached by Up
    // and Down.
    return index < stops.button_actions.size() && settings_frame::undoes_work(stops.button_actions[index]);
}

// The first button on `line` that undoes nothing, if any.
std::optional<CardStop> first_harmless_on(const CardStops& stops, int line) {
    for (int i = 0; i < stops.buttons; ++i)
        if (button_line(stops, i) == line && !button_undoes(stops, i)) return CardStop{CardPart::Button, i};
    return std::nullopt;
}

int last_button_line(const CardStops& stops) {
    int last = 0;
    for (int i = 0; i < stops.buttons; ++i) last = std::max(last, button_line(stops, i));
    return last;
}

// Down or Up from a line of the row: the first harmless button of the nearest line that has one,
// in that direction; none when only buttons that undo something are left there (those are
// reached along the row, by Left and Right).
std::optional<CardStop> harmless_line_from(const CardStops& stops, int line, int step) {
    const int last = last_button_line(stops);
    for (int at = line + step; at >= 0 && at <= last; at += step)
        if (auto found = first_harmless_on(stops, at)) return found;
    return std::nullopt;
}

// Into the row from above: its first harmless button, else its first button.
CardStop row_entry(const CardStops& stops) {
    for (int line = 0; line <= last_button_line(stops); ++line)
        if (auto found = first_harmless_on(stops, line)) return *found;
    // This names button 0 without looking whether there is one, so callers test `stops.buttons`
    // first.
    return CardStop{CardPart::Button, 0};
}

} // namespace

// Up and Down run through the card in the order sign-in, fields, entries, button row, and pass
// over parts that are absent. Left and Right move within one entry or within the button row. No
// answer means the key has no target inside the card.
std::optional<CardStop> service_card_key_target(const CardStops& stops, CardStop from, CardKey key) {
    // The check comes first because the helpers for entries index the list directly; a stop kept
    // from before the card lost an entry ends here.
    if (!stop_exists(stops, from)) return std::nullopt;
    const CardStop sign_in{CardPart::SignIn, 0};
    // Down out of the fields (or the sign-in): the first entry with buttons, else the button row.
    const auto below_form = [&stops]() -> std::optional<CardStop> {
        if (auto entry = entry_below(stops, -1)) return entry;
        if (stops.buttons > 0) return row_entry(stops);
        return std::nullopt;
    };
    // Up out of the entries (or the button row): the last field, else the sign-in.
    const auto above_entries = [&stops, sign_in]() -> std::optional<CardStop> {
        if (stops.fields > 0) return CardStop{CardPart::Field, stops.fields - 1};
        if (stops.sign_in) return sign_in;
        return std::nullopt;
    };
    switch (key) {
    case CardKey::Down:
        if (from.part == CardPart::SignIn) {
            if (stops.fields > 0) return CardStop{CardPart::Field, 0};
            return below_form();
        }
        if (from.part == CardPart::Field) {
            if (from.index + 1 < stops.fields) return CardStop{CardPart::Field, from.index + 1};
            return below_form();
        }
        if (from.part == CardPart::Entry) {
            // The entry's own further lines come before the next entry, so a wrapped set of
            // buttons is walked line by line.
            const int line = entry_line(stops, from.index, from.button);
            if (line < entry_last_line(stops, from.index)) return entry_line_stop(stops, from.index, line + 1);
            if (auto next = entry_below(stops, from.index)) return next;
            if (stops.buttons > 0) return row_entry(stops);
            return std::nullopt;
        }
        // The button row is the lowest part, so Down can only move to a lower line of the row
        // itself.
        if (from.part == CardPart::Button) return harmless_line_from(stops, button_line(stops, from.index), 1);
        return std::nullopt;
    case CardKey::Up:
        if (from.part == CardPart::Button) {
            // Higher lines of the row are tried before leaving it. Lines with only undoing buttons
            // are skipped, so Up may go straight from the second line to the entries.
            if (auto above = harmless_line_from(stops, button_line(stops, from.index), -1)) return above;
            if (auto entry = entry_above(stops, entry_count(stops))) return entry;
            return above_entries();
        }
        if (from.part == CardPart::Entry) {
            // The mirror of Down: first the line above in the same entry, then the last line of an
            // earlier entry with buttons, then the fields or the sign-in.
            const int line = entry_line(stops, from.index, from.button);
            if (line > 0) return entry_line_stop(stops, from.index, line - 1);
            if (auto previous = entry_above(stops, from.index)) return previous;
            return above_entries();
        }
        if (from.part == CardPart::Field) {
            if (from.index > 0) return CardStop{CardPart::Field, from.index - 1};
            if (stops.sign_in) return sign_in;
        }
        return std::nullopt;
    case CardKey::Left:
        // Left and Right go by index, not by line, so they pass from the end of one line to the
        // start of the next. They also stop on buttons that undo something, which Up and Down
        // avoid in the button row.
        if (from.part == CardPart::Button && from.index > 0) return CardStop{CardPart::Button, from.index - 1};
        if (from.part == CardPart::Entry && from.button > 0) return CardStop{CardPart::Entry, from.index, from.button - 1};
        return std::nullopt;
    case CardKey::Right:
        if (from.part == CardPart::Button && from.index + 1 < stops.buttons)
            return CardStop{CardPart::Button, from.index + 1};
        if (from.part == CardPart::Entry && from.button + 1 < entry_buttons(stops, from.index))
            return CardStop{CardPart::Entry, from.index, from.button + 1};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CardStop> service_card_first_stop(const CardStops& stops) {
    if (stops.sign_in) return CardStop{CardPart::SignIn, 0};
    if (stops.fields > 0) return CardStop{CardPart::Field, 0};
    // A harmless button in a later entry goes before an undoing one in an earlier entry: if entry
    // 0 has only "delete:7" and entry 1 a harmless button, entry 1 is the stop.
    for (int e = 0; e < entry_count(stops); ++e)
        for (int b = 0; b < entry_buttons(stops, e); ++b)
            if (!entry_button_undoes(stops, e, b)) return CardStop{CardPart::Entry, e, b};
    // Reached when no entry has a harmless button; an entry with buttons is still preferred to the
    // button row.
    if (auto entry = entry_below(stops, -1)) return entry;
    for (int i = 0; i < stops.buttons; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (index >= stops.button_actions.size() || !settings_frame::undoes_work(stops.button_actions[index]))
            return CardStop{CardPart::Button, i};
    }
    return std::nullopt;
}

// Searches from the bottom of the card upwards: the button row, the entries, the last field, then
// the sign-in.
std::optional<CardStop> service_card_last_stop(const CardStops& stops) {
    int last_line = 0;
    for (int i = 0; i < stops.buttons; ++i) last_line = std::max(last_line, button_line(stops, i));
    // Lines are searched from the lowest up, but buttons within a line from the first on, so the
    // answer is the leftmost harmless button of the lowest line that has one.
    for (int line = last_line; line >= 0; --line) {
        for (int i = 0; i < stops.buttons; ++i) {
            const auto index = static_cast<std::size_t>(i);
            const bool undoes = index < stops.button_actions.size() && settings_frame::undoes_work(stops.button_actions[index]);
            if (button_line(stops, i) == line && !undoes) return CardStop{CardPart::Button, i};
        }
    }
    if (auto entry = entry_above(stops, entry_count(stops))) return entry;
    if (stops.fields > 0) return CardStop{CardPart::Field, stops.fields - 1};
    if (stops.sign_in) return CardStop{CardPart::SignIn, 0};
    // Nothing but buttons that undo something (a lone "Disconnect"): the card is entered all the
    // same, or the household could not reach it by the arrows at all.
    if (stops.buttons > 0) return first_button_on(stops, last_line);
    return std::nullopt;
}

std::string service_field_start_text(const FieldShown& field) { return field.secret ? std::string() : field.value; }

// Decides what a field on screen takes over when the service's state is read again, by comparing
// the last shown state with the fresh one. `touched` tells whether the user has typed in it.
FieldRefresh service_field_refresh(const FieldShown& before, const FieldShown& fresh, bool touched) {
    if (fresh.secret) {
        // Turned secret: a text the user did not type (the service's old plain value) goes.
        if (!before.secret && !touched) return {true, std::string(), false};
        // A field that is still secret, or one the user has typed in, is left alone, so a refresh
        // cannot wipe a half-typed secret.
        return {};
    }
    // Only a change on the service's side counts. With the same value as before, the text being
    // typed survives the refresh.
    if (before.secret == fresh.secret && before.value == fresh.value) return {};
    // The fresh value replaces the field's text even if the user had typed there, and the answer
    // passes `touched` on. A field that was secret and is now plain also comes here, even when
    // both values are equal.
    return {true, fresh.value, touched};
}

// Secret rows stay in the list and lose only their value, so the phone form can still ask for them
// without the stored text being sent along.
std::vector<PhoneRow> service_phone_rows(std::vector<PhoneRow> rows) {
    for (PhoneRow& row : rows)
        if (row.secret) row.value.clear();
    return rows;
}

std::vector<CardRowEdit> service_card_row_edits(const std::vector<CardRowEntry>& shown,
                                                const std::vector<CardRowEntry>& fresh) {
    // Rows are matched by their id, so a row whose other contents changed is still the same row to
    // row_edits.
    return row_edits(shown, fresh, [](const CardRowEntry& row) -> const std::string& { return row.id; });
}

} // namespace nortavine::desktop
