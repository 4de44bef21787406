// One connection card of a service (a Connection* capability's answer) as the settings screens
// show it: the service it belongs to, its texts, its sign-in address as a QR code a phone can
// scan, its form, its actions, and the same form as phone fields, so that a phone can fill it in.
#pragma once

#include "kit/core/qr_code.hpp"

#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/ids.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

struct ServiceFormRow {
    std::string id;
    std::string label;
    std::string placeholder;
    std::string value; // "" for a secret field: a saved secret never reaches the screen
    bool secret = false;
    friend bool operator==(const ServiceFormRow&, const ServiceFormRow&) = default;
};

// A field as the phone page fills it (the shape `PhoneInput.openPhoneForm` takes).
struct ServicePhoneRow {
    std::string id;    // the card's title, "/" and the field's id
    std::string label;
    std::string value; // "" for a secret field
    bool secret = false;
    friend bool operator==(const ServicePhoneRow&, const ServicePhoneRow&) = default;
};

struct ServiceActionRow {
    std::string id;
    std::string label;
    bool main = false;
    friend bool operator==(const ServiceActionRow&, const ServiceActionRow&) = default;
};

// One thing the card lists (a download) with its own buttons, shown as one row of the card.
struct ServiceEntryRow {
    std::string id;
    std::string text;
    std::vector<ServiceActionRow> action_rows;
    friend bool operator==(const ServiceEntryRow&, const ServiceEntryRow&) = default;
};

struct ServiceRow {
    std::string service;        // the capability key ("ConnectionTrakt@1"): the card's identity
    QrImage qr_code;            // the sign-in address at 4 pixels per module; empty without one
    std::string sign_in_address;
    std::string sign_in_code;
    std::string title;
    std::string description;
    std::string status;
    std::string section;        // "addons" for the website account's card, "downloads" for the
                                // downloads', "services" for the others
    bool connected = false;
    bool badge = false;         // the "Connected" / "Not connected" badge: a service one connects to
    bool busy = false;          // one of its actions runs: its buttons act on nothing until it ends
    std::vector<ServiceFormRow> form_rows;
    std::vector<ServicePhoneRow> phone_rows;
    std::vector<ServiceActionRow> action_rows; // the card's buttons that belong to no entry
    std::vector<ServiceEntryRow> entry_rows;
    friend bool operator==(const ServiceRow&, const ServiceRow&) = default;
};

// The card as its row, field by field and in the card's order, in the section "services" and
// with no service named (the settings view fills both in). A card with entries lists them, each
// with its own actions in the card's order (an id no action of the card has is passed over); its
// status line then stays empty (the entries say it), unless it has no entry, and only the actions
// that no entry names stand in the button row. A secret field's value is empty in
// its form row and its phone row alike: what the service keeps is never shown or sent to a phone.
ServiceRow service_card_to_ui(const ConnectionCard& card);

// Whether the card of the capability named `service_name` ("ConnectionTrakt") stands for a
// service one connects to (an account, a key, a server, a provider) and so shows whether it is
// connected. The cards of the app's own features (the home rows, downloads, the sports calendar,
// collections, About) have nothing to connect and show no badge.
bool service_card_shows_connection(std::string_view service_name);

// The title's page that the card's action `action_id` opens in the app instead of asking the
// card's service; none for an action that asks the service, or one the card does not have.
std::optional<CardTitleLink> card_action_opens(const ConnectionCard& card, std::string_view action_id);

// The card's row as the settings show it: `service_card_to_ui` with the service's key, the
// card's section (the website account's card sits with the add-ons; the downloads' card has a
// section of its own) and its badge.
ServiceRow settings_card_row(const CapabilityKey& service, const ConnectionCard& card);

} // namespace nortavine::desktop
