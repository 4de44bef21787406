// The add-on list: what a row's second line shows (never an add-on's keys), the address box's width
// in a narrow column, when a sent address counts as shown, the arrow keys between the stops, the
// focus after a removal, and a fresh list laid over the shown one by address.
#include "screens/settings/core/addon_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace nortavine::desktop::addon_list_test {
namespace {

AddonEntry addon(std::string address, std::string name = "A", bool removable = true, std::string description = "") {
    return {std::move(name), std::move(description), std::move(address), removable};
}

struct ShownRow {
    AddonEntry entry;
    int delegate = 0;
};

// Carries the edits out the way the QML list model does, remembering which delegate each row has.
std::vector<ShownRow> apply(const std::vector<AddonEntry>& shown, const std::vector<AddonEdit>& edits, int& next_delegate) {
    std::vector<ShownRow> rows;
    for (const AddonEntry& entry : shown) rows.push_back({entry, next_delegate++});
    for (const AddonEdit& edit : edits) {
        switch (edit.kind) {
        case ListEditKind::Remove: rows.erase(rows.begin() + edit.at); break;
        case ListEditKind::Move: {
            const ShownRow moved = rows[static_cast<std::size_t>(edit.from)];
            rows.erase(rows.begin() + edit.from);
            rows.insert(rows.begin() + edit.at, moved);
            break;
        }
        case ListEditKind::Insert: rows.insert(rows.begin() + edit.at, ShownRow{edit.row, next_delegate++}); break;
        case ListEditKind::Change: rows[static_cast<std::size_t>(edit.at)].entry = edit.row; break;
        }
    }
    return rows;
}

} // namespace

TEST(AddonListTexts, TheSecondLineShowsTheDescriptionAndOnlyWhereTheAddonLives) {
    struct Case {
        const char* description;
        const char* address;
        const char* detail;
    };
    const Case cases[] = {
        {"Movies and series", "https://v3-cinemeta.strem.io/manifest.json", "Movies and series\nhttps://v3-cinemeta.strem.io"},
        {"", "http://127.0.0.1:7000/manifest.json", "http://127.0.0.1"},
        // A configured add-on's keys live in its path or query, a login before its host: none shows.
        {"Streams", "https://torrentio.example/realdebrid=SECRETKEY/manifest.json?token=abc", "Streams\nhttps://torrentio.example"},
        {"Streams", "https://user:pass@addon.example/manifest.json", "Streams\nhttps://addon.example"},
        {"Only text", "", "Only text"},
        {"Only text", "not an address", "Only text"},
        {"", "", ""},
        {"<b>Bold</b>", "", "<b>Bold</b>"},
    };
    for (const Case& c : cases) EXPECT_EQ(addon_row_detail(c.description, c.address), c.detail) << c.address;
    EXPECT_TRUE(addon_row_removable(addon("https://a.example/manifest.json")));
    EXPECT_FALSE(addon_row_removable(addon("https://a.example/manifest.json", "Built-in", false)));
    EXPECT_EQ(kAddonAddressPlaceholder, "https://\u2026/manifest.json");
}

TEST(AddonListForm, TheAddressBoxNarrowsOnlyWhenTheButtonWouldNotFitThenTheButtonWraps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double block;
        double button;
        double width;
    };
    const Case cases[] = {
        {900, 90, 300},          // the large window
        {460, 90, 300},          // the small window's column: 20 + 300 + 8 + 90 + 20 = 438
        {400, 90, 262},          // narrower: the box gives way, the button keeps its width
        {258, 90, 120},          // 120 left: the narrowest box beside the button
        {200, 90, 160},          // less: the box takes the line, "Install" goes under it
        {nan, 90, 0},
        {900, -5, 300},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(addon_field_width(c.block, c.button), c.width) << c.block;
}

TEST(AddonListForm, ASentAddressCountsAsShownOnceTheListHasItsManifest) {
    const std::vector<std::string> listed = {"https://v3-cinemeta.strem.io/manifest.json",
                                             "http://127.0.0.1:7000/manifest.json"};
    struct Case {
        const char* sent;
        bool shown;
    };
    const Case cases[] = {
        {"http://127.0.0.1:7000/manifest.json", true},
        {"  http://127.0.0.1:7000/  ", true},             // trimmed, the manifest added, as the services do
        {"stremio://v3-cinemeta.strem.io/manifest.json", true},
        {"v3-cinemeta.strem.io", true},
        {"http://127.0.0.1:7001/manifest.json", false},  // another add-on
        {"", false},
        {"   ", false},
        {"not an address", false},
    };
    for (const Case& c : cases) EXPECT_EQ(addon_install_listed(c.sent, listed), c.shown) << c.sent;
    EXPECT_FALSE(addon_install_listed("http://127.0.0.1:7000/manifest.json", {}));
}

TEST(AddonListForm, TheListThatSentAnInstallSaysItIsInstalling) {
    EXPECT_EQ(addon_install_label(false), "Install");
    EXPECT_EQ(addon_install_label(true), "Installing\u2026");
}

