// The on-screen keyboard of the text entry overlay (ui/TextEntryOverlay.qml): its two layers of
// 40 character keys and the action row of seven, the highlight's moves, what pressing a key
// does, and what a key of a physical keyboard or a remote does while the overlay is open.
//
// Keys 0-39 are the character grid, four rows of ten; 40-46 the action row ("Shift"/"abc",
// "#+="/"ABC", "Space", "Delete", "Clear", "Phone", "Done"). Moves clamp and never wrap. The
// remote's F13-F24 are never taken here: their presses and releases go on to the root, which
// turns them into moves and presses. Pure functions, no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nortavine::desktop {

inline constexpr int kKeyboardCharacterKeys = 40;
inline constexpr int kKeyboardShiftKey = 40;
inline constexpr int kKeyboardSymbolsKey = 41;
inline constexpr int kKeyboardSpaceKey = 42;
inline constexpr int kKeyboardDeleteKey = 43;
inline constexpr int kKeyboardClearKey = 44;
inline constexpr int kKeyboardPhoneKey = 45;
inline constexpr int kKeyboardDoneKey = 46;
inline constexpr int kKeyboardFirstKey = 11; // "w": highlighted when the overlay opens

// The two layers, row by row, one character (UTF-8) each.
extern const std::array<std::string_view, kKeyboardCharacterKeys> kLetterKeys;
extern const std::array<std::string_view, kKeyboardCharacterKeys> kSymbolKeys;

struct KeyboardState {
    bool shift = false;   // letters show and type in capitals
    bool symbols = false; // the symbol layer shows
    int focused_key = kKeyboardFirstKey;
    friend bool operator==(const KeyboardState&, const KeyboardState&) = default;
};

// The label of character key `index` (0-39) on the shown layer, in capitals while shift is on
// (digits and symbols unchanged); "" past the grid.
std::string keyboard_key_label(const KeyboardState& state, int index);
// The action row's seven labels.
std::array<std::string_view, 7> keyboard_action_labels(const KeyboardState& state);
// The action key that lights up: Shift while shift is on, the symbols key while symbols are on.
bool keyboard_key_latched(const KeyboardState& state, int index);

// The highlight moved one step (exactly one of dx, dy is -1 or 1). Down from row 3 and Up from
// the action row map the columns onto each other.
int keyboard_move(int focused_key, int dx, int dy);

enum class KeyboardEffect : std::uint8_t {
    None,
    Append,     // add `text` to the end of the entry's text
    DeleteLast, // remove the last character
    Clear,      // empty the text
    Phone,      // hand the field over to the phone form
    Done,       // accept and close
    Cancel,     // close without accepting
};

struct KeyboardOutcome {
    KeyboardState state;
    KeyboardEffect effect = KeyboardEffect::None;
    std::string text;     // for Append
    bool accepted = true; // false: the key goes on to the root window
    friend bool operator==(const KeyboardOutcome&, const KeyboardOutcome&) = default;
};

// On-screen key `index` pressed (by Return on the highlight, a click or the accessible action):
// the highlight moves to it first.
KeyboardOutcome keyboard_press(KeyboardState state, int index);

// Where a key came from: typed on a physical keyboard, or sent back by the window for the
// remote's or the game controller's moves and presses.
enum class KeyboardKeyOrigin : std::uint8_t { Typed, Sent };

// A key of a physical keyboard or the remote went down while the overlay has the focus. `text`
// is the event's text; `control_or_alt`: one of them is held; `auto_repeat`: the system's repeat
// of a held key. Arrows move, the remote's Return (select) presses the highlighted key, Escape
// and Back cancel, Backspace deletes, a typeable text is typed as it is (the overlay's shift does
// not apply), everything else is taken and does nothing, except the remote's keys, which go on.
// Return typed on a keyboard confirms the text as Done does, never the key under the highlight
// (its repeats, a Return still held from the field that opened the keyboard, do nothing).
KeyboardOutcome keyboard_key_pressed(KeyboardState state, std::u32string_view text, bool control_or_alt,
                                     KeyboardKeyOrigin origin = KeyboardKeyOrigin::Sent, bool auto_repeat = false);

// Whether the overlay lets a key event (press or release) go on to the root: the remote's keys.
bool keyboard_passes_on(std::u32string_view text);

// ---- text helpers the overlay asks the controller for

// One character that is not a control character (below U+0020, U+007F to U+009F) and not in
// U+E000 to U+F8FF, where special keys are reported.
bool is_typeable_text(std::u32string_view text);
// The UTF-8 text without its last character; "" stays "".
std::string remove_last_char(std::string text);
// "•" once per character of a UTF-8 text.
std::string mask_secret_text(std::string_view text);

} // namespace nortavine::desktop
