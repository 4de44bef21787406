/*
 * Keeps the on-screen keyboard's rules as free functions over a KeyboardState passed in and
 * returned, with no stored state beyond two constant tables. A physical or remote key enters at
 * keyboard_key_pressed, which either moves the highlight, presses the highlighted key through
 * keyboard_press, or yields an effect directly. The entry's text is never held here: an outcome
 * says what to do to it, and the caller applies that, with remove_last_char and mask_secret_text
 * as helpers.
 */
#include "screens/keyboard/core/text_entry_keys.hpp"

#include "input/core/keys.hpp"

#include <algorithm>

namespace nortavine::desktop {

// Position is identity: a key's row is its index / 10 and its column index % 10, so inserting or
// reordering entries changes what each index types. The views point at string literals and stay
// valid for the whole run.
const std::array<std::string_view, kKeyboardCharacterKeys> kLetterKeys = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", //
    "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", //
    "a", "s", "d", "f", "g", "h", "j", "k", "l", "'", //
    "z", "x", "c", "v", "b", "n", "m", ",", ".", "-", //
};

const std::array<std::string_view, kKeyboardCharacterKeys> kSymbolKeys = {
    "!", "@", "#", "$",  "%", "^", "&", "*", "(", ")",  //
    "~", "`", "+", "=",  "_", "[", "]", "{", "}", "\\", //
    "|", ";", ":", "\"", "<", ">", "?", "/", "€", "£",  //
    "1", "2", "3", "4",  "5", "6", "7", "8", "9", "0",  //
};

