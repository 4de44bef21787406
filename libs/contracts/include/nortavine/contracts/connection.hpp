// The settings card of one outside service, as every Connection* capability answers it.
#pragma once

#include "nortavine/contracts/media.hpp"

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

// A title's page, opened on one of its episodes when given.
struct CardTitleLink {
    MediaRef title;
    std::optional<EpisodeRef> episode;
    friend bool operator==(const CardTitleLink&, const CardTitleLink&) = default;
};

struct CardAction {
    std::string id;
    std::string label;
    bool main = false; // the card's main action, for example connect
    // Set when the action opens this title's page in the app instead of asking the card's service
    // (a download's "Open <title>").
    std::optional<CardTitleLink> opens;
    friend bool operator==(const CardAction&, const CardAction&) = default;
};

// One thing a card lists (a download): its line of text and its own actions, by their ids among
// the card's `actions`, shown together as one row of the card with the next entry below. The
// card's `status` still holds the entries' lines, one a line, for a reader that shows no entries.
struct CardEntry {
    std::string id; // stays with the thing listed while its text and actions change
    std::string text;
    std::vector<std::string> actions;
    friend bool operator==(const CardEntry&, const CardEntry&) = default;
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
    std::vector<CardEntry> entries; // the card's list, in order; none for a card without one
    friend bool operator==(const ConnectionCard&, const ConnectionCard&) = default;
};

} // namespace nortavine
