// The add-ons page of the settings, without Qt: which of its blocks exist in which state, the
// texts of the add-on sync block, and when its buttons and fields hand something on.
//
// The page is one column: the catalogue add-ons, the source add-ons, the cards that belong to the
// add-ons page (the website account), then the add-on sync block (a heading, a card holding the
// link form or the linked panel, and the privacy note while nothing is linked). Nothing here
// checks an e-mail or a password: the application's link task and the sync service do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr std::string_view kAddonsCatalogHeading = "CATALOG ADD-ONS";
inline constexpr std::string_view kAddonsCatalogDescription = "Catalog add-ons provide rows, metadata and search results.";
inline constexpr std::string_view kAddonsCatalogEmpty = "No catalog add-ons are installed.";
inline constexpr std::string_view kAddonsSourceHeading = "SOURCE ADD-ONS";
inline constexpr std::string_view kAddonsSourceDescription =
    "Bring your own sources: add-ons that provide playable streams. None are installed by default. You can always "
    "open local files or links from the play menu.";
inline constexpr std::string_view kAddonsSourceEmpty = "No source add-ons are installed.";
inline constexpr std::string_view kAddonSyncHeading = "ADD-ON SYNC";
inline constexpr std::string_view kAddonSyncLinkedTitle = "Linked";
inline constexpr std::string_view kAddonSyncFormDescription = "Imports its add-ons into the lists above.";
inline constexpr std::string_view kAddonSyncNow = "Sync add-ons now";
inline constexpr std::string_view kAddonSyncSyncing = "Syncing\u2026";
inline constexpr std::string_view kAddonSyncUnlink = "Unlink";
inline constexpr std::string_view kAddonSyncLink = "Link and sync";
inline constexpr std::string_view kAddonSyncLinking = "Linking\u2026";

// What the page reads of the settings state.
struct AddonsPageInput {
    bool catalog_available = false; // a catalogue add-ons service is there
    bool source_available = false;  // a source add-ons service is there
    bool sync_available = false;    // an add-on sync service is there
    bool signed_in = false;
    bool sync_linked = false;       // the sync service reports a linked account
    std::string sync_status;        // the status line of the linked account; "" none
};

// The blocks of the page that exist; each is made when it turns true and dropped, with what was
// typed into it, when it turns false.
struct AddonsPagePieces {
    bool catalog_list = false;
    bool source_list = false;
    bool sync_block = false;   // the heading and the card: a service to link, and somebody signed in
    bool link_form = false;    // in the card while nothing is linked
    bool linked_panel = false; // in the card while an account is linked
    bool status_line = false;  // under "Linked" while the status is not ""
    bool privacy_note = false; // under the card while nothing is linked
    friend bool operator==(const AddonsPagePieces&, const AddonsPagePieces&) = default;
};
AddonsPagePieces addons_page_pieces(const AddonsPageInput& input);

// ---- the add-on sync block's texts (the service's name as the state gives it, "" included)

// "" while linked; else "Only add-ons are imported, one way. Your password is sent to " + name +
// " once and never stored."
std::string addon_sync_privacy_note(bool linked, std::string_view name);
// "Link your " + name + " account"
std::string addon_sync_form_title(std::string_view name);
// name + " account": the phone form's title
std::string addon_sync_phone_title(std::string_view name);
// name + " email", name + " password": what assistive technology calls the two fields
std::string addon_sync_email_label(std::string_view name);
std::string addon_sync_password_label(std::string_view name);
// "Syncing…" while busy, else "Sync add-ons now"
std::string_view addon_sync_sync_label(bool busy);
// "Linking…" while busy, else "Link and sync"
std::string_view addon_sync_link_label(bool busy);
// 0.4 while busy, else 1: the sync block's busy buttons, which keep the focus but act on nothing
double addon_sync_button_opacity(bool busy);

// ---- what the block hands on

// While a link or sync runs nothing of the block starts another one: the buttons keep the focus and
// take their keys, and do nothing.
bool addon_sync_buttons_act(bool busy);

// How the link form was submitted.
enum class AddonSyncSubmit {
    link_button, // "Link and sync" (a click, Return or Space, the accessible press)
    password,    // Return typed into the password, or a confirmed on-screen entry of it
};
// What a submit does: `send` raises the link with the e-mail and the password as they stand (the
// button sends them empty too; a password submit only with a password); `clear_password` empties
// the password field afterwards. While busy nothing is sent and the typed password stays, so it can
// be sent once the running request is over.
struct AddonSyncLinkRequest {
    bool send = false;
    bool clear_password = false;
    friend bool operator==(const AddonSyncLinkRequest&, const AddonSyncLinkRequest&) = default;
};
AddonSyncLinkRequest addon_sync_link_request(AddonSyncSubmit way, bool busy, std::string_view password);

// ---- focus

// The blocks, in the page's order. `none` = no block.
enum class AddonsPagePiece { none, catalog_list, source_list, cards, sync_block };
// The block that takes the keys back when the focused control went away: the block it was in,
// while that block still exists; `none` lets the frame enter the page from its start.
AddonsPagePiece addons_page_focus_home(AddonsPagePiece last_focused, const AddonsPagePieces& pieces,
                                       bool cards_shown);
// Up and Down that leave a block (a list, the cards, the add-on sync) go to the nearest block that
// way that can take the keys, entered at a control that undoes nothing: a crossing never lands on
// "Remove", "Unlink" or "Sign out of website" because it stood nearest. The blocks to try, nearest
// first: `present` marks the blocks the page shows, in its order; `from` is the one the key left.
std::vector<int> addons_page_cross_order(const std::vector<bool>& present, int from, bool down);

} // namespace nortavine::desktop
