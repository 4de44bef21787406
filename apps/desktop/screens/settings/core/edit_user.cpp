/*
 * Turns the page's state into results without storing anything: key presses become steps, and
 * texts and widths become what is shown or saved. icon_count supplies the kind of count that
 * icon_grid_key checks its index against. edit_user_save takes its icon from shown_icon, so the
 * saved icon follows the same fallback as the displayed one.
 */
#include "screens/settings/core/edit_user.hpp"

namespace nortavine::desktop {
namespace {

constexpr double kIconCell = 84;
constexpr double kIconSpacing = 14;
constexpr double kIconEmoji = 46.2;
constexpr double kIconFullRow = kIconGridColumns * kIconCell + (kIconGridColumns - 1) * kIconSpacing; // 770

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte).
std::size_t utf8_sequence_length(unsigned char lead) {
    // The ranges are tested from the highest down, so each later test can rely on the earlier ones
    // having failed. Bytes from 0xF8 up match no sequence length and fall through to 1.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

} // namespace

IconGridStep icon_grid_key(int index, int count, IconGridKey key, bool repeat) {
    IconGridStep step;
    if (index < 0 || index >= count) {
        // A cell the rows no longer hold: it takes its own keys but moves nowhere.
        step.consumed = key != IconGridKey::Other;
        return step;
    }
    const int column = index % kIconGridColumns;
    switch (key) {
    case IconGridKey::Activate:
        step.consumed = true;
        step.pick = !repeat;
        return step;
    case IconGridKey::Other: return step;
    case IconGridKey::Up:
    case IconGridKey::Down:
    case IconGridKey::Left:
    case IconGridKey::Right: break;
    }
    // Set before a target is known, so an arrow that cannot move still turns keyboard mode on.
    step.keyboard_mode = true;
    switch (key) {
    case IconGridKey::Down:
        // With 12 icons, Down from cell 3 goes to 11, but from cell 5 it would need 13. The target
        // then stays -1 and the key is left unconsumed, even though a shorter row lies below.
        if (index + kIconGridColumns < count) step.target = index + kIconGridColumns;
        break;
    case IconGridKey::Up:
        if (index >= kIconGridColumns) step.target = index - kIconGridColumns;
        break;
    case IconGridKey::Left:
        if (column > 0) step.target = index - 1;
        break;
    case IconGridKey::Right:
        // Right never leaves the grid: at a row's end it is taken and the focus stays.
        step.consumed = true;
        if (column < kIconGridColumns - 1 && index + 1 < count) step.target = index + 1;
        return step;
    case IconGridKey::Activate:
    case IconGridKey::Other: break;
    }
    // Up, Down and Left are consumed just when they found a cell, so at an edge they pass on to
    // the surrounding page.
    step.consumed = step.target >= 0;
    return step;
}

int icon_count(int row_count, int last_first_index, int last_row_size) {
    if (row_count <= 0) return 0;
    // Rows before the last are taken as full: a last row starting at 16 with 3 icons gives 19.
    const int count = last_first_index + last_row_size;
    return count > 0 ? count : 0;
}

std::string shown_icon(std::string_view picked, std::string_view account_icon) {
    return std::string(picked.empty() ? account_icon : picked);
}

std::string preview_name(std::string_view field_text, std::string_view account_name) {
    return std::string(field_text.empty() ? account_name : field_text);
}

std::string icon_stand_in(std::string_view name) {
    std::size_t start = 0;
    while (start < name.size() && (name[start] == ' ' || name[start] == '\t')) ++start;
    if (start == name.size()) return {};
    const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(name[start]));
    // substr stops at the end of the name, so a sequence cut short yields the bytes that are
    // there.
    return std::string(name.substr(start, length));
}

EditUserSave edit_user_save(std::string_view field_text, std::string_view picked, std::string_view account_icon) {
    return {std::string(field_text), shown_icon(picked, account_icon)};
}

IconGridMetrics icon_grid_metrics(double row_width) {
    // The negated comparison also catches NaN, which gets the full-size defaults, as does a width
    // of 770 or more.
    if (!(row_width < kIconFullRow)) return {};
    // A width of 385 gives factor 0.5: cells of 42, gaps of 7, emoji of 23.1. Zero or a negative
    // width shrinks all lengths to 0.
    const double factor = row_width > 0 ? row_width / kIconFullRow : 0;
    return {kIconCell * factor, kIconSpacing * factor, kIconEmoji * factor, kIconSpacing * factor};
}

std::string icon_cell_label(std::string_view icon) {
    std::string label = "Profile icon ";
    label += icon;
    return label;
}

} // namespace nortavine::desktop
