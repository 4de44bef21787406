// The remote's key events as the window gets them, made whole before the root's handler sees them.
//
// A remote receiver's keys F13 .. F24 are not in every keyboard map: a sender may bind one to a
// spare key code for the press and unbind it again, so that the release, read with the map of a
// moment later, names no key at all (or another one). A release lost that way would leave a
// direction repeating for ever, a select that never activates. The physical key (its scan code)
// stays the same: a release of the scan code a remote key went down with is that key's release,
// whatever key it now reads as. The system's own auto-repeat of a held remote key (a release and a
// press marked as repeats) is dropped: the remote's repeat and long press run on our own timer.
// On X11 the window tells a repeat's release from a real one only when the repeat's press is
// already in its queue: on a busy machine the press may come a moment later, and the pair then
// reads as a real release and a fresh press (a held select would end in a tap). So a release of
// a held remote key whose physical key the display still holds down is the system's repeat too,
// and so is the press that follows it.
//
// A receiver or key remapper that sends the kernel's KEY_F13 ... KEY_F24 (183 ... 194) gives the
// key codes 191 ... 202 (X and Wayland number keys 8 above the kernel), whatever the keyboard map
// names them: Debian's stock map names them XF86Tools, XF86Launch5 ... XF86Launch9, nothing,
// XF86AudioMicMute, XF86TouchpadToggle, XF86TouchpadOn, XF86TouchpadOff and nothing. The window
// reads those codes as the remote's keys too (remote_key_of_code).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nortavine::desktop {

struct RemoteKeyVerdict {
    enum class Kind : std::uint8_t {
        Pass,      // deliver the event as it is
        Drop,      // take it: nothing is delivered
        ReleaseOf, // take it and deliver a release of the remote key `index` instead
    };
    Kind kind = Kind::Pass;
    int index = 0; // F13 is 0 ... F24 is 11

    friend bool operator==(const RemoteKeyVerdict&, const RemoteKeyVerdict&) = default;
};

// The remote key (F13 is 0 ... F24 is 11) whose kernel key sends the key code `key_code` (191 ...
// 202); none for every other code, 0 (no code) among them.
std::optional<int> remote_key_of_code(std::uint32_t key_code);

class RemotePresses {
public:
    // A key event of the window: `remote_index` the remote key it reads as (none for any other
    // key), `scan_code` its physical key (0: unknown, as for keys the app sends itself). For a
    // release, `still_down` says that the display holds that physical key down still (false where
    // it cannot tell); it counts only for a remote key held on it (`holds`).
    RemoteKeyVerdict key_event(std::optional<int> remote_index, std::uint32_t scan_code, bool pressed, bool auto_repeat,
                               bool still_down = false);

    // Whether a remote key is held on the physical key `scan_code` (never for 0): only then does a
    // release need to know whether the display still holds the key down.
    bool holds(std::uint32_t scan_code) const;

private:
    // The scan code each remote key went down with; 0: up, or down with no scan code.
    std::array<std::uint32_t, 12> held_{};
    // The key's last release was the system's repeat (its key still down): its press comes next.
    std::array<bool, 12> repeating_{};
};

} // namespace nortavine::desktop
