// The appearance page of the settings: its texts, the four card sizes and their labels, which
// choice shows as current, whether a choice is sent on (only a change from the value last asked
// for), where a group puts its choices beside or under its texts, and the heights of its groups,
// card and whole page.
//
// Everything here is pure: the QML page hands in what the settings say and what it measured.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace nortavine::desktop::appearance_page {

// ---- texts

inline constexpr std::string_view kSkinHeading = "Skin";
inline constexpr std::string_view kSkinHelp = "Layout and colors.";
inline constexpr std::string_view kDisplayHeading = "Display";
inline constexpr std::string_view kDisplayHelp =
    "Full screen hides the window frame and the taskbar. F11 switches it too.";
inline constexpr std::string_view kCardSizeHeading = "Card size";
inline constexpr std::string_view kCardSizeHelp = "Smaller cards fit more titles on a big TV.";
inline constexpr std::string_view kWindowLabel = "Window";
inline constexpr std::string_view kFullScreenLabel = "Full screen";
inline constexpr std::string_view kNotice = "Install the Settings module to remember these choices.";

// The line under the card: the notice while nothing can remember the choices (no settings
// module), else nothing.
std::string_view notice_text(bool settings_module_present);

// ---- the card sizes

// The four sizes, smallest first; the row always shows these, whatever the settings say.
inline constexpr std::array<std::string_view, 4> kCardSizeIds = {"extra-small", "small", "medium", "large"};

// "Extra small", "Small", "Medium"; any other id reads "Large".
std::string_view card_size_label(std::string_view id);

// True for exactly one of the four ids (case counted: "Small" is none).
bool is_card_size(std::string_view id);

// ---- what shows as current

// The skin chip at `row` is current when the settings name that row; no row is current for an
// index outside the list.
bool skin_current(int row, int skin_index, int skin_count);
// Byte for byte: "" and "Small" mark no chip.
bool card_size_current(std::string_view id, std::string_view current);

// ---- what a choice sends

// A choice is sent when it differs from the value last asked for: the one sent and not yet
// applied (`pending`) while there is one, else the one the settings show. So choosing the current
// value sends nothing, a second press before the settings follow sends nothing, and going back
// to the shown value while another is on its way is sent (it is a change again).

// How long a sent value counts as on its way when no fresh settings come back (the controller
// refused it, or does not rebuild the settings for it).
inline constexpr int kAnswerWaitMs = 2000;

// Skin `row` (−1 pending for none); a row outside the list is never sent.
bool send_skin(int row, int skin_count, int skin_index, int pending);
// Card size `id` ("" pending for none); only one of the four ids is ever sent.
bool send_card_size(std::string_view id, std::string_view current, std::string_view pending);
// The window mode: `pending` is 0 for none, 1 for window sent, 2 for full screen sent.
bool send_display_mode(bool full_screen, bool current_full_screen, int pending);

// ---- sizes

inline constexpr double kGroupMinimum = 64;     // the skin and display groups, at least
inline constexpr double kGroupPadding = 14;     // above and below a group's columns
inline constexpr double kSidePadding = 20;      // left and right of every group
inline constexpr double kColumnSpacing = 24;    // between a group's texts and its choices
inline constexpr double kTextColumnMinimum = 140; // the texts keep this much beside wide choices
inline constexpr double kChoiceHeight = 42;
inline constexpr double kCardPadding = 6;       // above the first group and below the last
inline constexpr double kNoticeSpacing = 10;    // between the card and the notice
inline constexpr double kCardSizePadding = 16;  // above and below the card-size group
inline constexpr double kCardSizeSpacing = 12;  // between its heading block and its chips

inline constexpr double kStackSpacing = 12;    // between the texts and the choices under them

// Where a skin or display group puts its texts and its choices, `group_width` wide: side by side
// (the choices at the right at their own width) while the texts keep `kTextColumnMinimum` beside
// them; else stacked, the choices under the texts, as wide as the texts, from the left (where they
// wrap onto further lines).
struct ChoiceGroupLayout {
    bool stacked = false;
    double text_width = 0;
    double choices_x = 0;
    double choices_width = 0;
    friend bool operator==(const ChoiceGroupLayout&, const ChoiceGroupLayout&) = default;
};
ChoiceGroupLayout choice_group_layout(double preferred_choices_width, double group_width);
// Side by side: the taller of texts and choices, 14 above and below. Stacked: 14, the texts, 12,
// the choices, 14. Either way at least 64.
double choice_group_height(bool stacked, double text_height, double choices_height);
// The card-size group: 16 + heading block + 12 + chips + 16 (no minimum).
double card_size_group_height(double header_height, double chips_height);
// The card: 6 + its three groups + 6.
double card_height(double skin_group, double display_group, double card_size_group);
// The page: the card, then 10 and the notice while there is one.
double page_height(double card, bool has_notice, double notice_height);

} // namespace nortavine::desktop::appearance_page
