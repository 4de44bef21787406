/*
 * Runs tables of inputs through the keyboard's core functions and compares the results, so a
 * changed rule fails as a row of its own. Key numbers tie the tests together: 0 to 39 are four
 * rows of ten character keys, and 40 to 46 are the action row below them. Functions that change
 * the state take one and answer a new one, so no row depends on another. The checks are EXPECT
 * ones, so a failing row doesn't hide those after it.
 */
#include "screens/keyboard/core/text_entry_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

// Each row takes its steps one at a time and checks only where they end. From w at 11, two Downs
// give 21 and 31, and a third leaves the grid for Shift at 40. A step past an edge stays put;
// nothing wraps round.
TEST(OnScreenKeyboard, HighlightMoves) {
    enum Dir { L, R, U, D };
    const struct {
        const char* what;
        int from;
        std::vector<Dir> moves;
        int to;
    } cases[] = {
        {"Down, Down from w reaches x", kKeyboardFirstKey, {D, D}, 31},
        {"a third Down reaches Shift", kKeyboardFirstKey, {D, D, D}, kKeyboardShiftKey},
        {"Up from Done reaches .", kKeyboardDoneKey, {U}, 38},
        {"Down on the action row stays", 43, {D}, 43},
        {"Up on row 0 stays", 4, {U}, 4},
        {"Left in column 0 stays", 20, {L}, 20},
        {"Right in column 9 stays", 29, {R}, 29},
        {"Right from Done stays", kKeyboardDoneKey, {R}, kKeyboardDoneKey},
        {"Left from Shift stays", kKeyboardShiftKey, {L}, kKeyboardShiftKey},
        {"row 3 column 3 goes down to action 2", 33, {D}, 42},
        {"row 3 column 9 goes down to Done", 39, {D}, kKeyboardDoneKey},
        {"action 3 goes up to column 4", 43, {U}, 34},
        {"action 5 goes up to column 7", 45, {U}, 37},
    };
    for (const auto& c : cases) {
        int k = c.from;
        for (const Dir d : c.moves) {
            k = keyboard_move(k, d == L ? -1 : d == R ? 1 : 0, d == U ? -1 : d == D ? 1 : 0);
        }
        EXPECT_EQ(k, c.to) << c.what;
    }
    // Every mapping down and back up, as the table of the two rows gives it.
    const int down[] = {40, 40, 41, 42, 42, 43, 44, 44, 45, 46};
    // Ten columns share seven action keys, so Up doesn't undo Down: 33 goes down to 42, but 42
    // goes up to 32. Only column 0 comes back to where it started.
    const int up[] = {30, 31, 32, 34, 35, 37, 38};
    for (int column = 0; column < 10; ++column) {
        EXPECT_EQ(keyboard_move(30 + column, 0, 1), down[column]) << column;
    }
    for (int action = 0; action < 7; ++action) {
        EXPECT_EQ(keyboard_move(40 + action, 0, -1), up[action]) << action;
    }
}

// A press also moves the highlight to the pressed key, whatever its effect: `shifted` starts on
// 11, and pressing 20 leaves it on 20. Typing a capital doesn't switch shift off; key 40 does.
TEST(OnScreenKeyboard, PressingKeys) {
    // The default state has shift and symbols off and the highlight on 11.
    const KeyboardState letters;
    const KeyboardState shifted{true, false, 11};
    const KeyboardState symbols_shifted{true, true, 11};
    const struct {
        const char* what;
        KeyboardState state;
        int index;
        KeyboardEffect effect;
        std::string text;
        KeyboardState after;
    } cases[] = {
        {"a letter", letters, 11, KeyboardEffect::Append, "w", {false, false, 11}},
        {"a capital with shift, which stays on", shifted, 20, KeyboardEffect::Append, "A", {true, false, 20}},
        {"digits ignore shift", shifted, 3, KeyboardEffect::Append, "4", {true, false, 3}},
        {"the symbol layer", letters, 1, KeyboardEffect::Append, "2", {false, false, 1}},
        {"€ is one key of several bytes", symbols_shifted, 28, KeyboardEffect::Append, "€", {true, true, 28}},
        {"Shift turns shift on", letters, 40, KeyboardEffect::None, "", {true, false, 40}},
        {"and off", shifted, 40, KeyboardEffect::None, "", {false, false, 40}},
        {"#+= keeps shift on", shifted, 41, KeyboardEffect::None, "", {true, true, 41}},
        {"Space", letters, 42, KeyboardEffect::Append, " ", {false, false, 42}},
        {"Delete", letters, 43, KeyboardEffect::DeleteLast, "", {false, false, 43}},
        {"Clear", letters, 44, KeyboardEffect::Clear, "", {false, false, 44}},
        {"Phone", letters, 45, KeyboardEffect::Phone, "", {false, false, 45}},
        {"Done", letters, 46, KeyboardEffect::Done, "", {false, false, 46}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyboard_press(c.state, c.index), (KeyboardOutcome{c.after, c.effect, c.text, true})) << c.what;
    }
    EXPECT_EQ(keyboard_key_label(shifted, 19), "P");
    EXPECT_EQ(keyboard_key_label(symbols_shifted, 29), "£");
    EXPECT_EQ(keyboard_key_label(letters, 40), "");
    const auto labels = keyboard_action_labels(symbols_shifted);
    EXPECT_EQ(labels[0], "abc");
    EXPECT_EQ(labels[1], "ABC");
    EXPECT_EQ(keyboard_action_labels(letters)[0], "Shift");
    EXPECT_TRUE(keyboard_key_latched(symbols_shifted, 40));
    EXPECT_TRUE(keyboard_key_latched(symbols_shifted, 41));
    EXPECT_FALSE(keyboard_key_latched(shifted, 41));
}

