#include "input/core/remote_presses.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace nortavine::desktop;

namespace {

using Kind = RemoteKeyVerdict::Kind;

constexpr int kF13 = 0;
constexpr int kF20 = 7;
constexpr int kF21 = 8;
constexpr std::uint32_t kScan = 198; // the physical key the remote's keys go down on
constexpr std::uint32_t kOtherScan = 111;

struct Event {
    std::optional<int> remote; // the remote key it reads as; none: another key, or no key at all
    std::uint32_t scan;
    bool pressed;
    bool auto_repeat = false;
    bool still_down = false; // a release while the display holds the physical key down still
};

Event down(std::optional<int> remote, std::uint32_t scan = kScan) { return {remote, scan, true}; }
Event up(std::optional<int> remote, std::uint32_t scan = kScan) { return {remote, scan, false}; }
Event repeat(Event e) {
    e.auto_repeat = true;
    return e;
}
// A release the window did not mark as a repeat, of a key the display still holds down.
Event up_still_down(std::optional<int> remote, std::uint32_t scan = kScan) { return {remote, scan, false, false, true}; }

const RemoteKeyVerdict kPass{Kind::Pass};
const RemoteKeyVerdict kDrop{Kind::Drop};
RemoteKeyVerdict release_of(int index) { return {Kind::ReleaseOf, index}; }

} // namespace

TEST(RemotePresses, EachReleaseReachesTheKeyThatWentDownOnceAndTheSystemsRepeatsAreTaken) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<RemoteKeyVerdict> expected;
    };
    const Case cases[] = {
        {"a tap", {down(kF20), up(kF20)}, {kPass, kPass}},
        {"a release that reads as no key", {down(kF20), up(std::nullopt)}, {kPass, release_of(kF20)}},
        {"a select release that reads as no key", {down(kF13), up(std::nullopt)}, {kPass, release_of(kF13)}},
        {"a release that reads as another remote key", {down(kF20), up(kF21)}, {kPass, release_of(kF20)}},
        {"the system's repeat of a held key", {down(kF20), repeat(up(kF20)), repeat(down(kF20)), up(kF20)},
         {kPass, kDrop, kDrop, kPass}},
        {"the system's repeat read as no key",
         {down(kF20), repeat(up(std::nullopt)), repeat(down(std::nullopt)), up(std::nullopt)},
         {kPass, kDrop, kDrop, release_of(kF20)}},
        {"other keys, repeats too",
         {down(std::nullopt, kOtherScan), repeat(down(std::nullopt, kOtherScan)), up(std::nullopt, kOtherScan)},
         {kPass, kPass, kPass}},
        {"another key's release while a remote key is held", {down(kF20), up(std::nullopt, kOtherScan), up(kF20)},
         {kPass, kPass, kPass}},
        {"keys without a scan code (sent by the app) are not matched", {down(kF20, 0), up(std::nullopt, 0)},
         {kPass, kPass}},
        {"a key once up is free again", {down(kF20), up(kF20), up(std::nullopt)}, {kPass, kPass, kPass}},
        // The repeat's press reached the window only after its release was handled.
        {"an unmarked repeat of a held select", {down(kF13), up_still_down(kF13), down(kF13), up(kF13)},
         {kPass, kDrop, kDrop, kPass}},
        {"unmarked repeats of a held direction",
         {down(kF20), up_still_down(kF20), down(kF20), up_still_down(kF20), down(kF20), up(kF20)},
         {kPass, kDrop, kDrop, kDrop, kDrop, kPass}},
        {"an unmarked repeat read as no key",
         {down(kF20), up_still_down(std::nullopt), down(std::nullopt), up(std::nullopt)},
         {kPass, kDrop, kDrop, release_of(kF20)}},
        {"a real release after a taken one, then a fresh tap",
         {down(kF20), up_still_down(kF20), up(kF20), down(kF20), up(kF20)}, {kPass, kDrop, kPass, kPass, kPass}},
        {"a key the display holds counts only when a remote key is held on it",
         {up_still_down(kF20), down(std::nullopt, kOtherScan), up_still_down(std::nullopt, kOtherScan), down(kF20, 0),
          up_still_down(kF20, 0)},
         {kPass, kPass, kPass, kPass, kPass}},
    };
    for (const auto& c : cases) {
        RemotePresses presses;
        std::vector<RemoteKeyVerdict> seen;
        for (const Event& e : c.events)
            seen.push_back(presses.key_event(e.remote, e.scan, e.pressed, e.auto_repeat, e.still_down));
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// The kernel's KEY_F13 ... KEY_F24 arrive as the key codes 191 ... 202, in order; the codes beside
// them (KEY_REDO's 190, KEY_PLAYCD's 208) and no code at all are no remote key.
TEST(RemotePresses, TheKeyCodesOfTheKernelsF13ToF24AreTheRemotesKeys) {
    struct Case {
        std::uint32_t code;
        std::optional<int> remote;
    };
    const Case cases[] = {
        {191, 0}, {192, 1}, {197, 6}, {198, 7}, {199, 8}, {202, 11},
        {190, std::nullopt}, {203, std::nullopt}, {208, std::nullopt}, {0, std::nullopt}, {8, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(remote_key_of_code(c.code), c.remote) << "key code " << c.code;
}