TEST(AddonListKeys, ArrowsWalkTheRemoveButtonsTheBoxAndInstall) {
    using P = AddonPart;
    // The built-in catalogue first (no "Remove"), then two installed add-ons.
    const std::vector<bool> removable = {false, true, true};
    struct Case {
        AddonStop from;
        ListKey key;
        AddonStop to;
    };
    const Case cases[] = {
        {{P::Remove, 1}, ListKey::Down, {P::Remove, 2}},
        {{P::Remove, 2}, ListKey::Down, {P::Field}},
        {{P::Remove, 1}, ListKey::Up, {}},              // the built-in row has no stop: on to the page
        {{P::Remove, 1}, ListKey::Left, {}},
        {{P::Remove, 1}, ListKey::Right, {}},
        {{P::Field}, ListKey::Right, {P::Install}},
        {{P::Field}, ListKey::Up, {P::Remove, 2}},
        {{P::Field}, ListKey::Down, {}},                // the next list or block is the page's
        {{P::Field}, ListKey::Left, {}},
        {{P::Install}, ListKey::Left, {P::Field}},
        {{P::Install}, ListKey::Up, {P::Remove, 2}},
        {{P::Install}, ListKey::Right, {}},
        {{P::Remove, 0}, ListKey::Down, {}},            // not a stop
        {{P::Remove, 7}, ListKey::Down, {}},
        {{P::None}, ListKey::Down, {}},
        {{P::Field}, ListKey::Other, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addon_key_target(removable, c.from, c.key), c.to)
            << static_cast<int>(c.from.part) << "/" << c.from.row << " key " << static_cast<int>(c.key);
    // Nothing removable: Up from the form goes on.
    EXPECT_EQ(addon_key_target({false}, {P::Field}, ListKey::Up), AddonStop{});
    EXPECT_EQ(addon_key_target({}, {P::Install}, ListKey::Up), AddonStop{});
}

TEST(AddonListKeys, AfterARemovalTheFocusGoesToTheAddressBoxNeverToAnotherRemove) {
    using P = AddonPart;
    struct Case {
        std::vector<bool> after; // removable flags of the rows after the removal
        int removed;
        AddonStop to;
    };
    // A "Remove" that moved under the focus would remove another add-on with the next press.
    const Case cases[] = {
        {{false, true, true}, 1, {P::Field}},  // the row below moved up into its place
        {{false, true}, 2, {P::Field}},        // it was the last, with a "Remove" above
        {{false}, 1, {P::Field}},              // only the built-in catalogue is left
        {{}, 0, {P::Field}},                   // the list is empty
        {{true, false}, 1, {P::Field}},        // the row now in its place can't be removed
        {{true}, -1, {P::Field}},
    };
    for (const Case& c : cases) EXPECT_EQ(addon_focus_after_removal(c.after, c.removed), c.to) << c.removed;
}

TEST(AddonListEdits, RowsAreKnownByAddressAndKeepTheirDelegates) {
    const AddonEntry builtin = addon("https://builtin.example/manifest.json", "Cinemeta", false);
    const AddonEntry one = addon("http://127.0.0.1:7000/manifest.json", "One");
    const AddonEntry two = addon("http://127.0.0.1:7001/manifest.json", "Two");
    const AddonEntry two_renamed = addon("http://127.0.0.1:7001/manifest.json", "Two (v2)", true, "New");
    const AddonEntry same_name = addon("http://127.0.0.1:7002/manifest.json", "One");
    struct Case {
        const char* what;
        std::vector<AddonEntry> shown;
        std::vector<AddonEntry> fresh;
        std::vector<int> delegates; // of the rows after the edits; new delegates count on from the shown
        std::size_t edits;
    };
    const Case cases[] = {
        {"unchanged", {builtin, one, two}, {builtin, one, two}, {0, 1, 2}, 0},
        {"first fill", {}, {builtin, one}, {0, 1}, 2},
        {"one installed at the end", {builtin, one}, {builtin, one, two}, {0, 1, 2}, 1},
        {"one removed in the middle", {builtin, one, two}, {builtin, two}, {0, 2}, 1},
        {"a new name or description is changed in place", {builtin, two}, {builtin, two_renamed}, {0, 1}, 1},
        {"the same name at another address is another row", {builtin, one}, {builtin, same_name}, {0, 2}, 2},
        {"reordered by a sync", {one, two, builtin}, {builtin, one, two}, {2, 0, 1}, 1},
        {"moved and changed", {two, one}, {one, two_renamed}, {1, 0}, 2},
        {"emptied", {builtin, one}, {}, {}, 2},
    };
    for (const Case& c : cases) {
        const std::vector<AddonEdit> edits = addon_list_edits(c.shown, c.fresh);
        int next = 0;
        const std::vector<ShownRow> rows = apply(c.shown, edits, next);
        ASSERT_EQ(rows.size(), c.fresh.size()) << c.what;
        std::vector<int> delegates;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].entry, c.fresh[i]) << c.what << " row " << i;
            delegates.push_back(rows[i].delegate);
        }
        EXPECT_EQ(delegates, c.delegates) << c.what;
        EXPECT_EQ(edits.size(), c.edits) << c.what;
    }
}

} // namespace nortavine::desktop::addon_list_test
