/*
 * Keeps typed texts in a map keyed by service and field id, using a card's index just long enough
 * to look up its service. remember fills the map, take empties it for one service, and
 * keep_cards_of drops services missing from a newer snapshot.
 */
#include "screens/settings/core/connection_form_values.hpp"

#include <algorithm>

namespace nortavine::desktop {

std::optional<CapabilityKey> card_service_at(const SettingsSnapshot& data, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= data.cards.size()) return std::nullopt;
    return data.cards[static_cast<std::size_t>(index)].service;
}

bool ConnectionFormValues::remember(const SettingsSnapshot& data, int index, std::string_view field, std::string text) {
    const std::optional<CapabilityKey> service = card_service_at(data, index);
    if (!service) return false;
    // card_service_at has already checked the index against this same snapshot, so direct access
    // is in range here.
    const ConnectionCard& card = data.cards[static_cast<std::size_t>(index)].card;
    if (std::ranges::none_of(card.fields, [field](const CardField& f) { return f.id == field; })) return false;
    values_.insert_or_assign(std::pair{*service, std::string(field)}, std::move(text));
    return true;
}

FieldValues ConnectionFormValues::take(const CapabilityKey& service) {
    FieldValues taken;
    for (auto it = values_.begin(); it != values_.end();) {
        if (it->first.first == service) {
            // Map keys are const, so the field id is copied while the text is moved out. Both must
            // happen before the erase, which destroys the entry and returns the next iterator.
            taken.emplace_back(it->first.second, std::move(it->second));
            it = values_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void ConnectionFormValues::keep_cards_of(const SettingsSnapshot& data) {
    std::erase_if(values_, [&data](const auto& entry) {
        return std::ranges::none_of(data.cards, [&entry](const SettingsCard& card) { return card.service == entry.first.first; });
    });
}

std::optional<std::string> ConnectionFormValues::value(const CapabilityKey& service, std::string_view field) const {
    const auto found = values_.find(std::pair{service, std::string(field)});
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

} // namespace nortavine::desktop
