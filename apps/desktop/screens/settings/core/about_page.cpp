/*
 * Recognises the About card by its service key, finds its first place in a list, and tells which
 * module rows have a hairline.
 */
#include "screens/settings/core/about_page.hpp"

namespace nortavine::desktop::about_page {

bool is_about_card(std::string_view service) {
    if (!service.starts_with(kAboutCardName)) return false;
    const std::string_view rest = service.substr(kAboutCardName.size());
    // The size test guards rest[1]. "ConnectionZAbout@10" passes; "ConnectionZAbout@01" and
    // "ConnectionZAbout@" don't.
    if (rest.size() < 2 || rest.front() != '@' || rest[1] == '0') return false;
    for (const char c : rest.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

int about_card_place(const std::vector<std::string_view>& services) {
    for (std::size_t i = 0; i < services.size(); ++i)
        if (is_about_card(services[i])) return static_cast<int>(i);
    return -1;
}

bool module_row_divider(int row) { return row > 0; }

} // namespace nortavine::desktop::about_page
