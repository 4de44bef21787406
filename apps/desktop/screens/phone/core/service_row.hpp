// One connection card of a service (a Connection* capability's answer) as the settings screen
// shows it: its texts, its sign-in address as a QR code a phone can scan, its form, its actions,
// and the same form as phone fields, so that a phone can fill it in.
#pragma once

#include "screens/phone/core/phone_link.hpp"
#include "screens/phone/core/qr_code.hpp"

#include "nortavine/contracts/connection.hpp"

#include <string>
#include <vector>

namespace nortavine::desktop {

struct ServiceFormRow {
    std::string id;
    std::string label;
    std::string placeholder;
    std::string value; // kept for a secret field too: the card's own form shows it masked
    bool secret = false;
    friend bool operator==(const ServiceFormRow&, const ServiceFormRow&) = default;
};

struct ServiceActionRow {
    std::string id;
    std::string label;
    bool main = false;
    friend bool operator==(const ServiceActionRow&, const ServiceActionRow&) = default;
};

struct ServiceRow {
    QrImage qr_code;            // the sign-in address at 4 pixels per module; empty without one
    std::string sign_in_address;
    std::string sign_in_code;
    std::string title;
    std::string description;
    std::string status;
    std::string section;        // "services"
    bool connected = false;
    std::vector<ServiceFormRow> form_rows;
    std::vector<PhoneField> phone_rows;
    std::vector<ServiceActionRow> action_rows;
    friend bool operator==(const ServiceRow&, const ServiceRow&) = default;
};

// The card as its row, field by field and in the card's order. A phone row's id is the card's
// title, "/" and the field's id; a secret field's phone row has an empty value, so the value
// never reaches the phone page.
ServiceRow service_card_to_ui(const ConnectionCard& card);

} // namespace nortavine::desktop
