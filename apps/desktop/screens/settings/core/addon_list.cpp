/*
 * Answers the add-on list's questions about focus and edits by putting them in the accounts list's
 * terms and translating the answers back. Removable flags become master flags, and addresses
 * become account names. The accounts list thus decides where rows and focus go, while differences
 * in the rows' own texts are found here afterwards. The row detail, the box width and the
 * installed test need no such translation. No state is kept between calls.
 */
#include "screens/settings/core/addon_list.hpp"

#include <nortavine/addons/address.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace nortavine::desktop {
namespace {

// An add-on row as the accounts list sees it: known by its address; "Remove" where an account
// row has "Delete" (a user account), none where it has none (the master).
std::vector<bool> addon_masters(const std::vector<bool>& removable) {
    std::vector<bool> masters;
    masters.reserve(removable.size());
    // The flag turns round, since a master row is the one without a button: removable {true,
    // false} becomes masters {false, true}.
    for (const bool can_remove : removable) masters.push_back(!can_remove);
    return masters;
}

std::vector<AccountEntry> addon_keys(const std::vector<AddonEntry>& rows) {
    std::vector<AccountEntry> keys;
    keys.reserve(rows.size());
    // All flags are equal on purpose. Two keys then differ only by address, so a new name,
    // description or removable flag is invisible to the accounts list and has to be compared
    // separately.
    for (const AddonEntry& row : rows) keys.push_back({row.address, false, false});
    return keys;
}

DevicePart device_part_of(AddonPart part) {
    switch (part) {
    case AddonPart::None: return DevicePart::None;
    case AddonPart::Remove: return DevicePart::Delete;
    case AddonPart::Field: return DevicePart::Field;
    case AddonPart::Install: return DevicePart::Add;
    }
    return DevicePart::None;
}

AddonStop addon_stop_of(const DeviceStop& stop) {
    switch (stop.part) {
    case DevicePart::None: return {};
    case DevicePart::Delete: return {AddonPart::Remove, stop.row};
    case DevicePart::Field: return {AddonPart::Field, -1};
    case DevicePart::Add: return {AddonPart::Install, -1};
    }
    return {};
}

// Also turns NaN and infinity into 0, so the width arithmetic starts from finite values.
double addon_length(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

} // namespace

std::string addon_row_detail(std::string_view description, std::string_view address) {
    std::string detail(description);
    const std::string site = address.empty() ? std::string() : addon_url_for_log(address);
    // The text "(invalid address)" is treated like an empty site, so it never reaches the row.
    if (site.empty() || site == "(invalid address)") return detail;
    if (!detail.empty()) detail += '\n';
    detail += site;
    return detail;
}

std::string_view addon_install_label(bool installing) {
    return installing ? kAddonInstallingLabel : kAddonInstallLabel;
}

double addon_field_width(double block_width, double button_width) {
    const double inner = std::max(0.0, addon_length(block_width) - 2 * kAddonFormInset);
    // With a button 90 wide, a block of 500 leaves 460 - 8 - 90 = 362, cut to 300. A block of 300
    // leaves 162, which is used as it is. A block of 240 leaves 102, under the minimum of 120, so
    // the box gets the whole inner 200.
    const double room = inner - kAddonFormSpacing - addon_length(button_width);
    if (room >= kAddonFieldMinWidth) return std::min(room, kAddonFieldWidth);
    // Too narrow for both on one line: the box takes the line and "Install" goes under it.
    return std::min(inner, kAddonFieldWidth);
}

bool addon_install_listed(std::string_view sent, const std::vector<std::string>& addresses) {
    const std::optional<std::string> manifest = normalize_addon_url(sent);
    if (!manifest) return false;
    // An exact text comparison: the entries of `addresses` must already be in the normalised form
    // to match.
    return std::find(addresses.begin(), addresses.end(), *manifest) != addresses.end();
}

AddonStop addon_key_target(const std::vector<bool>& removable, AddonStop from, ListKey key) {
    return addon_stop_of(device_key_target(addon_masters(removable), {device_part_of(from.part), from.row}, key));
}

AddonStop addon_focus_after_removal(const std::vector<bool>& removable, int removed_row) {
    return addon_stop_of(device_focus_after_removal(addon_masters(removable), removed_row));
}

std::vector<AddonEdit> addon_list_edits(const std::vector<AddonEntry>& shown, const std::vector<AddonEntry>& fresh) {
    std::vector<AddonEdit> edits;
    // Where each row goes, by address; the rows' own texts are compared afterwards, in place.
    std::vector<AddonEntry> rows = shown;
    // Each edit's indices refer to the list as the edits before it left it. They are therefore
    // replayed on `rows` one by one, in the order in which they are handed on.
    for (const ListEdit& edit : account_list_edits(addon_keys(shown), addon_keys(fresh))) {
        const auto at = static_cast<std::ptrdiff_t>(edit.at);
        switch (edit.kind) {
        case ListEditKind::Remove:
            rows.erase(rows.begin() + at);
            edits.push_back({ListEditKind::Remove, edit.at, -1, {}});
            break;
        case ListEditKind::Move: {
            AddonEntry moved = std::move(rows[static_cast<std::size_t>(edit.from)]);
            // `at` counts in the list without the moved row, so the erase must come before the
            // insert: in A, B, C, a move from 0 to 2 leaves B, C and then gives B, C, A.
            rows.erase(rows.begin() + edit.from);
            rows.insert(rows.begin() + at, std::move(moved));
            edits.push_back({ListEditKind::Move, edit.at, edit.from, {}});
            break;
        }
        case ListEditKind::Insert: {
            // Reads the new row at the insert position itself, which relies on that position being
            // the row's final index in `fresh`.
            const AddonEntry& row = fresh[static_cast<std::size_t>(edit.at)];
            rows.insert(rows.begin() + at, row);
            edits.push_back({ListEditKind::Insert, edit.at, -1, row});
            break;
        }
        case ListEditKind::Change: break; // keys carry no texts: nothing changes here
        }
    }
    // By now `rows` has the order of `fresh`, so what still differs is a row's name, description
    // or removable flag. Inserted rows are copies and compare equal. A row that moved and was also
    // reworded gets its Move first, then a Change at its final index.
    for (std::size_t i = 0; i < fresh.size() && i < rows.size(); ++i)
        if (rows[i] != fresh[i]) edits.push_back({ListEditKind::Change, static_cast<int>(i), -1, fresh[i]});
    return edits;
}

} // namespace nortavine::desktop
