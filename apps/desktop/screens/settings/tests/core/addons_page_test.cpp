// The add-ons page's rules: which blocks exist in which state, the add-on sync block's texts,
// what a submit of the link form hands on (and when the password is emptied), and which block
// takes the keys back after the focused control went away, and the blocks a crossing tries.
#include "screens/settings/core/addons_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop::addons_page_test {
namespace {

struct State {
    bool catalog;
    bool source;
    bool sync;
    bool signed_in;
    bool linked;
};

AddonsPageInput input_of(State s, std::string status = "Linked as a@b.c. Last synced never; 0 add-on(s) managed by sync.") {
    AddonsPageInput input;
    input.catalog_available = s.catalog;
    input.source_available = s.source;
    input.sync_available = s.sync;
    input.signed_in = s.signed_in;
    input.sync_linked = s.linked;
    input.sync_status = std::move(status);
    return input;
}

// catalog_list, source_list, sync_block, link_form, linked_panel, status_line, privacy_note
constexpr AddonsPagePieces pieces(bool catalog, bool source, bool block, bool form, bool panel, bool status,
                                  bool note) {
    return {catalog, source, block, form, panel, status, note};
}

} // namespace

TEST(AddonsPageState, BlocksOfEachState) {
    struct Case {
        const char* what;
        AddonsPageInput input;
        AddonsPagePieces expected;
    };
    const Case cases[] = {
        {"nothing there", input_of({false, false, false, false, false}), pieces(false, false, false, false, false, false, false)},
        {"only the source service", input_of({false, true, false, true, false}), pieces(false, true, false, false, false, false, false)},
        {"lists, nobody signed in", input_of({true, true, true, false, false}), pieces(true, true, false, false, false, false, false)},
        // Signed out with a linked account left behind: still no sync block.
        {"signed out, linked", input_of({true, true, true, false, true}), pieces(true, true, false, false, false, false, false)},
        {"signed in, no sync service", input_of({true, true, false, true, true}), pieces(true, true, false, false, false, false, false)},
        {"not linked", input_of({true, true, true, true, false}), pieces(true, true, true, true, false, false, true)},
        // A status left over while nothing is linked shows nowhere.
        {"not linked, a stale status", input_of({true, false, true, true, false}), pieces(true, false, true, true, false, false, true)},
        {"linked", input_of({true, true, true, true, true}), pieces(true, true, true, false, true, true, false)},
        {"linked, no status", input_of({true, true, true, true, true}, ""), pieces(true, true, true, false, true, false, false)},
    };
    for (const Case& c : cases) EXPECT_EQ(addons_page_pieces(c.input), c.expected) << c.what;
}

TEST(AddonsPageTexts, SyncBlockTextsFollowTheServiceName) {
    struct Case {
        std::string name;
        std::string note;
        std::string title;
        std::string phone;
        std::string email;
        std::string password;
    };
    const Case cases[] = {
        {"Stremio", "Only add-ons are imported, one way. Your password is sent to Stremio once and never stored.",
         "Link your Stremio account", "Stremio account", "Stremio email", "Stremio password"},
        // No name: the fixed pieces are joined as they are (two blanks in a row), nothing trimmed.
        {"", "Only add-ons are imported, one way. Your password is sent to  once and never stored.",
         "Link your  account", " account", " email", " password"},
        {" My Sync ", "Only add-ons are imported, one way. Your password is sent to  My Sync  once and never stored.",
         "Link your  My Sync  account", " My Sync  account", " My Sync  email", " My Sync  password"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addon_sync_privacy_note(false, c.name), c.note) << c.name;
        EXPECT_EQ(addon_sync_privacy_note(true, c.name), "") << c.name;
        EXPECT_EQ(addon_sync_form_title(c.name), c.title);
        EXPECT_EQ(addon_sync_phone_title(c.name), c.phone);
        EXPECT_EQ(addon_sync_email_label(c.name), c.email);
        EXPECT_EQ(addon_sync_password_label(c.name), c.password);
    }
}

