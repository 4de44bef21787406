#include "screens/details/core/episode_press.hpp"

namespace nortavine::desktop {

EpisodeReaction episode_key_pressed(EpisodePress press, EpisodeKey key, bool auto_repeat) {
    EpisodeReaction out{press};
    switch (key) {
    case EpisodeKey::Activate:
        out.accepted = true;
        // A held key's repeats, or a second press before the release: nothing starts again, so
        // a hold that has opened the menu does not open it a second time.
        if (press.key_held || auto_repeat) return out;
        out.press.key_held = true;
        out.press.holding = true;
        return out;
    case EpisodeKey::Menu:
        out.accepted = true;
        // Once per press of the key. The menu also ends a hold under way, so the release of a
        // Return held meanwhile does not play behind the menu.
        if (auto_repeat) return out;
        out.press.holding = false;
        out.menu = true;
        return out;
    case EpisodeKey::Other: return out;
    }
    return out;
}

EpisodeReaction episode_key_released(EpisodePress press, EpisodeKey key) {
    EpisodeReaction out{press};
    // Released after the hold opened the menu (or with no press taken): the key goes on.
    if (key != EpisodeKey::Activate || !press.key_held) return out;
    out.accepted = true;
    out.press.key_held = false;
    if (press.holding) {
        out.press.holding = false;
        out.play = true;
    }
    return out;
}

EpisodeReaction episode_pointer(EpisodePress press, EpisodePointer event) {
    EpisodeReaction out{press};
    switch (event) {
    case EpisodePointer::LeftDown:
        out.press.pointer_down = true;
        out.press.swallow_click = false;
        out.press.holding = true;
        return out;
    case EpisodePointer::LeftUp:
        out.press.pointer_down = false;
        out.press.holding = false;
        return out;
    case EpisodePointer::RightDown:
        out.press.holding = false;
        return out;
    case EpisodePointer::RightUp:
        out.press.holding = false;
        out.clear_keyboard = true;
        out.take_focus = true;
        out.menu = true;
        return out;
    case EpisodePointer::Cancel:
        // The strip took the press over to flick: nothing comes of it.
        out.press.pointer_down = false;
        out.press.holding = false;
        out.press.swallow_click = false;
        return out;
    case EpisodePointer::Click:
        if (press.swallow_click) {
            out.press.swallow_click = false;
            return out;
        }
        out.press.holding = false;
        out.clear_keyboard = true;
        out.take_focus = true;
        out.play = true;
        return out;
    }
    return out;
}

EpisodeReaction episode_pointer_moved(EpisodePress press, double dx, double dy) {
    EpisodeReaction out{press};
    if (!press.pointer_down || dx * dx + dy * dy <= kEpisodeDragDistance * kEpisodeDragDistance) return out;
    out.press.holding = false;
    out.press.swallow_click = true;
    return out;
}

EpisodeReaction episode_hold_elapsed(EpisodePress press) {
    EpisodeReaction out{press};
    if (!press.holding) return out;
    out.press.holding = false;
    out.press.key_held = false;
    out.press.swallow_click = press.pointer_down;
    out.menu = true;
    return out;
}

EpisodeReaction episode_focus_lost(EpisodePress press) {
    EpisodeReaction out{press};
    out.press.key_held = false;
    out.press.holding = false;
    return out;
}

} // namespace nortavine::desktop
