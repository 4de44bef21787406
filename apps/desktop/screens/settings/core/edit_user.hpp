// The Edit User page's rules: what a key does in the icon grid, what a save sends, what the
// header shows, how the grid fits the page's width, and the page's texts.
//
// The grid holds the account icons in rows of eight (the last row may be shorter); a cell's
// column is its index modulo eight. Everything here is pure: the QML page hands its state in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nortavine::desktop {

inline constexpr int kIconGridColumns = 8;

enum class IconGridKey : std::uint8_t { Up, Down, Left, Right, Activate, Other };

// What a key on the focused cell does. `consumed` false: the key goes on to the settings frame
// and the window, which may move the focus out of the grid.
struct IconGridStep {
    bool consumed = false;
    int target = -1;            // cell that takes the focus; -1 = the focus stays
    bool pick = false;          // the focused cell's icon becomes the picked one
    bool keyboard_mode = false; // keys are in use: focus rings show
    friend bool operator==(const IconGridStep&, const IconGridStep&) = default;
};

// `index` is the focused cell, `count` the number of icons. `repeat` is a held key's repeat: a
// held Return or Space picks nothing (it may still be held from the control before); held arrows
// go on moving.
IconGridStep icon_grid_key(int index, int count, IconGridKey key, bool repeat);

// The number of icons of rows whose last row starts at `last_first_index` and holds
// `last_row_size` icons; 0 without rows (`row_count` 0).
int icon_count(int row_count, int last_first_index, int last_row_size);

// The icon the page shows and saves: the one picked on the page, else the account's own (which
// may be empty: an account that has none).
std::string shown_icon(std::string_view picked, std::string_view account_icon);

// The big name of the header: the field's text while it is not empty, else the account's name.
std::string preview_name(std::string_view field_text, std::string_view account_name);

// What stands in the header's tile while the account has no icon and none is picked: the first
// character of the name (as typed; the page draws it in capitals), "" for an empty name.
std::string icon_stand_in(std::string_view name);

// What "Save" (or Return, or a confirmed entry) hands to the application: the field's text as it
// is (no trimming, no length check: the application checks and answers in its notice) and the
// shown icon.
struct EditUserSave {
    std::string name;
    std::string icon;
    friend bool operator==(const EditUserSave&, const EditUserSave&) = default;
};
EditUserSave edit_user_save(std::string_view field_text, std::string_view picked, std::string_view account_icon);

// The cells of a row `row_width` wide: 84 square with 14 between them while eight fit, else all
// three lengths shrunk alike so that eight still fit (the keys count on eight columns).
struct IconGridMetrics {
    double cell = 84;
    double spacing = 14;
    double emoji_size = 46.2;
    double row_spacing = 14;
    friend bool operator==(const IconGridMetrics&, const IconGridMetrics&) = default;
};
IconGridMetrics icon_grid_metrics(double row_width);

// The accessible name of a cell: "Profile icon " and the icon.
std::string icon_cell_label(std::string_view icon);

namespace edit_user_text {
inline constexpr std::string_view kSubtitle = "How you appear at the top of Nortavine.";
inline constexpr std::string_view kNameLabel = "Name";
inline constexpr std::string_view kNameHint = "1 to 40 characters.";
inline constexpr std::string_view kFieldLabel = "Account name";
inline constexpr std::string_view kPlaceholder = "Account name";
inline constexpr std::string_view kSave = "Save";
inline constexpr std::string_view kQrCode = "QR code";
inline constexpr std::string_view kPhoneTitle = "Edit User";
inline constexpr std::string_view kPhoneFieldId = "edit-user-name";
inline constexpr std::string_view kIconHeading = "CHOOSE AN ICON";
inline constexpr std::string_view kIconHint = "Pick an icon, then Save.";
inline constexpr std::string_view kSignedOutTitle = "Not signed in";
inline constexpr std::string_view kSignedOutDescription =
    "Sign in to an account under Account to change its name and icon.";
// The colour emoji font (Debian's fonts-noto-color-emoji): named, so the avatars never fall back
// to a font with black-and-white emoji.
inline constexpr std::string_view kEmojiFont = "Noto Color Emoji";
} // namespace edit_user_text

} // namespace nortavine::desktop
