/*
 * Turns form rows into phone fields and decides, without changing anything itself, what a phone's
 * message does to the keyboard and the panel.
 */
#include "screens/phone/core/phone_input.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::desktop {

PhoneField phone_field_from_row(std::string id, std::string label, std::string value, bool secret, bool multiline) {
    // A secret's value is dropped here, before the field is built.
    return PhoneField{std::move(id), std::move(label), secret ? std::string{} : std::move(value), secret, multiline};
}

std::optional<int> phone_entry_owner(std::span<const PhoneField> fields, std::string_view entry_field,
                                     const PhoneTextEntry& entry) {
    if (!entry.open) return std::nullopt;
    const bool has_field = std::any_of(fields.begin(), fields.end(), [&](const PhoneField& field) { return field.id == entry_field; });
    if (!has_field) return std::nullopt;
    return entry.request;
}

PhoneMessageEffect phone_message_effect(const PhoneMessage& message, std::string_view entry_field,
                                        const std::optional<int>& owner, const PhoneTextEntry& entry) {
    PhoneMessageEffect effect;
    // If the link belongs to request 4 and the keyboard is now open for 5, its text and
    // confirmation are ignored.
    const bool owns_entry = owner && entry.open && entry.request == *owner;
    if (owns_entry) {
        const auto text = message.changes.find(std::string(entry_field));
        // An empty text still counts as a change; only a missing field leaves this unset.
        if (text != message.changes.end()) effect.entry_text = text->second;
        effect.finish_entry = message.submit;
    }
    effect.close_panel = message.submit;
    return effect;
}

} // namespace nortavine::desktop
