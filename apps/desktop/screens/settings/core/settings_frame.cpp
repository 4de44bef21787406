/*
 * Answers the settings frame's questions from plain values: what a section id shows, where the
 * columns stand, how far to scroll and what a key or an action means. The functions keep no state,
 * so the caller holds the selection and the scroll offset and passes them in again. Section ids
 * are matched against constant tables, and the views handed back point to constant text, not into
 * the caller's strings.
 */
#include "screens/settings/core/settings_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace nortavine::desktop::settings_frame {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kDescriptions{{
    {"account", "Who is using Nortavine, and who can change its settings."},
    {"profiles", "Separate libraries and history inside this account."},
    {"edit-user", "Your account's name and picture."},
    {"downloads", "What this account saved to watch offline, and what is still on its way."},
    {"playback", "What happens when you press Play."},
    {"subtitles", "How subtitles look in the player."},
    {"addons", "Where catalogs and streams come from."},
    {"services", "Accounts and keys for connected services."},
    {"appearance", "Look, layout and size. Saved for this profile."},
    {"about", "The modules in this build."},
}};

constexpr std::array<std::string_view, 9> kPlainPages{"account", "profiles",   "downloads", "playback", "subtitles",
                                                      "addons",  "services",   "appearance", "about"};

double finite_or(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

std::string_view section_description(std::string_view section_id, bool signed_in) {
    // Tested before the table, whose "appearance" text speaks of a profile and so holds only for a
    // signed-in account.
    if (section_id == "appearance" && !signed_in)
        return "Look, layout and size. The skin is kept on this computer; the window mode and the card size until "
               "Nortavine closes.";
    for (const auto& [id, text] : kDescriptions)
        if (id == section_id) return text;
    return {};
}

std::string_view section_page(std::string_view section_id, bool signed_in) {
    if (section_id == "edit-user") return signed_in ? "edit-user" : "edit-user-notice";
    // Hands back the table's own id rather than the argument, so the view stays valid after the
    // caller's string is gone.
    for (std::string_view id : kPlainPages)
        if (id == section_id) return id;
    return {};
}

std::string account_line(bool signed_in, std::string_view name, bool is_master) {
    if (!signed_in) return "Guest";
    std::string line(name);
    if (is_master) line += " \u00b7 Master";
    return line;
}

int selected_section(int requested, int count) {
    // std::clamp needs a lower bound that is not above the upper one; an empty list would hand it
    // 0 and -1.
    if (count <= 0) return 0;
    return std::clamp(requested, 0, count - 1);
}

int moved_index(int index, int delta) {
    // Added in 64 bits because an int sum could overflow, which is undefined: the largest int plus
    // 1 stays the largest int.
    const std::int64_t sum = static_cast<std::int64_t>(index) + delta;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

FrameColumns frame_columns(double frame_width) {
    const double width = finite_or(frame_width, 0);
    FrameColumns columns;
    // The fixed parts take 400, so a frame of 860 leaves exactly 460 and keeps the wide panel; one
    // of 859 turns compact and gets 859 - 144 = 715.
    const double full = width - 2 * kFramePadding - kPanelWidth - kFrameSpacing;
    if (full >= kComfortableContent) {
        columns.content_area = full;
        return columns;
    }
    columns.compact = true;
    columns.padding = kCompactPadding;
    columns.panel = kCompactPanelWidth;
    columns.content_x = kCompactPadding + kCompactPanelWidth + kCompactSpacing;
    columns.content_area = std::max(width - 2 * kCompactPadding - kCompactPanelWidth - kCompactSpacing, kContentMinimum);
    return columns;
}

double content_area_width(double frame_width) { return frame_columns(frame_width).content_area; }

double content_width(double area_width) { return std::min(finite_or(area_width, 0), kContentMaximum); }

double content_area_height(double frame_height) { return std::max(finite_or(frame_height, 0) - 64, 0.0); }

std::optional<double> follow_focus(FocusedRect rect, ScrollArea area) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.height)) return std::nullopt;
    if (rect.x < area.x) return std::nullopt;
    const double offset = std::min(finite_or(area.offset, 0), 0.0);
    // The furthest offset down: 500 visible of 800 gives -300, and content that fits gives 0.
    const double lowest = std::min(finite_or(area.height, 0) - finite_or(area.viewport, 0), 0.0);
    const double top = area.y + kScrollMargin;
    const double bottom = area.y + area.height - kScrollMargin;
    const double lead = std::max(finite_or(rect.lead, 0), 0.0);
    // At the page's edges: the whole way to its top or its end, when the control still shows
    // whole there (rect.y - offset is where it stands at offset 0).
    if (rect.first && rect.y - offset + rect.height <= bottom) return offset < 0 ? std::optional<double>(0.0) : std::nullopt;
    // The control's place at the page's end is its place at offset 0 (rect.y - offset) shifted by
    // lowest.
    if (rect.last && rect.y - offset + lowest >= top && rect.y - offset + lowest + rect.height <= bottom)
        return offset > lowest ? std::optional<double>(lowest) : std::nullopt;
    // The heading counts only if it fits between the margins together with the control; otherwise
    // the control's own top decides.
    const double shown_top = rect.height + lead <= bottom - top ? rect.y - lead : rect.y;
    // With top 124, shown_top 84 and offset -200 the content comes down by 40, to -160.
    if (shown_top < top) return std::clamp(offset + (top - shown_top), lowest, 0.0);
    if (rect.y + rect.height > bottom) return std::clamp(offset - (rect.y + rect.height - bottom), lowest, 0.0);
    return std::nullopt;
}

RowKeyAnswer section_row_key(RowKey key, int index, int count, bool top_bar_layout) {
    const RowKeyAnswer nothing{true, RowAction::None, 0};
    switch (key) {
    case RowKey::Up:
        if (index != 0) return {true, RowAction::Move, -1};
        // The way out of the list depends on the layout: with the top bar it is Up from the first
        // row, without it Left from any row.
        return top_bar_layout ? RowKeyAnswer{true, RowAction::Leave, 0} : nothing;
    case RowKey::Down:
        if (index != count - 1) return {true, RowAction::Move, 1};
        return nothing;
    case RowKey::Right:
    case RowKey::Return:
    case RowKey::Space: return {true, RowAction::Enter, 0};
    case RowKey::Left: return top_bar_layout ? nothing : RowKeyAnswer{true, RowAction::Leave, 0};
    case RowKey::Other: break;
    }
    return {};
}

bool undoes_work(std::string_view action) {
    static constexpr std::string_view kUndoing[] = {"sign-out", "disconnect", "unlink", "delete", "remove"};
    // An action on one thing of a list ("delete:7") is its verb's.
    const std::string_view verb = action.substr(0, action.find(':'));
    return std::find(std::begin(kUndoing), std::end(kUndoing), verb) != std::end(kUndoing);
}

std::optional<std::size_t> first_harmless(const std::vector<std::string>& actions) {
    // For "delete:7", "", "remove" the answer is 1, as the empty action undoes nothing.
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (!undoes_work(actions[i])) return i;
    return std::nullopt;
}

} // namespace nortavine::desktop::settings_frame
