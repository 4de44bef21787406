// The keys the screens, the remote control and the game controller speak of, and their texts.
//
// Special keys are named by one character each, most of them in the private-use area: the arrows
// are U+F700..U+F703, F13..F24 (the remote control's keys) U+F710..U+F71B, Back U+F748. The Qt side
// (src/key_input.hpp) maps these to and from Qt's key codes; this part has no Qt in it.
#pragma once

#include "input/core/navigation.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string>
#include <string_view>

namespace nortavine::desktop {

enum class Key : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Return,
    Escape,
    Back,
    Tab,
    Backtab,
    Backspace,
    Space,
    Menu,
    PageUp,
    PageDown,
    F11,
    // The remote control's twelve keys, consecutive.
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    F21,
    F22,
    F23,
    F24,
};

namespace key_text {
inline constexpr char32_t kUp = 0xF700;
inline constexpr char32_t kDown = 0xF701;
inline constexpr char32_t kLeft = 0xF702;
inline constexpr char32_t kRight = 0xF703;
inline constexpr char32_t kF11 = 0xF70E;
inline constexpr char32_t kF13 = 0xF710; // F13 + i for i in 0..11
inline constexpr char32_t kF24 = 0xF71B;
inline constexpr char32_t kPageUp = 0xF72C;
inline constexpr char32_t kPageDown = 0xF72D;
inline constexpr char32_t kMenu = 0xF735;
inline constexpr char32_t kBack = 0xF748;
inline constexpr char32_t kEscape = 0x1B;
inline constexpr char32_t kTab = 0x09;
inline constexpr char32_t kBacktab = 0x19;
inline constexpr char32_t kBackspace = 0x08;
inline constexpr char32_t kReturn = 0x0A;
inline constexpr char32_t kSpace = 0x20;
} // namespace key_text

// The one character that names `key`.
char32_t text_of(Key key);
// The key a text character names. Carriage return counts as Return too; anything else that is
// not a special key (letters, digits) has none.
std::optional<Key> key_of_text(char32_t text);
// The key text as UTF-8, for logs and the few places that hold texts as bytes.
std::string utf8_text_of(Key key);

// The remote control's keys: F13 is 0 ... F24 is 11.
std::optional<int> remote_key_index(char32_t text);
constexpr bool is_remote_key(Key key) { return key >= Key::F13 && key <= Key::F24; }

// What a navigation command comes to in the window, given where the user is.
struct NavigationContext {
    bool text_entry_open = false; // the on-screen keyboard is shown
    bool player_shown = false;    // the player fills the window
    std::string_view page_id;     // the page on screen ("for-you", "search", ...)
    // The pages of the navigation shown, in its order (the entries that can be opened); empty:
    // for-you, search, discover and library.
    std::span<const std::string> pages;
    bool inline_video = false;    // a channel plays inside the page (the guide's preview box)
};

struct NavigationAction {
    enum class Kind : std::uint8_t {
        Nothing,
        PressKey,    // inject `key` into the window, a press then a release
        TogglePause, // tell the player to pause or resume
        OpenPage,    // open the page `page` ("for-you", "search", ..., "accounts")
    };
    Kind kind = Kind::Nothing;
    Key key = Key::Return;
    std::string_view page;

    friend bool operator==(const NavigationAction&, const NavigationAction&) = default;
};

// Arrows, Return and Escape always; LongPress is Menu, or Return in the keyboard and the player;
// PlayPause is Backspace in the keyboard and pauses the player, also while it plays inside the
// page; OpenSearch is Space in the
// keyboard; PreviousPage and NextPage step through the pages of the navigation shown cyclically,
// in its order (from anywhere else, and in the player, they open its first page); OpenAccounts
// is Tab in the player. The last three do nothing while the keyboard is shown.
NavigationAction navigation_action(NavigationCommand command, const NavigationContext& context);

} // namespace nortavine::desktop
