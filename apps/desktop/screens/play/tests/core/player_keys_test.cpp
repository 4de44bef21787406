/*
 * Checks how one key press on the player becomes a new overlay state, an optional command and an
 * answer whether the key was taken. Small builders make the two inputs: the overlay's state, which
 * a key press may change, and the player's view, which it only reads. Most tests are tables of
 * such presses that check() runs through player_key_pressed, with describe() turning the command
 * into text so that a row can spell it out. The remaining tests chain several calls, feeding the
 * returned state into the next one, or check the helpers for held keys, key texts and the end
 * panel.
 */
#include "screens/play/core/player_keys.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

using K = PlayerKey;

// No command gives an empty text, which is how a table row says that nothing is sent. Otherwise
// the text is the kind's name, followed by the value for the kinds that carry one, such as
// "seek-by -10".
std::string describe(const std::optional<PlayerKeyCommand>& command) {
    if (!command) {
        return "";
    }
    // The kind's number is the index here, so the names must stand in the order of the
    // PlayerKeyCommandKind enumerators. A kind inserted in the enum without its name shifts the
    // later ones, and a kind past the last name would read outside the array.
    static const char* const names[] = {"close",          "next-episode", "audio-menu",  "subtitle-menu",
                                        "audio-chosen",   "subtitle-chosen", "seek-by", "seek-to",
                                        "volume",         "fullscreen",   "night-mode",  "pause",
                                        "channel-step",   "channel-chosen"};
    std::string text = names[static_cast<int>(command->kind)];
    // Only the kinds listed print their value; the others print the name alone, so a row for them
    // says nothing about the value.
    switch (command->kind) {
    case PlayerKeyCommandKind::AudioChosen:
    case PlayerKeyCommandKind::SubtitleChosen:
    case PlayerKeyCommandKind::SeekBy:
    case PlayerKeyCommandKind::SeekTo:
    case PlayerKeyCommandKind::SetVolume:
    case PlayerKeyCommandKind::ChannelStep:
    case PlayerKeyCommandKind::ChannelChosen: {
        // The value is printed with six decimals and then shortened: 70 becomes "70.000000", then
        // "70.", then "70". Removing zeros stops at the point, so the zero of 70 itself is kept.
        std::string number = std::to_string(command->value);
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') {
            number.pop_back();
        }
        text += " " + number;
        break;
    }
    default:
        break;
    }
    return text;
}

// ---- the overlay's properties

PlayerKeyState none() { return {}; }
// The keys are on the control bar, at the control with this index. The cases below fix the
// positions: 0 back 10, 1 pause, 2 forward 30, 3 next episode, 4 audio, 6 night mode, 7 volume, 8
// full screen.
PlayerKeyState bar(int control) {
    PlayerKeyState s;
    s.focused_control = control;
    return s;
}
// A track menu open over the picture, as no control is focused. One highlight serves both menus,
// and the audio flag says which of them is open.
PlayerKeyState menu(int highlight, bool audio = true) {
    PlayerKeyState s;
    s.menu_open = true;
    s.menu_is_audio = audio;
    s.menu_highlight = highlight;
    return s;
}
PlayerKeyState switcher(int highlight) {
    PlayerKeyState s;
    s.channels_open = true;
    s.channel_highlight = highlight;
    return s;
}
PlayerKeyState switcher_closed(int highlight) {
    // Closing the switcher clears only the open flag. The highlight stays where it was, and the
    // comparison of whole states would fail if it were reset.
    auto s = switcher(highlight);
    s.channels_open = false;
    return s;
}
// Sets the button choice only, 0 for the next episode and 1 for Close player. Whether the panel is
// up depends on the view's status, so this state needs an ended or failed view beside it.
PlayerKeyState end(int choice) {
    PlayerKeyState s;
    s.end_choice = choice;
    return s;
}
// Return is still down from choosing the source. Any state can be wrapped, because the hold is
// kept beside whatever else is open.
PlayerKeyState held(PlayerKeyState s) {
    s.return_held = true;
    return s;
}