// Return has two meanings, and its origin decides between them. With w highlighted and shift on, a
// sent Return appends W, while a typed one answers Done and leaves the highlighted key alone.
TEST(OnScreenKeyboard, KeysOfTheKeyboardAndTheRemote) {
    const KeyboardState start; // "w" highlighted
    const KeyboardState shifted{true, false, 11};
    const KeyboardState on_delete{false, false, kKeyboardDeleteKey};
    using E = KeyboardEffect;
    constexpr KeyboardKeyOrigin typed = KeyboardKeyOrigin::Typed;
    constexpr KeyboardKeyOrigin sent = KeyboardKeyOrigin::Sent;
    const struct {
        const char* what;
        KeyboardState state;
        // Keys without a character arrive as one private use code point, such as U+F701 for Down,
        // so the same string carries letters and keys.
        std::u32string text;
        bool control_or_alt;
        KeyboardOutcome out;
        // These defaults let a row name the origin or the repeat only where it isn't a first,
        // typed press.
        KeyboardKeyOrigin origin = typed;
        bool auto_repeat = false;
    } cases[] = {
        {"Down moves the highlight", start, U"\uF701", false, {{false, false, 21}, E::None, "", true}},
        {"the remote's Down too", start, U"\uF701", false, {{false, false, 21}, E::None, "", true}, sent},
        {"the remote's select (Return) presses the highlighted key", shifted, U"\n", false,
         {shifted, E::Append, "W", true}, sent},
        {"and Delete under the highlight", on_delete, U"\n", false, {on_delete, E::DeleteLast, "", true}, sent},
        {"Return typed on a keyboard confirms, it types no letter", shifted, U"\n", false, {shifted, E::Done, "", true}},
        {"whatever key is highlighted", on_delete, U"\n", false, {on_delete, E::Done, "", true}},
        {"a typed Return's repeat does nothing", start, U"\n", false, {start, E::None, "", true}, typed, true},
        {"Escape cancels", start, U"\x1b", false, {start, E::Cancel, "", true}},
        {"Back cancels", start, U"\uF748", false, {start, E::Cancel, "", true}},
        {"Backspace deletes", start, U"\b", false, {start, E::DeleteLast, "", true}},
        {"typing keeps the system's case, not shift's", shifted, U"q", false, {shifted, E::Append, "q", true}},
        {"a typed Space", start, U" ", false, {start, E::Append, " ", true}},
        {"a typed ä", start, U"ä", false, {start, E::Append, "ä", true}},
        {"Control+V types nothing", start, U"v", true, {start, E::None, "", true}},
        {"Tab is taken and does nothing", start, U"\t", false, {start, E::None, "", true}},
        {"F11 is taken and does nothing", start, U"\uF70E", false, {start, E::None, "", true}},
        {"the remote's select goes on to the root", start, U"\uF710", false, {start, E::None, "", false}},
        {"the remote's Right goes on to the root", start, U"\uF713", false, {start, E::None, "", false}},
        {"the remote's last key goes on", start, U"\uF71B", false, {start, E::None, "", false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyboard_key_pressed(c.state, c.text, c.control_or_alt, c.origin, c.auto_repeat), c.out) << c.what;
    }
    // The codes handed on run from U+F710 to U+F71B, twelve for F13 to F24. Two checks sit just
    // outside those ends, and two code points together are no key, even if each alone would be.
    EXPECT_TRUE(keyboard_passes_on(U"\uF71A"));
    EXPECT_FALSE(keyboard_passes_on(U"\uF70F"));
    EXPECT_FALSE(keyboard_passes_on(U"\uF71C"));
    EXPECT_FALSE(keyboard_passes_on(U"\uF710\uF710"));
}

TEST(OnScreenKeyboard, TextHelpers) {
    // Refused ranges are tested at their edges: U+009F is still a control but U+00A0 is not, and
    // U+F8FF is the last private use code point. That area has to be refused because keys like
    // Down come from it and would otherwise count as text.
    const struct {
        std::u32string text;
        bool typeable;
    } typeable[] = {
        {U"a", true},       {U"€", true},      {U" ", true},        {U"\U0001F600", true}, {U"", false},
        {U"ab", false},     {U"\x1f", false},  {U"\x7f", false},    {U"\x9f", false},      {U"\xa0", true},
        {U"\uE000", false}, {U"\uF8FF", false}, {U"\uF900", true},
    };
    for (const auto& c : typeable) {
        EXPECT_EQ(is_typeable_text(c.text), c.typeable) << static_cast<std::uint32_t>(c.text.empty() ? 0 : c.text[0]);
    }
    // A whole character goes, not one byte: three bytes for the euro sign, four for the emoji. A
    // stray 0x80 goes by itself and leaves the "a" before it.
    const struct {
        std::string text;
        std::string left;
    } removed[] = {
        {"", ""}, {"a", ""}, {"ab", "a"}, {"5€", "5"}, {"€", ""}, {"a\xF0\x9F\x98\x80", "a"}, {"a\x80", "a"},
    };
    for (const auto& c : removed) {
        EXPECT_EQ(remove_last_char(c.text), c.left) << c.text;
    }
    // One bullet stands for one character, not one byte: this text has four characters in seven
    // bytes.
    EXPECT_EQ(mask_secret_text("pä€s"), "••••");
    EXPECT_EQ(mask_secret_text(""), "");
}

} // namespace
} // namespace nortavine::desktop
