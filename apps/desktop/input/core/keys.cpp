/*
 * Turns keys into the characters that name them and back, and turns a navigation command into the
 * one action the window should take. Both key lookups share a table for the special keys and use
 * arithmetic for the remote's consecutive block. The command side keeps no state: its result
 * depends only on the command and the context passed in, and page steps first choose which list of
 * pages to walk.
 */
#include "input/core/keys.hpp"

#include <array>
#include <utility>

namespace nortavine::desktop {

namespace {

// Searched in both directions, so a key and a text may each appear only once. F13 to F24 are left
// out because text_of and key_of_text compute them.
constexpr std::array<std::pair<Key, char32_t>, 15> kSpecialTexts{{
    {Key::Up, key_text::kUp},
    {Key::Down, key_text::kDown},
    {Key::Left, key_text::kLeft},
    {Key::Right, key_text::kRight},
    {Key::Return, key_text::kReturn},
    {Key::Escape, key_text::kEscape},
    {Key::Back, key_text::kBack},
    {Key::Tab, key_text::kTab},
    {Key::Backtab, key_text::kBacktab},
    {Key::Backspace, key_text::kBackspace},
    {Key::Space, key_text::kSpace},
    {Key::Menu, key_text::kMenu},
    {Key::PageUp, key_text::kPageUp},
    {Key::PageDown, key_text::kPageDown},
    {Key::F11, key_text::kF11},
}};

constexpr std::array<std::string_view, 4> kMainPages{"for-you", "search", "discover", "library"};

constexpr NavigationAction press(Key key) { return {NavigationAction::Kind::PressKey, key, {}}; }
constexpr NavigationAction open(std::string_view page) { return {NavigationAction::Kind::OpenPage, Key::Return, page}; }
constexpr NavigationAction nothing() { return {}; }

// `pages` must not be empty, since pages[0] is the answer in the player and for a page not in the
// list. The action's `page` is a view of the list's own string, so it must not outlive that
// string.
template <class Pages>
NavigationAction step_through(const Pages& pages, const NavigationContext& context, bool forward) {
    if (context.player_shown) return open(pages[0]);
    const std::size_t count = pages.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (std::string_view(pages[i]) != context.page_id) continue;
        // Adding count before subtracting keeps the unsigned index from wrapping below zero: back
        // from entry 0 of 4 is (0 + 4 - 1) % 4 = 3.
        return open(pages[forward ? (i + 1) % count : (i + count - 1) % count]);
    }
    return open(pages[0]);
}

NavigationAction step_page(const NavigationContext& context, bool forward) {
    if (context.text_entry_open) return nothing();
    if (!context.pages.empty()) return step_through(context.pages, context, forward);
    return step_through(kMainPages, context, forward);
}

} // namespace

char32_t text_of(Key key) {
    if (is_remote_key(key)) {
        // F20 is seven after F13, so it gives 0xF710 + 7 = 0xF717; the enumerators must stay in
        // the order of the characters.
        return key_text::kF13 + static_cast<char32_t>(static_cast<int>(key) - static_cast<int>(Key::F13));
    }
    for (const auto& [special, text] : kSpecialTexts) {
        if (special == key) return text;
    }
    return 0; // every key is listed above
}

std::optional<Key> key_of_text(char32_t text) {
    if (auto index = remote_key_index(text)) return static_cast<Key>(static_cast<int>(Key::F13) + *index);
    // Only this direction knows carriage return: text_of(Key::Return) gives the line feed.
    if (text == U'\r') return Key::Return;
    for (const auto& [special, special_text] : kSpecialTexts) {
        if (special_text == text) return special;
    }
    return std::nullopt;
}

std::string utf8_text_of(Key key) {
    const char32_t c = text_of(key);
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Three bytes are enough, as the highest text is U+F748; Up, U+F700, becomes EF 9C 80.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::optional<int> remote_key_index(char32_t text) {
    if (text < key_text::kF13 || text > key_text::kF24) return std::nullopt;
    return static_cast<int>(text - key_text::kF13);
}

NavigationAction navigation_action(NavigationCommand command, const NavigationContext& context) {
    switch (command) {
    case NavigationCommand::MoveUp: return press(Key::Up);
    case NavigationCommand::MoveDown: return press(Key::Down);
    case NavigationCommand::MoveLeft: return press(Key::Left);
    case NavigationCommand::MoveRight: return press(Key::Right);
    case NavigationCommand::Activate: return press(Key::Return);
    case NavigationCommand::LongPress:
        return press(context.text_entry_open || context.player_shown ? Key::Return : Key::Menu);
    case NavigationCommand::GoBack: return press(Key::Escape);
    case NavigationCommand::PlayPause:
        // The keyboard is tested before the player, so it takes the key when both are shown.
        if (context.text_entry_open) return press(Key::Backspace);
        if (context.player_shown || context.inline_video) return {NavigationAction::Kind::TogglePause, Key::Return, {}};
        return nothing();
    case NavigationCommand::OpenSearch:
        if (context.text_entry_open) return press(Key::Space);
        return open("search");
    case NavigationCommand::PreviousPage: return step_page(context, false);
    case NavigationCommand::NextPage: return step_page(context, true);
    case NavigationCommand::OpenAccounts:
        if (context.text_entry_open) return nothing();
        if (context.player_shown) return press(Key::Tab);
        return open("accounts");
    }
    return nothing();
}

} // namespace nortavine::desktop
