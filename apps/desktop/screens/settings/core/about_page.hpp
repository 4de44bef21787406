// The About page of the settings: the About card among the connection cards (its version, its
// update check and its privacy note), and the installed modules under their heading: one row per
// line the application composed, shown as given, the first without the hairline above it.
//
// Everything here is pure: the QML page hands in the card list's services and what it measured.
#pragma once

#include <string_view>
#include <vector>

namespace nortavine::desktop::about_page {

inline constexpr std::string_view kModulesHeading = "INSTALLED MODULES";
inline constexpr std::string_view kModulesNote = "Removed modules show as unavailable where they would appear.";

// The About card's service, any major version: "ConnectionZAbout@1", "ConnectionZAbout@2", ...
inline constexpr std::string_view kAboutCardName = "ConnectionZAbout";
bool is_about_card(std::string_view service);

// The place of the About card in the full card list (what its requests carry), −1 when the list
// has none. The first one counts when the list names it twice.
int about_card_place(const std::vector<std::string_view>& services);

inline constexpr double kModuleRowMinimum = 48;
inline constexpr double kModuleCardPadding = 6; // above the first row and below the last
inline constexpr double kBlockSpacing = 10;     // heading, card, note
inline constexpr double kCardSpacing = 28;      // between the About card and the modules

// Every row but the first has the hairline at its top.
bool module_row_divider(int row);

} // namespace nortavine::desktop::about_page
