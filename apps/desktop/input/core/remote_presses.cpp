#include "input/core/remote_presses.hpp"

#include <algorithm>
#include <iterator>

namespace nortavine::desktop {

namespace {
constexpr std::uint32_t kF13KeyCode = 191; // KEY_F13 (183) + 8
constexpr std::uint32_t kRemoteKeys = 12;
} // namespace

std::optional<int> remote_key_of_code(std::uint32_t key_code) {
    if (key_code < kF13KeyCode || key_code >= kF13KeyCode + kRemoteKeys) return std::nullopt;
    return static_cast<int>(key_code - kF13KeyCode);
}

bool RemotePresses::holds(std::uint32_t scan_code) const {
    return scan_code != 0 && std::find(held_.begin(), held_.end(), scan_code) != held_.end();
}

RemoteKeyVerdict RemotePresses::key_event(std::optional<int> remote_index, std::uint32_t scan_code, bool pressed,
                                          bool auto_repeat, bool still_down) {
    using Kind = RemoteKeyVerdict::Kind;
    if (remote_index && (*remote_index < 0 || *remote_index >= static_cast<int>(held_.size()))) remote_index.reset();
    // The remote key held on this physical key, if any.
    std::optional<int> held_here;
    if (scan_code != 0) {
        const auto found = std::find(held_.begin(), held_.end(), scan_code);
        if (found != held_.end()) held_here = static_cast<int>(std::distance(held_.begin(), found));
    }

    if (auto_repeat) {
        // The system's repeat of a held key: of a remote key (whatever it reads as now) it is ours
        // to make; any other key's goes on.
        return remote_index || held_here ? RemoteKeyVerdict{Kind::Drop} : RemoteKeyVerdict{Kind::Pass};
    }
    if (pressed) {
        // The press of a repeat whose release was taken: that key has been down all along.
        if (held_here && repeating_[static_cast<std::size_t>(*held_here)] && (!remote_index || remote_index == held_here)) {
            repeating_[static_cast<std::size_t>(*held_here)] = false;
            return {Kind::Drop};
        }
        if (remote_index) {
            held_[static_cast<std::size_t>(*remote_index)] = scan_code;
            repeating_[static_cast<std::size_t>(*remote_index)] = false;
        }
        return {Kind::Pass};
    }
    if (held_here) {
        const auto index = static_cast<std::size_t>(*held_here);
        if (still_down) {
            repeating_[index] = true;
            return {Kind::Drop};
        }
        repeating_[index] = false;
        held_[index] = 0;
        if (remote_index == held_here) return {Kind::Pass};
        // It reads as another key, or none: it is the release of the key that went down here.
        if (remote_index) held_[static_cast<std::size_t>(*remote_index)] = 0;
        return {Kind::ReleaseOf, *held_here};
    }
    if (remote_index) held_[static_cast<std::size_t>(*remote_index)] = 0;
    return {Kind::Pass};
}

} // namespace nortavine::desktop
