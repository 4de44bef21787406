/*
 * Turns a service's connection card into the row the settings screens show. The plain conversion
 * copies texts, form fields and actions and leaves the service key and badge unset; the settings
 * version calls it first, then fills those in and picks the section from the capability's name.
 * Two small lookups answer whether a card carries a badge and which title page an action opens.
 * Nothing here keeps state between calls.
 */
#include "screens/settings/core/service_row.hpp"

#include "screens/settings/core/services_page.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace nortavine::desktop {

ServiceRow service_card_to_ui(const ConnectionCard& card) {
    ServiceRow row;
    if (card.sign_in) {
        row.sign_in_address = card.sign_in->address;
        row.sign_in_code = card.sign_in->code;
        // When no image can be made, the picture stays empty but the address and code are still
        // shown.
        if (auto image = qr_code_image(card.sign_in->address, kServiceCardQrScale)) row.qr_code = std::move(*image);
    }
    row.title = card.title;
    row.description = card.description;
    // The entries are the card's lines: its status repeats them for readers that list none.
    if (card.entries.empty()) row.status = card.status;
    row.section = "services";
    row.connected = card.connected;
    row.form_rows.reserve(card.fields.size());
    row.phone_rows.reserve(card.fields.size());
    for (const CardField& field : card.fields) {
        // Blanked once, before both rows are built, so the form and the phone cannot differ on a
        // secret.
        const std::string shown = field.secret ? std::string{} : field.value;
        row.form_rows.push_back(ServiceFormRow{field.id, field.label, field.placeholder, shown, field.secret});
        row.phone_rows.push_back(ServicePhoneRow{card.title + "/" + field.id, field.label, shown, field.secret});
    }
    const auto action_row = [](const CardAction& action) { return ServiceActionRow{action.id, action.label, action.main}; };
    // Views into the ids of `card.actions`, which outlive this local list. An id claimed by one
    // entry is skipped for later ones: if entries A and B both name "delete:7", only A gets the
    // button.
    std::vector<std::string_view> in_entries;
    for (const CardEntry& entry : card.entries) {
        ServiceEntryRow shown{entry.id, entry.text, {}};
        // The entry's buttons stand in the card's order, each once.
        for (const CardAction& action : card.actions) {
            if (std::ranges::find(entry.actions, action.id) == entry.actions.end()) continue;
            if (std::ranges::find(in_entries, std::string_view(action.id)) != in_entries.end()) continue;
            in_entries.push_back(action.id);
            shown.action_rows.push_back(action_row(action));
        }
        row.entry_rows.push_back(std::move(shown));
    }
    // Must run after the entry loop, once `in_entries` is complete, or claimed actions would
    // appear twice.
    for (const CardAction& action : card.actions)
        if (std::ranges::find(in_entries, std::string_view(action.id)) == in_entries.end())
            row.action_rows.push_back(action_row(action));
    return row;
}

bool service_card_shows_connection(std::string_view service_name) {
    static constexpr std::array<std::string_view, 5> kOwnFeatures{
        "ConnectionHome", "ConnectionDownloads", "ConnectionCalendar", "ConnectionCollections", "ConnectionZAbout"};
    // A name not listed counts as a connectable service. Names are compared whole, so
    // "ConnectionDownloads@1" would not match; pass the name without its version.
    return std::ranges::find(kOwnFeatures, service_name) == kOwnFeatures.end();
}

std::optional<CardTitleLink> card_action_opens(const ConnectionCard& card, std::string_view action_id) {
    const auto action = std::ranges::find(card.actions, action_id, &CardAction::id);
    if (action == card.actions.end()) return std::nullopt;
    return action->opens;
}

ServiceRow settings_card_row(const CapabilityKey& service, const ConnectionCard& card) {
    ServiceRow row = service_card_to_ui(card);
    row.service = fmt_capability_key(service);
    if (service.name == "ConnectionNortaAccount") row.section = std::string(kAddonsCardSection);
    else if (service.name == "ConnectionDownloads") row.section = std::string(kDownloadsCardSection);
    else row.section = "services";
    row.badge = service_card_shows_connection(service.name);
    return row;
}

} // namespace nortavine::desktop
