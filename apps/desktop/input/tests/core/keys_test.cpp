/*
 * Checks two tables of rules: which one-character text stands for which key, in both directions,
 * and what a navigation command turns into at a given place. The place is a NavigationContext, and
 * the result is a key press, a page to open, a pause toggle or nothing. Page steps are tested both
 * with the built-in order and with a list of the entries shown.
 */
#include "input/core/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <string>

using namespace nortavine::desktop;

namespace {

struct TextCase {
    Key key;
    char32_t text;
};

// The function and arrow keys use characters of Unicode's private use area, the others their ASCII
// control characters or the space. F13 to F24 lie in one run, so F18 is 0xF710 + 5 = 0xF715.
constexpr TextCase kTexts[] = {
    {Key::Up, 0xF700},      {Key::Down, 0xF701},     {Key::Left, 0xF702},      {Key::Right, 0xF703},
    {Key::F11, 0xF70E},     {Key::F13, 0xF710},      {Key::F18, 0xF715},       {Key::F24, 0xF71B},
    {Key::PageUp, 0xF72C},  {Key::PageDown, 0xF72D}, {Key::Menu, 0xF735},      {Key::Back, 0xF748},
    {Key::Escape, 0x1B},    {Key::Tab, 0x09},        {Key::Backtab, 0x19},     {Key::Backspace, 0x08},
    {Key::Return, 0x0A},    {Key::Space, 0x20},
};

} // namespace

TEST(KeyTexts, EveryKeyHasItsTextAndBack) {
    for (const auto& c : kTexts) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(text_of(c.key), c.text);
        EXPECT_EQ(key_of_text(c.text), c.key);
    }
    // Every key of the enumeration round-trips, not only the listed ones.
    for (int k = 0; k <= static_cast<int>(Key::F24); ++k) {
        // The cast relies on the enumeration running without gaps from 0 to F24; a key declared
        // after F24 would not be reached by this loop.
        const Key key = static_cast<Key>(k);
        EXPECT_EQ(key_of_text(text_of(key)), key) << k;
    }
}

TEST(KeyTexts, CarriageReturnIsReturnAndPlainCharactersAreNoKey) {
    // This holds one way only: the text of Return is the line feed, so a carriage return read as
    // Return does not come back as itself.
    EXPECT_EQ(key_of_text(U'\r'), Key::Return);
    EXPECT_FALSE(key_of_text(U'h'));
    EXPECT_FALSE(key_of_text(0xF71C)); // one past F24
    EXPECT_FALSE(key_of_text(0xF70F)); // F12 is none of ours
}

TEST(KeyTexts, RemoteKeysAreTwelveConsecutiveTexts) {
    EXPECT_EQ(remote_key_index(0xF710), 0);
    // The index is the distance from F13's text: 0xF71B - 0xF710 = 11. The texts just outside the
    // run give no index at all, which differs from the valid index 0.
    EXPECT_EQ(remote_key_index(0xF71B), 11);
    EXPECT_FALSE(remote_key_index(0xF70F));
    EXPECT_FALSE(remote_key_index(0xF71C));
    EXPECT_TRUE(is_remote_key(Key::F13));
    EXPECT_TRUE(is_remote_key(Key::F24));
    EXPECT_FALSE(is_remote_key(Key::F11));
}

TEST(KeyTexts, Utf8TextsAreOneCharacter) {
    // 0xF700 takes three bytes in UTF-8: its bits split into 1111, 011100 and 000000, which gives
    // EF, 9C and 80. F13 is 16 higher, so only the last byte changes, to 90.
    EXPECT_EQ(utf8_text_of(Key::Up), "\xEF\x9C\x80");
    EXPECT_EQ(utf8_text_of(Key::F13), "\xEF\x9C\x90");
    EXPECT_EQ(utf8_text_of(Key::Escape), "\x1B");
    EXPECT_EQ(utf8_text_of(Key::Return), "\n");
}