TEST(AddonsPageTexts, BusyRelabelsAndDimsTheButtonsAndStopsThem) {
    EXPECT_EQ(addon_sync_sync_label(false), "Sync add-ons now");
    EXPECT_EQ(addon_sync_sync_label(true), "Syncing\u2026");
    EXPECT_EQ(addon_sync_link_label(false), "Link and sync");
    EXPECT_EQ(addon_sync_link_label(true), "Linking\u2026");
    EXPECT_DOUBLE_EQ(addon_sync_button_opacity(false), 1.0);
    EXPECT_DOUBLE_EQ(addon_sync_button_opacity(true), 0.4);
    EXPECT_TRUE(addon_sync_buttons_act(false));
    EXPECT_FALSE(addon_sync_buttons_act(true));
}

TEST(AddonsPageSync, WhatASubmitHandsOn) {
    using W = AddonSyncSubmit;
    struct Case {
        const char* what;
        W way;
        bool busy;
        std::string password;
        AddonSyncLinkRequest expected;
    };
    const Case cases[] = {
        // The button sends what the fields hold, empty included; the application judges them.
        {"button", W::link_button, false, "pw", {.send = true, .clear_password = true}},
        {"button, empty", W::link_button, false, "", {.send = true, .clear_password = true}},
        // Return in the password, or a confirmed entry of it: only with a password.
        {"password", W::password, false, "pw", {.send = true, .clear_password = true}},
        {"password, empty", W::password, false, "", {.send = false, .clear_password = true}},
        // While a link or sync runs nothing goes out, and the typed password waits in its field.
        {"button, busy", W::link_button, true, "pw", {.send = false, .clear_password = false}},
        {"password, busy", W::password, true, "pw", {.send = false, .clear_password = false}},
    };
    for (const Case& c : cases) EXPECT_EQ(addon_sync_link_request(c.way, c.busy, c.password), c.expected) << c.what;
}

TEST(AddonsPageFocus, TheBlockTheLostControlWasIn) {
    using P = AddonsPagePiece;
    const AddonsPagePieces all = pieces(true, true, true, true, false, false, true);
    const AddonsPagePieces lists_only = pieces(true, true, false, false, false, false, false);
    const AddonsPagePieces sync_only = pieces(false, false, true, false, true, true, false);
    struct Case {
        const char* what;
        P last;
        AddonsPagePieces pieces;
        bool cards;
        P expected;
    };
    const Case cases[] = {
        {"a removed catalogue row", P::catalog_list, all, true, P::catalog_list},
        {"a removed source row", P::source_list, all, false, P::source_list},
        {"a card's button replaced", P::cards, all, true, P::cards},
        // The link form gave way to the linked panel (or back): the block keeps the keys.
        {"link form replaced", P::sync_block, all, false, P::sync_block},
        {"panel replaced", P::sync_block, sync_only, false, P::sync_block},
        // The block itself went away: the frame enters the page from its start.
        {"sync block gone", P::sync_block, lists_only, true, P::none},
        {"source list gone", P::source_list, sync_only, true, P::none},
        {"catalogue list gone", P::catalog_list, sync_only, false, P::none},
        {"card gone", P::cards, all, false, P::none},
        {"nothing focused before", P::none, all, true, P::none},
    };
    for (const Case& c : cases) EXPECT_EQ(addons_page_focus_home(c.last, c.pieces, c.cards), c.expected) << c.what;
}

// The blocks a key leaving one tries, nearest first, skipping the ones the page does not show.
TEST(AddonsPageFocus, ACrossingTriesTheNextBlocksThatWay) {
    const std::vector<bool> all{true, true, true, true}; // catalogue, source, cards, sync
    EXPECT_EQ(addons_page_cross_order(all, 2, true), (std::vector<int>{3}));
    EXPECT_EQ(addons_page_cross_order(all, 3, false), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(addons_page_cross_order(all, 0, true), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(addons_page_cross_order(all, 0, false), (std::vector<int>{}));
    EXPECT_EQ(addons_page_cross_order(all, 3, true), (std::vector<int>{}));
    // Without a website card: from the add-on sync straight to the source list.
    EXPECT_EQ(addons_page_cross_order({true, true, false, true}, 3, false), (std::vector<int>{1, 0}));
    EXPECT_EQ(addons_page_cross_order(all, -1, true), (std::vector<int>{}));
    EXPECT_EQ(addons_page_cross_order(all, 4, false), (std::vector<int>{}));
}

} // namespace nortavine::desktop::addons_page_test
