/*
 * Splits the full card list into the slots of one page, then compares the slots shown with fresh
 * ones to get the edits that the list applies. A slot carries its index in the full list through
 * both steps, while the service text tells cards apart. When a focused control goes away, the
 * cards left are ranked outwards from one starting card. No state is kept between calls.
 */
#include "screens/settings/core/services_page.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace nortavine::desktop {
bool service_card_on_page(std::string_view card_section, std::string_view page_section) {
    // An own section named on either side demands equal texts: an "addons" card is refused on the
    // "services" page, while an empty section passes there.
    for (std::string_view own : {kAddonsCardSection, kDownloadsCardSection})
        if (page_section == own || card_section == own) return page_section == card_section;
    return true;
}

double service_card_spacing(std::string_view page_section) {
    return page_section == kAddonsCardSection ? kAddonsCardSpacing : kServicesCardSpacing;
}

std::vector<ServiceListSlot> service_card_slots(const std::vector<ServiceListRow>& rows, std::string_view page_section) {
    std::vector<ServiceListSlot> cards;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (service_card_on_page(rows[i].section, page_section))
            cards.push_back({rows[i].service, static_cast<int>(i), rows[i].content});
    return cards;
}

std::vector<ServiceListEdit> service_card_edits(const std::vector<ServiceListSlot>& shown, const std::vector<ServiceListSlot>& fresh) {
    return row_edits(shown, fresh, [](const ServiceListSlot& slot) -> const std::string& { return slot.service; });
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
        // Only a strictly nearer match replaces the first one, so of two equally near cards the
        // upper stays.
        if (first < 0 || std::abs(i - lost_place) < std::abs(first - lost_place)) first = i;
    }
    // Else the card now in its place, else the one above (the last one).
    if (first < 0) first = std::clamp(lost_place, 0, count - 1);
    order.push_back(first);
    // With 4 cards and first 1 the order becomes 1, 0, 2, 3.
    for (int distance = 1; static_cast<int>(order.size()) < count; ++distance) {
        if (first - distance >= 0) order.push_back(first - distance);
        if (first + distance < count) order.push_back(first + distance);
    }
    return order;
}

} // namespace nortavine::desktop
