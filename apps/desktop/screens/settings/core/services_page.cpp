#include "screens/settings/core/services_page.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace nortavine::desktop {
namespace {

// A card's identity within a list: its service and how many cards of the same service came
// before it (a list never holds a service twice, but a broken one must not confuse the edits).
struct CardKey {
    std::string service;
    int occurrence = 0;
    friend bool operator==(const CardKey&, const CardKey&) = default;
};

std::vector<CardKey> card_keys(const std::vector<CardSlot>& cards) {
    std::vector<CardKey> keys;
    keys.reserve(cards.size());
    for (const CardSlot& slot : cards) {
        const auto seen = std::count_if(keys.begin(), keys.end(), [&](const CardKey& k) { return k.service == slot.service; });
        keys.push_back({slot.service, static_cast<int>(seen)});
    }
    return keys;
}

} // namespace

bool service_card_on_page(std::string_view card_section, std::string_view page_section) {
    const bool addons_card = card_section == kAddonsCardSection;
    return page_section == kAddonsCardSection ? addons_card : !addons_card;
}

double service_card_spacing(std::string_view page_section) {
    return page_section == kAddonsCardSection ? kAddonsCardSpacing : kServicesCardSpacing;
}

std::vector<CardSlot> service_card_slots(const std::vector<CardRowEntry>& rows, std::string_view page_section) {
    std::vector<CardSlot> cards;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (service_card_on_page(rows[i].section, page_section))
            cards.push_back({rows[i].service, static_cast<int>(i), rows[i].content});
    return cards;
}

std::vector<CardEdit> service_card_edits(const std::vector<CardSlot>& shown, const std::vector<CardSlot>& fresh) {
    std::vector<CardEdit> edits;
    const std::vector<CardKey> fresh_keys = card_keys(fresh);
    std::vector<CardSlot> cards = shown;
    std::vector<CardKey> keys = card_keys(shown);

    // Cards that are gone, from the last up, so the places of the others stay right.
    for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i) {
        const auto index = static_cast<std::size_t>(i);
        if (std::find(fresh_keys.begin(), fresh_keys.end(), keys[index]) != fresh_keys.end()) continue;
        edits.push_back({CardEditKind::Remove, i, -1, {}});
        cards.erase(cards.begin() + i);
        keys.erase(keys.begin() + i);
    }

    // Then each place in turn: the card already there, one moved up from below, or a new one.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const int at = static_cast<int>(i);
        if (i >= keys.size() || keys[i] != fresh_keys[i]) {
            const auto start = keys.begin() + static_cast<std::ptrdiff_t>(std::min(i, keys.size()));
            const auto found = std::find(start, keys.end(), fresh_keys[i]);
            if (found == keys.end()) {
                edits.push_back({CardEditKind::Insert, at, -1, fresh[i]});
                cards.insert(cards.begin() + at, fresh[i]);
                keys.insert(keys.begin() + at, fresh_keys[i]);
                continue;
            }
            const auto from = static_cast<std::size_t>(found - keys.begin());
            edits.push_back({CardEditKind::Move, at, static_cast<int>(from), {}});
            CardSlot moved = std::move(cards[from]);
            CardKey moved_key = std::move(keys[from]);
            cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(from));
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(from));
            cards.insert(cards.begin() + at, std::move(moved));
            keys.insert(keys.begin() + at, std::move(moved_key));
        }
        if (cards[i] != fresh[i]) {
            edits.push_back({CardEditKind::Change, at, -1, fresh[i]});
            cards[i] = fresh[i];
        }
    }
    return edits;
}

std::vector<int> service_card_focus_order(const std::vector<std::string>& services, std::string_view lost_service,
                                          int lost_place) {
    const int count = static_cast<int>(services.size());
    std::vector<int> order;
    if (count == 0) return order;
    int first = -1;
    // The card itself, when it is still there: the nearest of its service to where it stood.
    for (int i = 0; i < count; ++i) {
        if (services[static_cast<std::size_t>(i)] != lost_service) continue;
        if (first < 0 || std::abs(i - lost_place) < std::abs(first - lost_place)) first = i;
    }
    // Else the card now in its place, else the one above (the last one).
    if (first < 0) first = std::clamp(lost_place, 0, count - 1);
    order.push_back(first);
    for (int distance = 1; static_cast<int>(order.size()) < count; ++distance) {
        if (first - distance >= 0) order.push_back(first - distance);
        if (first + distance < count) order.push_back(first + distance);
    }
    return order;
}

} // namespace nortavine::desktop
