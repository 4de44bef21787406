// The settings card of one outside service, as every Connection* capability answers it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nortavine {

struct CardField {
    std::string id;          // the name under which the value is submitted
    std::string label;
    std::string value;       // shown initially; a secret field's value is never shown
    std::string placeholder;
    bool secret = false;
    friend bool operator==(const CardField&, const CardField&) = default;
};

struct CardAction {
    std::string id;
    std::string label;
    bool main = false; // the card's main action, for example connect
    friend bool operator==(const CardAction&, const CardAction&) = default;
};

// A sign-in confirmed on another device: the verification address and the user code.
struct DeviceSignIn {
    std::string address;
    std::string code;
    friend bool operator==(const DeviceSignIn&, const DeviceSignIn&) = default;
};

struct ConnectionCard {
    std::string title;
    std::string description;
    std::string status;
    std::vector<CardField> fields;
    std::vector<CardAction> actions;
    std::optional<DeviceSignIn> sign_in;
    bool connected = false;
    bool waiting = false; // a sign-in is in progress: the card asks to be shown again soon
    friend bool operator==(const ConnectionCard&, const ConnectionCard&) = default;
};

} // namespace nortavine
