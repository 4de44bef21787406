// The title menu: the actions offered for a card of a page or an episode of a details page, the
// texts they show and the notices they end with, and the dialog's key rules (the arming guard
// that keeps the key press which opened the menu from choosing in it).
//
// Everything here is pure: the controller asks the services and hands the answers in.
#pragma once

#include "content/core/playback_request.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/details_page.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// What choosing an entry does. Each action carries what it acts on, taken when the menu opened,
// so a choice acts on the title the menu was opened for whatever changed meanwhile.
struct TitleMenuAction {
    enum class Kind : std::uint8_t {
        PageAction = 0,        // the card's own entry: `action_id` on the current page
        ViewDetails = 1,       // push the details route of `title`
        AddToLibrary = 2,      // save `title`
        RemoveFromLibrary = 3, // remove `title`
        MarkWatched = 4,       // mark `title` watched
        MarkUnwatched = 5,     // forget `title`'s watched state
        Play = 6,              // hand `play` to the playback path
    };
    Kind kind = Kind::ViewDetails;
    MediaRef title;
    std::string action_id;                // PageAction
    std::optional<PlaybackRequest> play;  // Play
    friend bool operator==(const TitleMenuAction&, const TitleMenuAction&) = default;
};

struct TitleMenuEntry {
    std::string label;
    TitleMenuAction action;
    friend bool operator==(const TitleMenuEntry&, const TitleMenuEntry&) = default;
};

// A menu ready to show: its heading and its entries in order.
struct TitleMenu {
    std::string heading;
    std::vector<TitleMenuEntry> entries;
    friend bool operator==(const TitleMenu&, const TitleMenu&) = default;
};

// An answer of the library or the watch progress: unknown when it was not asked, the service is
// missing, the user is signed out or the call failed. Unknown shows no entry.
enum class MenuAnswer : std::uint8_t { No, Yes, Unknown };

// ---- a card's menu

// A card whose title is neither a movie nor a series (a channel, a game, a trailer): its menu is
// its own entries only, shown at once without asking anything.
bool is_non_title(const MediaRef& title);
// The watched state is asked only for a movie card without entries of its own.
bool asks_watched(const MediaRef& title, std::span<const ItemAction> own);
// "View details", the library entry, the watched entry, then the card's own entries; a non-title
// card gets its own entries only (the answers are not read).
TitleMenu card_menu(const MediaRef& title, std::span<const ItemAction> own, MenuAnswer saved, MenuAnswer watched);

// ---- an episode's menu

// "S<season> E<episode> · <episode title>".
std::string episode_menu_heading(std::uint32_t season, std::uint32_t episode, std::string_view name);
// The menu of the episode of `title` at `position` among the episodes of the season at `selected_season`
// of `seasons`-as-shown (`season_numbers`), in list order: "Play" and "Play manually". None when
// there is no such season or episode.
std::optional<TitleMenu> episode_menu(const MediaRef& title, const DetailsPageContent& details, int selected_season,
                                     int position);
// What playing that episode of `title` asks for: the series, the episode, where it was left when an
// unfinished progress row names it, and `manual`. None when there is no such episode.
std::optional<PlaybackRequest> episode_playback(const MediaRef& title, const DetailsPageContent& details,
                                                int selected_season, int position, bool manual);

// ---- notices after an action

// "Added <title> to your Library." / "Removed <title> from your Library."
std::string library_notice(std::string_view title, bool saved);
// "Marked <title> as watched." / "Marked <title> as unwatched."
std::string watched_notice(std::string_view title, bool watched);

inline constexpr std::string_view kLibraryMissing = "The Library module isn't installed.";
inline constexpr std::string_view kProgressMissing = "The Watch progress module isn't installed.";

// ---- the dialog's keys

// The keys the dialog tells apart. Remote keys (F13 to F24) belong to the window's own handler.
enum class MenuKey : std::uint8_t {
    Up,
    Down,
    Activate, // Return, Enter, Space
    Cancel,   // Escape, Back
    Swallow,  // Left, Right, Tab, Back-Tab: taken, nothing happens
    Remote,   // F13 to F24: passed on, presses and releases alike
    Other,    // passed on
};

struct MenuDialogState {
    int focused = 0;      // 0 .. rows - 1 the entries, rows the "Cancel" row
    bool armed = false;   // Return and Space choose only once armed
    bool pending = false; // an activation key came before the dialog was armed
    friend bool operator==(const MenuDialogState&, const MenuDialogState&) = default;
};

struct MenuKeyResult {
    enum class Effect : std::uint8_t { None, Choose, Cancel };
    MenuDialogState state;
    bool accepted = false;
    Effect effect = Effect::None;
    int row = -1; // Choose: the entry chosen
    friend bool operator==(const MenuKeyResult&, const MenuKeyResult&) = default;
};

// A key pressed in the dialog with `rows` entries. Return on the "Cancel" row cancels.
MenuKeyResult menu_key_pressed(MenuDialogState state, MenuKey key, bool auto_repeat, int rows);
// A key released: arms the dialog; taken, except a remote key's release, which the window's own
// handler needs to finish the remote's press.
MenuKeyResult menu_key_released(MenuDialogState state, MenuKey key);
// The 250 ms arming tick: an activation key seen since the last tick delays arming by a tick.
MenuDialogState menu_arming_tick(MenuDialogState state);
inline constexpr int kMenuArmingInterval = 250; // ms

// An entry clicked (pointer): acts at once, armed or not. `row` at or past the entries cancels.
MenuKeyResult menu_row_clicked(MenuDialogState state, int row, int rows);

} // namespace nortavine::desktop