namespace {

struct ActionCase {
    const char* name;
    NavigationCommand command;
    NavigationContext context;
    NavigationAction expected;
};

// The flags say whether the keyboard is open and whether the player is; the id of the current page
// follows. These four leave out the list of entries shown, so page steps from them use the
// built-in order.
constexpr NavigationContext kPage{false, false, "discover"};
constexpr NavigationContext kKeyboard{true, false, "search"};
constexpr NavigationContext kPlayer{false, true, "for-you"};
constexpr NavigationContext kKeyboardInPlayer{true, true, ""};

constexpr NavigationAction key(Key k) { return {NavigationAction::Kind::PressKey, k, {}}; }
// Key::Return only fills a member that opening a page does not use. It still matters, because the
// page step test compares whole actions, so navigation_action must leave the same value there.
constexpr NavigationAction page(std::string_view id) { return {NavigationAction::Kind::OpenPage, Key::Return, id}; }
constexpr NavigationAction kNothing{};
constexpr NavigationAction kTogglePause{NavigationAction::Kind::TogglePause, Key::Return, {}};

// An open keyboard comes before the player and the preview: play/pause is Backspace there even
// with the player underneath. Without a list shown, for-you and library are the ends of the page
// order, and a step from a page outside it, or from the player, opens for-you.
const ActionCase kActions[] = {
    {"up everywhere", NavigationCommand::MoveUp, kKeyboard, key(Key::Up)},
    {"down", NavigationCommand::MoveDown, kPlayer, key(Key::Down)},
    {"left", NavigationCommand::MoveLeft, kPage, key(Key::Left)},
    {"right", NavigationCommand::MoveRight, kPage, key(Key::Right)},
    {"activate", NavigationCommand::Activate, kPlayer, key(Key::Return)},
    {"long press on a page", NavigationCommand::LongPress, kPage, key(Key::Menu)},
    {"long press in keyboard", NavigationCommand::LongPress, kKeyboard, key(Key::Return)},
    {"long press in player", NavigationCommand::LongPress, kPlayer, key(Key::Return)},
    {"back", NavigationCommand::GoBack, kKeyboard, key(Key::Escape)},
    {"play/pause on a page", NavigationCommand::PlayPause, kPage, kNothing},
    {"play/pause in player", NavigationCommand::PlayPause, kPlayer, kTogglePause},
    {"play/pause over the guide's preview", NavigationCommand::PlayPause, {false, false, "live-tv", {}, true}, kTogglePause},
    {"play/pause in keyboard over the preview", NavigationCommand::PlayPause, {true, false, "live-tv", {}, true},
     key(Key::Backspace)},
    {"play/pause in keyboard", NavigationCommand::PlayPause, kKeyboard, key(Key::Backspace)},
    {"play/pause keyboard over player", NavigationCommand::PlayPause, kKeyboardInPlayer, key(Key::Backspace)},
    {"search on a page", NavigationCommand::OpenSearch, kPage, page("search")},
    {"search in player", NavigationCommand::OpenSearch, kPlayer, page("search")},
    {"search in keyboard", NavigationCommand::OpenSearch, kKeyboard, key(Key::Space)},
    {"previous from discover", NavigationCommand::PreviousPage, kPage, page("search")},
    {"next from discover", NavigationCommand::NextPage, kPage, page("library")},
    {"previous wraps", NavigationCommand::PreviousPage, {false, false, "for-you"}, page("library")},
    {"next wraps", NavigationCommand::NextPage, {false, false, "library"}, page("for-you")},
    {"next from elsewhere", NavigationCommand::NextPage, {false, false, "live-tv"}, page("for-you")},
    {"previous from elsewhere", NavigationCommand::PreviousPage, {false, false, ""}, page("for-you")},
    {"next in player", NavigationCommand::NextPage, {false, true, "discover"}, page("for-you")},
    {"next in keyboard", NavigationCommand::NextPage, kKeyboard, kNothing},
    {"accounts on a page", NavigationCommand::OpenAccounts, kPage, page("accounts")},
    {"accounts in player", NavigationCommand::OpenAccounts, kPlayer, key(Key::Tab)},
    {"accounts in keyboard", NavigationCommand::OpenAccounts, kKeyboardInPlayer, kNothing},
};

} // namespace

// With the navigation shown known, the previous and next page follow its entries and order,
// the pages of the modules that run (Anime, Calendar, Live TV) among them.
TEST(NavigationAction, PagesStepThroughTheNavigationShown) {
    // Seven entries, so calendar at index 5 steps back to anime at 4, and live-tv at 6 steps on to
    // index 0.
    const std::vector<std::string> shown{"for-you", "search", "discover", "library", "anime", "calendar", "live-tv"};
    const struct {
        const char* what;
        NavigationCommand command;
        std::string_view at;
        std::string_view want;
    } cases[] = {
        {"next from library reaches anime", NavigationCommand::NextPage, "library", "anime"},
        {"previous from calendar", NavigationCommand::PreviousPage, "calendar", "anime"},
        {"previous from for-you wraps to the last entry", NavigationCommand::PreviousPage, "for-you", "live-tv"},
        {"next from the last entry wraps to the first", NavigationCommand::NextPage, "live-tv", "for-you"},
        {"from a page the navigation does not show: its first", NavigationCommand::NextPage, "settings", "for-you"},
    };
    for (const auto& c : cases) {
        const NavigationContext context{false, false, c.at, shown};
        EXPECT_EQ(navigation_action(c.command, context), page(c.want)) << c.what;
    }
    // On the page alone, next from calendar would be live-tv; with the player open the step goes
    // to the first entry instead.
    const NavigationContext in_player{false, true, "calendar", shown};
    EXPECT_EQ(navigation_action(NavigationCommand::NextPage, in_player), page("for-you"));
    // Here for-you is the second entry, so it can only be reached by a real step from search, not
    // by falling back to the first entry.
    const std::vector<std::string> top_bar{"search", "for-you"};
    const NavigationContext reordered{false, false, "search", top_bar};
    EXPECT_EQ(navigation_action(NavigationCommand::NextPage, reordered), page("for-you")) << "the order shown";
}

TEST(NavigationAction, CommandsBecomeKeysPagesOrPlayerCommandsByPlace) {
    for (const auto& c : kActions) {
        SCOPED_TRACE(c.name);
        const NavigationAction got = navigation_action(c.command, c.context);
        EXPECT_EQ(got.kind, c.expected.kind);
        // Key and page are compared only for the kind that uses them, so what navigation_action
        // leaves in the other member does not matter in this test.
        if (got.kind == NavigationAction::Kind::PressKey) {
            EXPECT_EQ(got.key, c.expected.key);
        }
        if (got.kind == NavigationAction::Kind::OpenPage) {
            EXPECT_EQ(std::string(got.page), std::string(c.expected.page));
        }
    }
}
