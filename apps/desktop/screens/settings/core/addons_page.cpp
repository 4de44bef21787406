/*
 * Derives the add-ons page's blocks, sync texts and submit and focus decisions from values passed
 * in, keeping nothing between calls. The sync block is settled first, and the link form, linked
 * panel, status line and privacy note all hang on it. The finished pieces then tell the focus
 * function whether a block can take the keys back. The busy flag governs the button labels, their
 * opacity and whether a submit is sent.
 */
#include "screens/settings/core/addons_page.hpp"

#include <cstddef>

namespace nortavine::desktop {

AddonsPagePieces addons_page_pieces(const AddonsPageInput& input) {
    AddonsPagePieces pieces;
    pieces.catalog_list = input.catalog_available;
    pieces.source_list = input.source_available;
    pieces.sync_block = input.sync_available && input.signed_in;
    // While the sync block exists, exactly one of form and panel does; without it neither does,
    // even if an account is still reported as linked.
    pieces.link_form = pieces.sync_block && !input.sync_linked;
    pieces.linked_panel = pieces.sync_block && input.sync_linked;
    pieces.status_line = pieces.linked_panel && !input.sync_status.empty();
    pieces.privacy_note = pieces.link_form;
    return pieces;
}

std::string addon_sync_privacy_note(bool linked, std::string_view name) {
    if (linked) return {};
    std::string note = "Only add-ons are imported, one way. Your password is sent to ";
    note += name;
    note += " once and never stored.";
    return note;
}

std::string addon_sync_form_title(std::string_view name) {
    std::string title = "Link your ";
    title += name;
    title += " account";
    return title;
}

std::string addon_sync_phone_title(std::string_view name) { return std::string(name) + " account"; }

std::string addon_sync_email_label(std::string_view name) { return std::string(name) + " email"; }

std::string addon_sync_password_label(std::string_view name) { return std::string(name) + " password"; }

std::string_view addon_sync_sync_label(bool busy) { return busy ? kAddonSyncSyncing : kAddonSyncNow; }

std::string_view addon_sync_link_label(bool busy) { return busy ? kAddonSyncLinking : kAddonSyncLink; }

double addon_sync_button_opacity(bool busy) { return busy ? 0.4 : 1.0; }

bool addon_sync_buttons_act(bool busy) { return !busy; }

AddonSyncLinkRequest addon_sync_link_request(AddonSyncSubmit way, bool busy, std::string_view password) {
    // Busy is tested before the password, because the default result also leaves the field alone.
    // Tested later, an empty or repeated submit could clear what was typed during the running
    // request.
    if (busy) return {};
    // Only the password submit stops at an empty password; the button passes it on.
    if (way == AddonSyncSubmit::password && password.empty()) return {.send = false, .clear_password = true};
    return {.send = true, .clear_password = true};
}

AddonsPagePiece addons_page_focus_home(AddonsPagePiece last_focused, const AddonsPagePieces& pieces,
                                       bool cards_shown) {
    switch (last_focused) {
    case AddonsPagePiece::catalog_list:
        return pieces.catalog_list ? last_focused : AddonsPagePiece::none;
    case AddonsPagePiece::source_list:
        return pieces.source_list ? last_focused : AddonsPagePiece::none;
    case AddonsPagePiece::cards:
        // The cards are not among the pieces, so the caller has to say whether they are shown.
        return cards_shown ? last_focused : AddonsPagePiece::none;
    case AddonsPagePiece::sync_block:
        return pieces.sync_block ? last_focused : AddonsPagePiece::none;
    case AddonsPagePiece::none:
        break;
    }
    return AddonsPagePiece::none;
}

// Walks outward from `from`, which is itself left out, skipping absent blocks. With present {true,
// false, true, true}, going up from 3 gives 2, 0 and going down from 0 gives 2, 3. A `from`
// outside the list gives an empty order, as does leaving the last block downwards.
std::vector<int> addons_page_cross_order(const std::vector<bool>& present, int from, bool down) {
    std::vector<int> order;
    const int count = static_cast<int>(present.size());
    if (from < 0 || from >= count) return order;
    for (int i = from + (down ? 1 : -1); i >= 0 && i < count; i += down ? 1 : -1)
        if (present[static_cast<std::size_t>(i)]) order.push_back(i);
    return order;
}

} // namespace nortavine::desktop