// The range test comes before the lookup, so an action key's index such as 40 gives "" instead of
// reading past the array. With shift on, index 11 gives "W" on the letter layer and "`" turned by
// nothing on the symbol layer.
std::string keyboard_key_label(const KeyboardState& state, int index) {
    if (index < 0 || index >= kKeyboardCharacterKeys) {
        return {};
    }
    std::string label(state.symbols ? kSymbolKeys[index] : kLetterKeys[index]);
    if (state.shift) {
        // The layers hold ASCII letters only; other characters have no capitals here.
        std::transform(label.begin(), label.end(), label.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    }
    return label;
}

// Entry i belongs to key kKeyboardShiftKey + i, so this order must match the key constants. The
// first two labels name what a press switches to.
std::array<std::string_view, 7> keyboard_action_labels(const KeyboardState& state) {
    return {state.shift ? "abc" : "Shift", state.symbols ? "ABC" : "#+=", "Space", "Delete", "Clear", "Phone", "Done"};
}

bool keyboard_key_latched(const KeyboardState& state, int index) {
    return (index == kKeyboardShiftKey && state.shift) || (index == kKeyboardSymbolsKey && state.symbols);
}

int keyboard_move(int k, int dx, int dy) {
    if (k < kKeyboardCharacterKeys) {
        // In the grid a horizontal step wins over a vertical one and stays in its row: from 19, dx
        // 1 clamps column 10 to 9 and returns 19 again.
        const int column = k % 10;
        const int row = k / 10;
        if (dx != 0) {
            return row * 10 + std::clamp(column + dx, 0, 9);
        }
        if (dy > 0 && row == 3) {
            // Ten columns are scaled onto seven keys with integer division: column 5 gives 35 / 10
            // = 3, key 43, and column 9 gives 6, key 46.
            return kKeyboardShiftKey + std::min(column * 7 / 10, 6);
        }
        return std::clamp(row + dy, 0, 3) * 10 + column;
    }
    if (dy < 0) {
        // The reverse scaling lands in the last row, which starts at 30: key 43 gives 3 * 10 / 7 =
        // 4, so 34, and key 46 gives 60 / 7 = 8, so 38.
        return 30 + std::min((k - kKeyboardShiftKey) * 10 / 7, 9);
    }
    if (dx != 0) {
        return std::clamp(k + dx, kKeyboardShiftKey, kKeyboardDoneKey);
    }
    return k;
}

// The state is a copy, and the focus is set before it goes into the outcome, so every result
// carries the new highlight. Shift stays on after a character; only its own key toggles it.
KeyboardOutcome keyboard_press(KeyboardState state, int index) {
    state.focused_key = index;
    KeyboardOutcome out{state, KeyboardEffect::None, {}, true};
    if (index >= 0 && index < kKeyboardCharacterKeys) {
        out.effect = KeyboardEffect::Append;
        out.text = keyboard_key_label(state, index);
        return out;
    }
    switch (index) {
    case kKeyboardShiftKey:
        out.state.shift = !state.shift;
        break;
    case kKeyboardSymbolsKey:
        out.state.symbols = !state.symbols;
        break;
    case kKeyboardSpaceKey:
        out.effect = KeyboardEffect::Append;
        out.text = " ";
        break;
    case kKeyboardDeleteKey:
        out.effect = KeyboardEffect::DeleteLast;
        break;
    case kKeyboardClearKey:
        out.effect = KeyboardEffect::Clear;
        break;
    case kKeyboardPhoneKey:
        out.effect = KeyboardEffect::Phone;
        break;
    // Covers kKeyboardDoneKey and also any index outside the keys handled above.
    default:
        out.effect = KeyboardEffect::Done;
        break;
    }
    return out;
}

bool keyboard_passes_on(std::u32string_view text) {
    return text.size() == 1 && remote_key_index(text.front()).has_value();
}

namespace {

// Spreads each code point over one to four bytes, six bits per continuation byte. U+20AC becomes
// E2 82 AC. It does no validation, so keyboard_key_pressed calls it only after is_typeable_text
// has ruled out surrogates and values above U+10FFFF.
std::string utf8_of_text(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace

KeyboardOutcome keyboard_key_pressed(KeyboardState state, std::u32string_view text, bool control_or_alt,
                                     KeyboardKeyOrigin origin, bool auto_repeat) {
    KeyboardOutcome out{state, KeyboardEffect::None, {}, true};
    // Tested first so that a remote key leaves with accepted false and the state untouched, before
    // it can be read as a named key or as text.
    if (keyboard_passes_on(text)) {
        out.accepted = false;
        return out;
    }
    const auto key = text.size() == 1 ? key_of_text(text.front()) : std::nullopt;
    if (key) {
        switch (*key) {
        case Key::Left:
            out.state.focused_key = keyboard_move(state.focused_key, -1, 0);
            return out;
        case Key::Right:
            out.state.focused_key = keyboard_move(state.focused_key, 1, 0);
            return out;
        case Key::Up:
            out.state.focused_key = keyboard_move(state.focused_key, 0, -1);
            return out;
        case Key::Down:
            out.state.focused_key = keyboard_move(state.focused_key, 0, 1);
            return out;
        case Key::Return:
            // A sent Return goes through the same path as a click on the highlighted key. A typed
            // one that repeats leaves the effect at None but is still accepted, so it goes no
            // further.
            if (origin == KeyboardKeyOrigin::Sent) return keyboard_press(state, state.focused_key);
            if (!auto_repeat) out.effect = KeyboardEffect::Done;
            return out;
        case Key::Escape:
        case Key::Back:
            out.effect = KeyboardEffect::Cancel;
            return out;
        case Key::Backspace:
            out.effect = KeyboardEffect::DeleteLast;
            return out;
        default:
            break;
        }
    }
    // Control or Alt blocks only typing; the named keys above have already returned whatever is
    // held.
    if (!control_or_alt && is_typeable_text(text)) {
        out.effect = KeyboardEffect::Append;
        out.text = utf8_of_text(text);
    }
    return out;
}

bool is_typeable_text(std::u32string_view text) {
    if (text.size() != 1) {
        return false;
    }
    const char32_t c = text.front();
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool special_key = c >= 0xE000 && c <= 0xF8FF;
    return !control && !special_key && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

std::string remove_last_char(std::string text) {
    if (text.empty()) {
        return text;
    }
    // Back over up to three continuation bytes to the character's lead byte.
    std::size_t cut = text.size() - 1;
    // For "a€" (61 E2 82 AC) cut goes from 3 to 1, the lead byte E2, and the resize leaves "a".
    // The cut > 0 test keeps it inside a text made only of continuation bytes.
    for (int steps = 0; steps < 3 && cut > 0 && utf8_continuation(text[cut]); ++steps) {
        --cut;
    }
    if (cut + 1 < text.size() && static_cast<unsigned char>(text[cut]) < 0xC0) {
        ++cut; // stray continuation bytes after a one-byte character: only they go
    }
    text.resize(cut);
    return text;
}

std::string mask_secret_text(std::string_view text) {
    std::string masked;
    for (const char byte : text) {
        // Counting the bytes that start a character gives one bullet each, so "a€" yields two. The
        // bullet itself takes several bytes, so the result's size() is not the character count.
        if (!utf8_continuation(byte)) {
            masked += "•";
        }
    }
    return masked;
}

} // namespace nortavine::desktop
