// The add-on list of the add-ons page (one per kind, catalogue or source): the installed add-ons
// with "Remove" on each removable one, the line shown while there is none, and the install form
// (the manifest address and "Install"). What the rows and the form say, which rows offer
// "Remove", how wide the address box may be, when a sent address counts as installed, where the
// arrow keys take the focus and where it goes when its row is removed, and how a fresh list is
// laid over the one shown without remaking the rows that stay (a row is known by its address).
//
// The list's focus stops and its edits are the accounts list's (core/account_list.hpp): an
// add-on row is an account row whose name is the add-on's address and whose "Delete" is "Remove".
//
// Everything here is pure: the QML pieces hand in what they hold and show what comes back.
#pragma once

#include "screens/settings/core/account_list.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- texts

inline constexpr std::string_view kAddonInstallHeading = "Install an add-on";
inline constexpr std::string_view kAddonInstallHint = "Paste the add-on's manifest address.";
// The address box's placeholder: an example of what goes in it.
inline constexpr std::string_view kAddonAddressPlaceholder = "https://\u2026/manifest.json";
// The address box's name: what assistive technology calls it, and the heading of its on-screen
// entry and of its phone page.
inline constexpr std::string_view kAddonAddressName = "Add-on address";
inline constexpr std::string_view kAddonInstallLabel = "Install";
inline constexpr std::string_view kAddonInstallingLabel = "Installing\u2026";
inline constexpr std::string_view kAddonRemoveLabel = "Remove";

struct AddonEntry {
    std::string name;
    std::string description;
    std::string address; // the manifest address: the row's identity
    bool removable = false;
    friend bool operator==(const AddonEntry&, const AddonEntry&) = default;
};

// The row's second line: the description, then on a line of its own where the add-on lives (its
// address's scheme and host only: a configured add-on carries its keys in the path or query, and
// the screen shows none of them). Either part is left out when there is nothing to show.
std::string addon_row_detail(std::string_view description, std::string_view address);
// Only the add-ons the user installed carry "Remove"; the built-in catalogue does not.
inline bool addon_row_removable(const AddonEntry& row) { return row.removable; }

// ---- the install form

inline constexpr double kAddonFieldWidth = 300;
inline constexpr double kAddonFieldMinWidth = 120;
inline constexpr double kAddonFormInset = 20; // on both sides of the form
inline constexpr double kAddonFormSpacing = 8; // between the box and "Install"
// The address box's width: 300, narrowed when the block is too narrow for the box, "Install" and
// the insets (to 120 at the least); narrower still, the box takes the whole line (at most 300) and
// "Install" goes under it, so the button is never cut off.
double addon_field_width(double block_width, double button_width);

// Whether the list shows the add-on an install was sent for: the address as typed, made into a
// manifest address the way the add-on services make it, is one of `addresses`. An address that can
// be no manifest address is never shown. The form keeps what was typed until then, so a failing
// install leaves it there to mend.
bool addon_install_listed(std::string_view sent, const std::vector<std::string>& addresses);

// While an add-on is being installed (an add-on's server may take its time) "Install" reads
// "Installing…" on the list that sent it, and no list sends another: the button, Return in the box
// and a confirmed on-screen entry all do nothing until the answer is in.
std::string_view addon_install_label(bool installing);

// ---- keys and focus

// The focus stops: "Remove" of a removable row, the address box and "Install".
enum class AddonPart : std::uint8_t { None, Remove, Field, Install };
struct AddonStop {
    AddonPart part = AddonPart::None;
    int row = -1; // the row, for Remove
    friend bool operator==(const AddonStop&, const AddonStop&) = default;
};
// Where an arrow key moves the focus from `from`, given which rows are removable: Up and Down walk
// the "Remove" buttons and, under the last of them, the address box; Up from the box or "Install"
// goes to the last "Remove"; Left and Right go between the box and "Install". None when there is
// nothing there: the key travels on to the page.
AddonStop addon_key_target(const std::vector<bool>& removable, AddonStop from, ListKey key);
// The stop that takes the focus when the row `removed_row` went away while its "Remove" had the
// focus (`removable` is the list after the removal): the address box of the same list, never the
// "Remove" that moved into its place (the next press would remove another add-on).
AddonStop addon_focus_after_removal(const std::vector<bool>& removable, int removed_row);

// ---- laying a fresh list over the one shown

struct AddonEdit {
    ListEditKind kind = ListEditKind::Change;
    int at = 0;
    int from = -1;
    AddonEntry row; // Insert and Change
    friend bool operator==(const AddonEdit&, const AddonEdit&) = default;
};
// The edits that turn `shown` into `fresh`, applied in order. A row keeps its identity by its
// address (the n-th row of an address stays the n-th of that address): rows that stay are moved
// or changed, never removed and inserted again, so their delegates keep their focus. An unchanged
// list gives no edits.
std::vector<AddonEdit> addon_list_edits(const std::vector<AddonEntry>& shown, const std::vector<AddonEntry>& fresh);

} // namespace nortavine::desktop
