// The connection cards of the settings pages: which page shows a card (the website account's card
// sits with the add-ons, every other on the services page), how far apart the cards stand, what
// the services page says without a card, how a fresh card list is laid over the cards shown
// without remaking the ones that stay (a card is known by its service's capability key), and
// which card takes the keyboard focus when the focused control or its whole card went away.
//
// Everything here is pure: the QML list hands in what it shows and what came, and carries out
// the answer.
#pragma once

#include "screens/settings/core/list_edits.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- which page, how far apart

inline constexpr std::string_view kAddonsCardSection = "addons";
inline constexpr std::string_view kServicesCardSection = "services";
inline constexpr std::string_view kDownloadsCardSection = "downloads";

// True when the card whose row says `card_section` belongs on the page `page_section`: the add-ons
// page takes exactly the cards marked "addons", the downloads page those marked "downloads" (the
// whole text, case and spaces counted); every other page (the services page) takes every other
// card, an empty or unknown section included.
bool service_card_on_page(std::string_view card_section, std::string_view page_section);

inline constexpr double kServicesCardSpacing = 28; // between two cards of the services page
inline constexpr double kAddonsCardSpacing = 0;    // the add-ons page's card column
double service_card_spacing(std::string_view page_section);

// Shown by the services page while the settings list no card for it.
inline constexpr std::string_view kServicesPageEmptyText = "No services to connect are installed.";

// ---- laying a fresh card list over the one shown

// One card of the full `serviceCards` list as the list reads it: its identity (the capability
// key), the page it belongs on and its whole row in one text (equal texts: nothing to redraw).
struct ServiceListRow {
    std::string service;
    std::string section;
    std::string content;
    friend bool operator==(const ServiceListRow&, const ServiceListRow&) = default;
};

// One card shown by a page: its identity, its index in the FULL list (what its requests carry)
// and its row's text.
struct ServiceListSlot {
    std::string service;
    int card_index = -1;
    std::string content;
    friend bool operator==(const ServiceListSlot&, const ServiceListSlot&) = default;
};

// The cards one page shows of the full list, in the list's order, each with its index in it.
std::vector<ServiceListSlot> service_card_slots(const std::vector<ServiceListRow>& rows, std::string_view page_section);

using ServiceListEditKind = ListEditKind;
// `row` is the slot the card takes.
using ServiceListEdit = RowEdit<ServiceListSlot>;

// The edits that turn the cards `shown` into `fresh`, applied in order. A card keeps its identity
// by its service (the n-th card of a service stays the n-th of that service): cards that stay are
// moved or changed, never removed and inserted again, so their delegates keep the focus and what
// was typed in them. A card whose row and index are unchanged gets no edit; an unchanged list gives
// none at all.
std::vector<ServiceListEdit> service_card_edits(const std::vector<ServiceListSlot>& shown, const std::vector<ServiceListSlot>& fresh);

// ---- the focus after a card or its control went away

// The cards to offer the keyboard focus to, best first, after the focused control of the card of
// `lost_service`, which stood at `lost_place`, went away. `services` are the cards shown now. The
// card itself while it is still there (its control went, or it moved); otherwise the card now in
// its place, else the one above; then the others by their distance from that first card (the one
// above first on a tie), for when a nearer card has nothing to focus. Empty without any card.
std::vector<int> service_card_focus_order(const std::vector<std::string>& services, std::string_view lost_service,
                                          int lost_place);

} // namespace nortavine::desktop