// ---- the record

PlayerKeyView playing() {
    // The base that the other views start from. Volume 50 leaves room for a step of 5 both ways,
    // and the current track in the middle of three rows lets the highlight move both ways. Seeking
    // stays possible by default, and unseekable() takes it away.
    PlayerKeyView v;
    v.status = "playing";
    v.volume = 50;
    v.track_rows = 3;
    v.menu_current = 1;
    return v;
}
PlayerKeyView with_next(PlayerKeyView v) {
    v.has_next = true;
    return v;
}
PlayerKeyView volume(double at) {
    auto v = playing();
    v.volume = at;
    return v;
}
// An offered skip is a label together with a target; the target comes back as "seek-to 70".
PlayerKeyView skipping() {
    auto v = playing();
    v.skip_label = "Skip intro";
    v.skip_to = 70;
    return v;
}
// The index is the playing channel's row, with -1 when the playing channel is not in the list.
PlayerKeyView live(int rows, int index) {
    auto v = playing();
    v.live = true;
    v.channel_rows = rows;
    v.channel_index = index;
    return v;
}
// A stream that cannot seek (a live channel, or no length known).
PlayerKeyView unseekable(PlayerKeyView v) {
    v.seekable = false;
    return v;
}
PlayerKeyView fullscreen() {
    auto v = playing();
    v.fullscreen = true;
    return v;
}
// The status alone brings up the end panel; has_next decides whether its first button can be
// chosen.
PlayerKeyView ended(bool has_next) {
    auto v = playing();
    v.status = "ended";
    v.has_next = has_next;
    return v;
}
PlayerKeyView failed() {
    auto v = playing();
    v.status = "error";
    return v;
}
// Only the row count drops to zero. The current row stays 1, so nothing in the view itself guards
// against a row that does not exist.
PlayerKeyView no_tracks() {
    auto v = playing();
    v.track_rows = 0;
    return v;
}

} // namespace

// Stands outside the unnamed namespace because GoogleTest finds PrintTo through the namespace of
// the argument's type. Inside it the lookup would miss it, and a failed comparison would not show
// the fields by name.
void PrintTo(const PlayerKeyState& s, std::ostream* os) {
    *os << "{control " << s.focused_control << ", end " << s.end_choice << ", menu " << s.menu_open << "/"
        << s.menu_is_audio << "/" << s.menu_highlight << ", switcher " << s.channels_open << "/"
        << s.channel_highlight << ", held " << s.return_held << "}";
}

