// What an episode card of the details page does with Return, Space, Menu, the pointer and its
// 600 ms hold. A short press of Return or Space plays on the release, a click plays; holding
// either (or the left button) for 600 ms opens the episode's menu once and the release that
// follows does nothing; the Menu key and a right click open the menu; a key's auto-repeats
// change nothing; a drag neither plays nor opens the menu. The QML card (ui/EpisodeCard.qml)
// asks these through the EpisodePress singleton (src/episode_press_global.hpp) and runs the
// 600 ms timer while `holding` is set, started afresh each time it turns on.
#pragma once

#include <cstdint>

namespace nortavine::desktop {

// The hold that opens the menu, in milliseconds.
inline constexpr int kEpisodeHoldMs = 600;
// A pointer that moves further than this from where it was pressed drags: the press then does
// nothing. Smaller moves (a trembling hand, a touchpad's jitter) keep the press.
inline constexpr double kEpisodeDragDistance = 10;

enum class EpisodeKey : std::uint8_t { Activate /* Return, Enter, Space */, Menu, Other };
enum class EpisodePointer : std::uint8_t { LeftDown, LeftUp, RightDown, RightUp, Cancel, Click };

// The press under way on one card.
struct EpisodePress {
    bool key_held = false;      // a Return or Space press was taken; its release is awaited
    bool holding = false;       // the 600 ms hold runs
    bool pointer_down = false;  // the left button is down on the card
    bool swallow_click = false; // the click that ends this pointer press does nothing
    friend bool operator==(const EpisodePress&, const EpisodePress&) = default;
};

struct EpisodeReaction {
    EpisodePress press;
    bool accepted = false;       // the key goes no further
    bool play = false;           // play the episode
    bool menu = false;           // open the episode's menu
    bool take_focus = false;     // the card takes the keyboard focus (pointer use)
    bool clear_keyboard = false; // focus rings hide: the pointer is in use
    friend bool operator==(const EpisodeReaction&, const EpisodeReaction&) = default;
};

// A key went down on the card (`auto_repeat`: one of a held key's repeats).
EpisodeReaction episode_key_pressed(EpisodePress press, EpisodeKey key, bool auto_repeat);
// A key went up on the card.
EpisodeReaction episode_key_released(EpisodePress press, EpisodeKey key);
// The pointer: a button went down or up, the press was taken over (a flick of the strip) or a
// click ended it.
EpisodeReaction episode_pointer(EpisodePress press, EpisodePointer event);
// The pointer moved by (dx, dy) from where the left button went down.
EpisodeReaction episode_pointer_moved(EpisodePress press, double dx, double dy);
// The 600 ms passed with the hold still running.
EpisodeReaction episode_hold_elapsed(EpisodePress press);
// The card lost the keyboard focus: a key press under way and the hold end.
EpisodeReaction episode_focus_lost(EpisodePress press);

} // namespace nortavine::desktop
