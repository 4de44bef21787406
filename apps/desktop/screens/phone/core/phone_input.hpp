// What the TV does with the phone's messages. A form that offers the phone hands over its fields;
// when the on-screen keyboard is open on the field that carries its text, the link belongs to
// that one text-entry request: the phone's text goes into the keyboard and "Send to TV" confirms
// it, but only while that same request is still open. A later request (the keyboard opened again
// on another field) is never changed or confirmed by a link that is still running for an earlier
// one.
#pragma once

#include "screens/phone/core/phone_link.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr const char* kPhoneReceivedStatus = "Received from your phone.";
// Once a second phone has taken the form over from the first (which is told so on its page).
inline constexpr const char* kPhoneReceivedFromAnotherStatus = "Received from another phone.";
// The most fields one form hands to the phone; rows past it are dropped.
inline constexpr std::size_t kMostPhoneFields = 64;

// One row of a form as the UI gives it: a secret field's value stays on the TV.
PhoneField phone_field_from_row(std::string id, std::string label, std::string value, bool secret,
                                bool multiline = false);

// The on-screen keyboard as the link sees it.
struct PhoneTextEntry {
    bool open = false;
    int request = 0; // the open request's number
};

// The text-entry request a new link belongs to: the open request when the form has the field
// `entry_field` (the keyboard's), none otherwise.
std::optional<int> phone_entry_owner(std::span<const PhoneField> fields, std::string_view entry_field,
                                     const PhoneTextEntry& entry);

struct PhoneMessageEffect {
    std::optional<std::string> entry_text; // goes into the keyboard's text
    bool finish_entry = false;             // the keyboard closes, confirmed
    bool close_panel = false;              // the panel closes and the link lingers
    friend bool operator==(const PhoneMessageEffect&, const PhoneMessageEffect&) = default;
};

// What one message does beyond storing its values and counting it: the keyboard's text and its
// confirmation only while the link's own request is the open one; "Send to TV" always closes the
// panel.
PhoneMessageEffect phone_message_effect(const PhoneMessage& message, std::string_view entry_field,
                                        const std::optional<int>& owner, const PhoneTextEntry& entry);

} // namespace nortavine::desktop