namespace {

// One press and all that should come of it. The rows fill the members by position, so a new member
// in the middle would shift each table below.
struct KeyCase {
    const char* what;
    PlayerKeyState start;
    PlayerKeyView view;
    PlayerKey key;
    bool repeat;
    std::string command; // "" none
    bool accepted;
    PlayerKeyState want;
};

// Compares the whole state, so a press that changes a field it should leave alone fails as well.
// The checks do not stop at the first failure, and the trace names the row. The outcome's
// hide_controls is not compared here; the Escape test looks at it.
void check(const KeyCase& c) {
    SCOPED_TRACE(c.what);
    const auto out = player_key_pressed(c.start, c.view, c.key, c.repeat);
    EXPECT_EQ(describe(out.command), c.command);
    EXPECT_EQ(out.accepted, c.accepted);
    EXPECT_EQ(out.state, c.want);
}

TEST(PlayerKeys, OnThePicture) {
    // Return and Space part ways only while a skip is offered: Return takes it, Space still
    // pauses. The volume step is capped, so 98 sends 100 instead of 103, and at 100 the command is
    // still sent. Opening a menu does two things at once: it sends a command and moves the state
    // to the track in use, row 1. Accepted is false only for keys without a meaning here, which go
    // on to the window.
    const KeyCase cases[] = {
        {"Space pauses", none(), playing(), K::Space, false, "pause", true, none()},
        {"k pauses", none(), playing(), K::K, false, "pause", true, none()},
        {"Return pauses without a skip", none(), playing(), K::Return, false, "pause", true, none()},
        {"Return skips while a skip is offered", none(), skipping(), K::Return, false, "seek-to 70", true, none()},
        {"Space pauses even with a skip offered", none(), skipping(), K::Space, false, "pause", true, none()},
        {"Left seeks back 10 s", none(), playing(), K::Left, false, "seek-by -10", true, none()},
        {"Right seeks 10 s on", none(), playing(), K::Right, false, "seek-by 10", true, none()},
        {"Up raises the volume by 5", none(), playing(), K::Up, false, "volume 55", true, none()},
        {"Up at 98 sends 100", none(), volume(98), K::Up, false, "volume 100", true, none()},
        {"Up at 100 still sends 100", none(), volume(100), K::Up, false, "volume 100", true, none()},
        {"Down focuses pause", none(), playing(), K::Down, false, "", true, bar(1)},
        {"Tab focuses pause", none(), playing(), K::Tab, false, "", true, bar(1)},
        {"f toggles full-screen view", none(), playing(), K::F, false, "fullscreen", true, none()},
        {"F is not f: passed on", none(), playing(), K::Other, false, "", false, none()},
        {"a opens the audio menu on the track in use", none(), playing(), K::A, false, "audio-menu", true, menu(1)},
        {"s opens the subtitle menu", none(), playing(), K::S, false, "subtitle-menu", true, menu(1, false)},
        {"Escape closes the player", none(), playing(), K::Escape, false, "close", true, none()},
        {"Back closes the player", none(), playing(), K::Back, false, "close", true, none()},
        {"Escape in full screen only leaves it", none(), fullscreen(), K::Escape, false, "fullscreen", true, none()},
        {"Page Up is passed on when not live", none(), playing(), K::PageUp, false, "", false, none()},
        {"other keys are passed on", none(), playing(), K::Other, false, "", false, none()},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(PlayerKeys, LiveChannels) {
    // On a live channel Up and Down step through the channels, so they reach neither the volume
    // nor the control bar. Opening the switcher sends no command, and with no channel rows Return
    // is not taken at all. The highlight stays within 0 and 4 for five rows. Inside the switcher
    // pause and seek keep working, while Tab and f are taken without effect.
    const KeyCase cases[] = {
        {"Up steps to the previous channel", none(), live(5, 2), K::Up, false, "channel-step -1", true, none()},
        {"Page Down steps to the next", none(), live(5, 2), K::PageDown, false, "channel-step 1", true, none()},
        {"Down steps instead of focusing the bar", none(), live(5, 2), K::Down, false, "channel-step 1", true, none()},
        {"Return opens the switcher on the playing channel", none(), live(5, 2), K::Return, false, "", true,
         switcher(2)},
        {"the switcher opens on the first row without a playing one", none(), live(5, -1), K::Return, false, "", true,
         switcher(0)},
        {"no channels: Return is passed on", none(), live(0, -1), K::Return, false, "", false, none()},
        {"in the switcher Up moves the highlight", switcher(2), live(5, 2), K::Up, false, "", true, switcher(1)},
        {"Up stops at the first row", switcher(0), live(5, 2), K::Up, false, "", true, switcher(0)},
        {"Down stops at the last row", switcher(4), live(5, 2), K::Down, false, "", true, switcher(4)},
        {"Return watches the highlighted channel", switcher(3), live(5, 2), K::Return, false, "channel-chosen 3", true,
         switcher_closed(3)},
        {"Escape closes the switcher only", switcher(3), live(5, 2), K::Escape, false, "", true, switcher_closed(3)},
        {"Space still pauses in the switcher", switcher(3), live(5, 2), K::Space, false, "pause", true, switcher(3)},
        {"Left still seeks in the switcher", switcher(3), live(5, 2), K::Left, false, "seek-by -10", true, switcher(3)},
        {"Tab is swallowed in the switcher", switcher(3), live(5, 2), K::Tab, false, "", true, switcher(3)},
        {"f is swallowed in the switcher", switcher(3), live(5, 2), K::F, false, "", true, switcher(3)},
        {"Return with a skip in the switcher chooses the channel", switcher(3), [] {
             // A live view that offers a skip as well: the open switcher has the first claim on
             // Return, so the highlighted channel is chosen and the skip is left alone.
             auto v = live(5, 2);
             v.skip_label = "Skip recap";
             return v;
         }(),
         K::Return, false, "channel-chosen 3", true, switcher_closed(3)},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(PlayerKeys, ControlBar) {
    // Moving along the bar stops at both ends and steps over control 3 while there is no next
    // episode, so Right from 2 lands on 4. Up and Down belong to the volume while control 7 is
    // focused: 98 goes to 100 and 3 goes to 0. Elsewhere Up leaves the bar and Down is passed on.
    // Index 12 is past the last control; Return is taken there but sends nothing.
    const KeyCase cases[] = {
        {"Left on the first control stays", bar(0), playing(), K::Left, false, "", true, bar(0)},
        {"Right on the last control stays", bar(8), playing(), K::Right, false, "", true, bar(8)},
        {"without a next episode Right from 2 lands on 4", bar(2), playing(), K::Right, false, "", true, bar(4)},
        {"without a next episode Left from 4 lands on 2", bar(4), playing(), K::Left, false, "", true, bar(2)},
        {"with one Right from 2 stops at 3", bar(2), with_next(playing()), K::Right, false, "", true, bar(3)},
        {"with one Left from 4 stops at 3", bar(4), with_next(playing()), K::Left, false, "", true, bar(3)},
        {"Up on the volume raises it", bar(7), volume(98), K::Up, false, "volume 100", true, bar(7)},
        {"Down on the volume lowers it to 0 at most", bar(7), volume(3), K::Down, false, "volume 0", true, bar(7)},
        {"Up elsewhere leaves the bar", bar(2), playing(), K::Up, false, "", true, none()},
        {"Down elsewhere is passed on", bar(2), playing(), K::Down, false, "", false, bar(2)},
        {"Escape leaves the bar and keeps the player", bar(5), playing(), K::Escape, false, "", true, none()},
        {"Tab leaves the bar", bar(5), playing(), K::Tab, false, "", true, none()},
        {"Return on back 10 seeks -10", bar(0), playing(), K::Return, false, "seek-by -10", true, bar(0)},
        {"Space on pause pauses", bar(1), playing(), K::Space, false, "pause", true, bar(1)},
        {"Return on forward 30 seeks +30", bar(2), playing(), K::Return, false, "seek-by 30", true, bar(2)},
        {"Return on next episode plays it", bar(3), with_next(playing()), K::Return, false, "next-episode", true,
         bar(3)},
        {"Return on audio opens its menu", bar(4), playing(), K::Return, false, "audio-menu", true,
         [] {
             // The menu opens over the bar without taking its focus away, so control 4 is still
             // focused once the menu closes.
             auto s = menu(1);
             s.focused_control = 4;
             return s;
         }()},
        {"Return on night mode toggles it", bar(6), playing(), K::Return, false, "night-mode", true, bar(6)},
        {"Return on the volume does nothing", bar(7), playing(), K::Return, false, "", true, bar(7)},
        {"Return on full screen toggles it", bar(8), playing(), K::Return, false, "fullscreen", true, bar(8)},
        {"Return with a skip offered activates the control", bar(1), skipping(), K::Return, false, "pause", true,
         bar(1)},
        {"f on the bar is passed on", bar(1), playing(), K::F, false, "", false, bar(1)},
        {"a control past the last activates nothing", bar(12), playing(), K::Return, false, "", true, bar(12)},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// Each Escape shows what it did: on the bar it leaves the controls and hides them, the next one
// closes the player. Up and Tab leave the bar with the controls still shown.
TEST(PlayerKeys, EscapeOnTheBarHidesTheControlsAndTheNextOneCloses) {
    for (const K key : {K::Escape, K::Back}) {
        const PlayerKeyOutcome left = player_key_pressed(bar(1), playing(), key, false);
        EXPECT_EQ(left.state, none());
        EXPECT_TRUE(left.accepted);
        EXPECT_TRUE(left.hide_controls);
        EXPECT_EQ(describe(left.command), "");
        // Starts from the state the first press returned, so the pair shows that leaving the bar
        // is enough for the next Escape to close the player.
        const PlayerKeyOutcome closed = player_key_pressed(left.state, playing(), key, false);
        EXPECT_EQ(describe(closed.command), "close");
        EXPECT_FALSE(closed.hide_controls);
    }
    for (const K key : {K::Up, K::Tab}) {
        const PlayerKeyOutcome left = player_key_pressed(bar(2), playing(), key, false);
        EXPECT_EQ(left.state, none());
        EXPECT_FALSE(left.hide_controls);
    }
}

// What cannot seek shows no seek controls: the focus steps over them, and no key seeks.
TEST(PlayerKeys, WhatCannotSeekNeitherSeeksNorFocusesTheSeekControls) {
    // A key that cannot seek is still taken, so it does not reach the window. On the bar the focus
    // steps over controls 0 and 2: Right from 1 passes 2 and the missing 3 and lands on 4, and
    // Left from 1 finds nothing and stays. A seek control that was focused before seeking became
    // impossible keeps the focus but sends nothing.
    const KeyCase cases[] = {
        {"Left on the picture seeks nothing and stays", none(), unseekable(playing()), K::Left, false, "", true, none()},
        {"Right on the picture seeks nothing and stays", none(), unseekable(playing()), K::Right, false, "", true,
         none()},
        {"in the switcher of a live stream Right seeks nothing", switcher(3), unseekable(live(5, 2)), K::Right, false,
         "", true, switcher(3)},
        {"Left from pause stays on pause", bar(1), unseekable(playing()), K::Left, false, "", true, bar(1)},
        {"Right from pause steps over forward 30 and the missing next episode", bar(1), unseekable(playing()),
         K::Right, false, "", true, bar(4)},
        {"with a next episode Right from pause lands on it", bar(1), unseekable(with_next(playing())), K::Right, false,
         "", true, bar(3)},
        {"Left from audio lands on pause", bar(4), unseekable(playing()), K::Left, false, "", true, bar(1)},
        {"a seek control focused before seeks nothing", bar(2), unseekable(playing()), K::Return, false, "", true,
         bar(2)},
        {"held Right on the picture still seeks nothing", none(), unseekable(playing()), K::Right, true, "", true,
         none()},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(PlayerKeys, TrackMenuAndEndPanel) {
    // The highlight is held between 0 and the last row, and the upper bound wins: with no rows it
    // is -1, and Return then sends "audio-chosen -1", a row for which audio_track_choice finds no
    // track. While a menu is open it takes even unknown keys. On the end panel the arrows and Tab
    // move between the two buttons, and after an error the only action left is to close.
    const KeyCase cases[] = {
        {"Down moves the highlight", menu(1), playing(), K::Down, false, "", true, menu(2)},
        {"Down on the last row keeps it", menu(2), playing(), K::Down, false, "", true, menu(2)},
        {"Up stops at the first row", menu(0), playing(), K::Up, false, "", true, menu(0)},
        {"Down in an empty menu gives -1", menu(0), no_tracks(), K::Down, false, "", true, menu(-1)},
        {"Return then chooses row -1", menu(-1), no_tracks(), K::Return, false, "audio-chosen -1", true,
         [] {
             // Choosing a row closes the menu by its flag alone; highlight and menu kind stay as
             // they were and are compared too.
             auto s = menu(-1);
             s.menu_open = false;
             return s;
         }()},
        {"Space chooses a subtitle row", menu(2, false), playing(), K::Space, false, "subtitle-chosen 2", true,
         [] {
             auto s = menu(2, false);
             s.menu_open = false;
             return s;
         }()},
        {"s closes the audio menu", menu(1), playing(), K::S, false, "", true,
         [] {
             auto s = menu(1);
             s.menu_open = false;
             return s;
         }()},
        {"Left closes the menu", menu(1), playing(), K::Left, false, "", true,
         [] {
             auto s = menu(1);
             s.menu_open = false;
             return s;
         }()},
        {"a does nothing in the menu", menu(1), playing(), K::A, false, "", true, menu(1)},
        {"unknown keys are taken in the menu", menu(1), playing(), K::Other, false, "", true, menu(1)},
        {"the end panel: Return plays the next episode", end(0), ended(true), K::Return, false, "next-episode", true,
         end(0)},
        {"Right moves to Close player", end(0), ended(true), K::Right, false, "", true, end(1)},
        {"Left moves back to the next episode", end(1), ended(true), K::Left, false, "", true, end(0)},
        {"Up without a next episode stays on Close player", end(1), ended(false), K::Up, false, "", true, end(1)},
        {"Return closes when there is no next episode, whatever the choice", end(0), ended(false), K::Return, false,
         "close", true, end(0)},
        {"an error closes on Return", end(1), failed(), K::Space, false, "close", true, end(1)},
        {"Escape on the end panel still closes", end(1), ended(false), K::Escape, false, "close", true, end(1)},
        {"f on the end panel still toggles full screen", end(1), ended(false), K::F, false, "fullscreen", true,
         end(1)},
        {"Tab steps to Close player", end(0), ended(true), K::Tab, false, "", true, end(1)},
        {"Tab steps back to the next episode", end(1), ended(true), K::Tab, false, "", true, end(0)},
        {"Tab without a next episode stays, never entering the bar", end(1), failed(), K::Tab, false, "", true,
         end(1)},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// Toggles act on the press only; steps repeat; a Return held from choosing the source is dead
// until it comes up.
TEST(PlayerKeys, HeldKeys) {
    // A swallowed repeat is still accepted, so it does not reach the window either. What repeats
    // is a step: seeking, the volume (50 to 55 or 45), channels, focus and highlight. That is why
    // a held Return keeps seeking on back 10 but plays the next episode only once. With
    // return_held set, Return is dead even when it does not arrive as a repeat, and a press of
    // Space ends the hold.
    const KeyCase cases[] = {
        {"a repeated Space does not pause again", none(), playing(), K::Space, true, "", true, none()},
        {"a repeated Return does not skip again", none(), skipping(), K::Return, true, "", true, none()},
        {"a repeated f does not toggle full screen back", none(), playing(), K::F, true, "", true, none()},
        {"a repeated a does not reopen the menu", none(), playing(), K::A, true, "", true, none()},
        {"Escape's repeats after leaving full screen do not close the player", none(), playing(), K::Escape, true, "",
         true, none()},
        {"Escape's repeats after closing the menu do not close the player", none(), playing(), K::Back, true, "",
         true, none()},
        {"a repeated Return on the end panel does not start the next episode", end(0), ended(true), K::Return, true,
         "", true, end(0)},
        {"a repeated Return on next episode does nothing", bar(3), with_next(playing()), K::Return, true, "", true,
         bar(3)},
        {"a repeated Return in the menu chooses nothing", menu(2), playing(), K::Return, true, "", true, menu(2)},
        {"a repeated Tab does not leave the bar it entered", bar(1), playing(), K::Tab, true, "", true, bar(1)},
        {"a repeated Return does not open the switcher", none(), live(5, 2), K::Return, true, "", true, none()},
        {"Left repeats its seek", none(), playing(), K::Left, true, "seek-by -10", true, none()},
        {"Up repeats the volume step", none(), playing(), K::Up, true, "volume 55", true, none()},
        {"the volume control repeats", bar(7), playing(), K::Down, true, "volume 45", true, bar(7)},
        {"channel steps repeat", none(), live(5, 2), K::PageUp, true, "channel-step -1", true, none()},
        {"moving along the bar repeats", bar(4), playing(), K::Right, true, "", true, bar(5)},
        {"the menu highlight repeats", menu(0), playing(), K::Down, true, "", true, menu(1)},
        {"a held Return on back 10 keeps seeking", bar(0), playing(), K::Return, true, "seek-by -10", true, bar(0)},
        {"a repeated key that is passed on stays passed on", bar(2), playing(), K::Down, true, "", false, bar(2)},
        {"a Return held from the picker does not pause", held(none()), playing(), K::Return, false, "", true,
         held(none())},
        {"nor skip", held(none()), skipping(), K::Return, true, "", true, held(none())},
        {"nor play the next episode", held(end(0)), ended(true), K::Return, false, "", true, held(end(0))},
        {"while it is held Space still pauses (and Return may act again)", held(none()), playing(), K::Space, false,
         "pause", true, none()},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// The remote's own keys go on to the window whatever is open, so that its Back closes a menu or
// the switcher (the window sends Escape back) and its play key pauses with a panel open.
TEST(PlayerKeys, TheRemotesKeysAreNeverTakenHere) {
    // Unlike other unknown keys, which an open menu takes, these are never accepted, and the state
    // comes back unchanged, even a Return hold. Both a first press and a repeat are covered.
    const KeyCase cases[] = {
        {"in the audio menu", menu(1), playing(), K::Remote, false, "", false, menu(1)},
        {"in the subtitle menu, held", menu(2, false), playing(), K::Remote, true, "", false, menu(2, false)},
        {"in the channel switcher", switcher(3), live(5, 2), K::Remote, false, "", false, switcher(3)},
        {"on the control bar", bar(4), playing(), K::Remote, false, "", false, bar(4)},
        {"on the end panel", end(1), ended(false), K::Remote, false, "", false, end(1)},
        {"on the picture", none(), playing(), K::Remote, false, "", false, none()},
        {"with a Return held from the picker", held(menu(1)), playing(), K::Remote, false, "", false, held(menu(1))},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(PlayerKeys, HeldReturnActsAgainAfterItsRelease) {
    // Starting with true means Return was already down when the player opened. The state is
    // carried through the calls in order: the repeat does nothing, the release of Left keeps the
    // hold, and only the release of Return lets the next press skip to 70.
    auto state = player_keys_start(true);
    EXPECT_FALSE(player_key_pressed(state, skipping(), K::Return, true).command);
    state = player_key_released(state, K::Left);
    EXPECT_TRUE(state.return_held) << "another key's release does not end the hold";
    state = player_key_released(state, K::Return);
    EXPECT_EQ(describe(player_key_pressed(state, skipping(), K::Return, false).command), "seek-to 70");
    // Without a held key the start is the plain default state, with nothing open and no hold.
    EXPECT_EQ(player_keys_start(false), PlayerKeyState{});
}

TEST(PlayerKeys, KeyTexts) {
    // A key is recognised only from a text of exactly one known character, so "ff" and the empty
    // text are Other. Letters count in lower case alone, which leaves "F" and "S" as Other. The
    // remote's keys are tested at U+F710 and U+F71B, with U+F70E just below them as a
    // counterexample.
    const struct {
        std::u32string text;
        PlayerKey key;
    } cases[] = {
        {U"\n", K::Return},     {U"\r", K::Return},        {U" ", K::Space},     {U"\x1b", K::Escape},
        {U"\uF748", K::Back},   {U"\t", K::Tab},           {U"\uF700", K::Up},   {U"\uF701", K::Down},
        {U"\uF702", K::Left},   {U"\uF703", K::Right},     {U"\uF72C", K::PageUp}, {U"\uF72D", K::PageDown},
        {U"a", K::A},           {U"f", K::F},              {U"k", K::K},         {U"s", K::S},
        {U"F", K::Other},       {U"S", K::Other},          {U"x", K::Other},     {U"", K::Other},
        {U"ff", K::Other},      {U"\uF710", K::Remote},    {U"\uF71B", K::Remote},  {U"\uF70E", K::Other},
        {U"\x19", K::Other},
    };
    for (const auto& c : cases) {
        // The failure message shows the character's number, since most of these texts do not
        // print. The empty text needs the check first, as front() on it is undefined.
        EXPECT_EQ(player_key_of_text(c.text), c.key) << static_cast<int>(c.text.empty() ? 0 : c.text.front());
    }
}

TEST(PlayerKeys, EndPanelOpensOnItsFirstAvailableButton) {
    // The next episode is the first button only when the stream ended and there is one. After an
    // error the choice is Close player even if a next episode is known. A paused player or one
    // without a status shows no panel.
    EXPECT_EQ(player_initial_end_choice("ended", true), 0);
    EXPECT_EQ(player_initial_end_choice("ended", false), 1);
    EXPECT_EQ(player_initial_end_choice("error", true), 1);
    EXPECT_TRUE(player_shows_end_panel("error"));
    EXPECT_FALSE(player_shows_end_panel("paused"));
    EXPECT_FALSE(player_shows_end_panel(""));
}

// The end panel takes the keys from the control bar as it opens, and only the part the keys go to
// wears a ring: never the bar's control behind the panel (the ">>30" that sought to the end).
TEST(PlayerKeys, TheEndPanelTakesTheKeysFromTheBar) {
    struct Case {
        const char* what;
        PlayerKeyState start;
        const char* status;
        bool has_next;
        PlayerKeyState want;
    };
    // Sets both the focused control and the end choice, so a case can show which of the two a
    // status change touches.
    auto on_bar = [](int control, int choice) {
        auto s = bar(control);
        s.end_choice = choice;
        return s;
    };
    // The starting choices are mostly the wrong ones, so a result that was merely left alone would
    // fail. Opening the panel drops the bar's focus: from forward 30 with choice 1 it becomes
    // choice 0 with nothing focused. Going back to playing resets the choice to 1 and leaves a
    // focused control where it is.
    const Case cases[] = {
        {"ended from >>30 with a next episode", on_bar(kControlForward30, 1), "ended", true, end(0)},
        {"ended from the volume, a film", on_bar(kControlVolume, 0), "ended", false, end(1)},
        {"an error with a next episode known", on_bar(kControlPause, 0), "error", true, end(1)},
        {"playing again: the choice starts afresh, nothing focused", end(0), "playing", true, end(1)},
        {"playing again from the bar keeps its control", on_bar(kControlPause, 0), "playing", true,
         on_bar(kControlPause, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(player_end_panel_changed(c.start, c.status, c.has_next), c.want);
    }

    // One overlay state with a status, and the single part of the player that should hold the
    // keys.
    struct Holder {
        const char* what;
        PlayerKeyState state;
        const char* status;
        PlayerKeyHolder want;
    };
    auto menu_over = [](PlayerKeyState s) {
        s.menu_open = true;
        return s;
    };
    // The rows show the order of precedence: an open menu or the switcher comes before the end
    // panel, the panel before the bar, and the picture has the keys only when nothing else does.
    // The panel also wins over a bar whose focus was never cleared, so the ring is right even
    // before player_end_panel_changed has run.
    const Holder holders[] = {
        {"the picture", none(), "playing", PlayerKeyHolder::Picture},
        {"the bar", bar(kControlForward30), "playing", PlayerKeyHolder::ControlBar},
        {"the end panel", end(0), "ended", PlayerKeyHolder::EndPanel},
        {"the end panel over a bar left focused", bar(kControlForward30), "ended", PlayerKeyHolder::EndPanel},
        {"the end panel of an error", none(), "error", PlayerKeyHolder::EndPanel},
        {"a menu over the end panel", menu_over(end(0)), "ended", PlayerKeyHolder::TrackMenu},
        {"a menu over the bar", menu_over(bar(kControlAudio)), "playing", PlayerKeyHolder::TrackMenu},
        {"the switcher over an error", switcher(0), "error", PlayerKeyHolder::ChannelSwitcher},
        {"the switcher while playing", switcher(2), "playing", PlayerKeyHolder::ChannelSwitcher},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.what);
        EXPECT_EQ(player_key_holder(h.state, h.status), h.want);
    }
}

} // namespace
} // namespace nortavine::desktop
