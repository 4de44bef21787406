// The connection card: what it shows for each state its service reports, its sizes and the
// wrapping of its button row, the arrow keys between its stops, the texts of its fields across a
// refresh, what it hands the phone, and fresh fields or actions laid over the shown ones without
// remaking kept rows.
#include "screens/settings/core/service_card.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace nortavine::desktop::service_card_test {
namespace {

ServiceCardState card(bool connected, int fields, int actions, std::string code = "", std::string address = "",
                      std::string qr = "") {
    ServiceCardState s;
    s.title = "Trakt";
    s.status = "Synced 2 minutes ago";
    s.connected = connected;
    s.fields = fields;
    s.actions = actions;
    s.sign_in_code = std::move(code);
    s.sign_in_address = std::move(address);
    s.qr_code = std::move(qr);
    return s;
}

CardRowEntry field(std::string id, std::string value = "", bool secret = false) {
    return {std::move(id), "Label", "", std::move(value), secret, false};
}

// A shown row as the list view holds it: the record and the delegate made for it (its number).
struct ShownRow {
    CardRowEntry entry;
    int delegate = 0;
};

// Carries the edits out the way the QML list model does: a removed or inserted row loses or gets a
// delegate, a moved or changed one keeps its own.
std::vector<ShownRow> apply(const std::vector<CardRowEntry>& shown, const std::vector<CardRowEdit>& edits,
                            int& next_delegate) {
    std::vector<ShownRow> rows;
    for (const CardRowEntry& entry : shown) rows.push_back({entry, next_delegate++});
    for (const CardRowEdit& edit : edits) {
        switch (edit.kind) {
        case CardEditKind::Remove: rows.erase(rows.begin() + edit.at); break;
        case CardEditKind::Move: {
            const ShownRow moved = rows[static_cast<std::size_t>(edit.from)];
            rows.erase(rows.begin() + edit.from);
            rows.insert(rows.begin() + edit.at, moved);
            break;
        }
        case CardEditKind::Insert: rows.insert(rows.begin() + edit.at, ShownRow{edit.row, next_delegate++}); break;
        case CardEditKind::Change: rows[static_cast<std::size_t>(edit.at)].entry = edit.row; break;
        }
    }
    return rows;
}

// The stops of a card its keys walk, and a table of keys pressed there.
const CardStop kSignIn{CardPart::SignIn, 0};
CardStop field_stop(int i) { return {CardPart::Field, i}; }
CardStop button_stop(int i) { return {CardPart::Button, i}; }
CardStop entry_stop(int entry, int button) { return {CardPart::Entry, entry, button}; }
struct KeyCase {
    CardStops stops;
    CardStop from;
    CardKey key;
    std::optional<CardStop> to;
};

} // namespace

TEST(ServiceCardPieces, EachStateShowsItsBlocksAndButtons) {
    struct Case {
        const char* name;
        ServiceCardState state;
        ServiceCardPieces expected;
    };
    const Case cases[] = {
        {"key form, no actions: Save is the main button",
         card(false, 1, 0),
         {"Not connected", true, true, false, false, true, true, true, true, false}},
        {"form and actions: Save secondary",
         card(false, 2, 1),
         {"Not connected", true, true, false, false, true, true, false, true, false}},
        {"actions only: no Save, no QR code",
         card(true, 0, 2),
         {"Connected", true, true, false, false, true, false, false, false, false}},
        {"neither: no button row",
         card(true, 0, 0),
         {"Connected", true, true, false, false, false, false, false, false, false}},
        {"a code waiting, with its picture",
         card(false, 0, 1, "AB12-CD34", "https://example.test/activate", "image://qr/card/1"),
         {"Not connected", true, true, true, true, true, false, false, false, false}},
        {"an address without a code shows no panel",
         card(false, 0, 1, "", "https://example.test/activate", "image://qr/card/1"),
         {"Not connected", true, true, false, false, true, false, false, false, false}},
        {"a code whose address made no picture",
         card(false, 0, 1, "AB12", "https://example.test/activate", ""),
         {"Not connected", true, true, true, false, true, false, false, false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(service_card_pieces(c.state), c.expected) << c.name;

    ServiceCardState bare;
    bare.description = "Paste your key.";
    const ServiceCardPieces p = service_card_pieces(bare);
    EXPECT_FALSE(p.title);
    EXPECT_FALSE(p.status);
    EXPECT_TRUE(p.help);
    EXPECT_EQ(p.badge, "Not connected");
}

// A status line that only repeats the badge is left out; one that says more, or a card without a
// badge, keeps it.
TEST(ServiceCardPieces, AStatusThatRepeatsTheBadgeIsSaidOnce) {
    struct Case {
        bool connected;
        bool badge;
        const char* status;
        bool shown;
    };
    const Case cases[] = {
        {false, true, "Not connected", false},
        {true, true, "Connected", false},
        {true, true, "Not connected", true},
        {false, true, "Not connected. Fill in one of: the playlist URL.", true},
        {true, false, "Connected", true},
        {false, true, "", false},
    };
    for (const Case& c : cases) {
        ServiceCardState s = card(c.connected, 1, 0);
        s.badge = c.badge;
        s.status = c.status;
        EXPECT_EQ(service_card_pieces(s).status, c.shown) << c.status << (c.badge ? " with a badge" : "");
    }
}

TEST(ServiceCardTexts, InstructionCodeLabelAndPhoneKeyKeepTheirTextsAsGiven) {
    EXPECT_EQ(sign_in_instruction("https://trakt.tv/activate"), "Open https://trakt.tv/activate and enter this code");
    EXPECT_EQ(sign_in_instruction(""), "Open  and enter this code");
    EXPECT_EQ(sign_in_instruction("<b>x</b>"), "Open <b>x</b> and enter this code");
    EXPECT_EQ(sign_in_code_label("AB12"), "Sign-in code AB12");
    EXPECT_EQ(phone_field_key("TMDB", "key"), "TMDB/key");
    EXPECT_EQ(phone_field_key("", "key"), "/key");
    EXPECT_FALSE(service_card_index_usable(-1));
    EXPECT_TRUE(service_card_index_usable(0));
}

TEST(ServiceCardSizes, HeaderPanelAndCardHeights) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(service_header_height(0), 64);     // badge alone: 26 + 28 < 64
    EXPECT_EQ(service_header_height(36), 64);    // two short lines
    EXPECT_EQ(service_header_height(80), 108);   // wrapped texts grow it
    EXPECT_EQ(service_header_height(nan), 64);
    EXPECT_EQ(sign_in_panel_height(20), 16 + 20 + 12 + 160 + 16);
    EXPECT_EQ(service_card_height(200, false, 40), 212);
    EXPECT_EQ(service_card_height(200, true, 40), 212 + 10 + 40);
    // 900 - 40 - 24 - 340 = 496 beside the box; 460 leaves 56, 524 exactly 120.
    EXPECT_FALSE(service_field_stacked(900));
    EXPECT_FALSE(service_field_stacked(524));
    EXPECT_TRUE(service_field_stacked(523));
    EXPECT_TRUE(service_field_stacked(460));
    EXPECT_EQ(service_field_stacked_height(20), 14 + 20 + 8 + 42 + 14);
    EXPECT_EQ(service_field_stacked_height(0), 70);
    EXPECT_FALSE(sign_in_row_stacked(420 + 8 + 8, 100, 160)); // 160 + 8 + 100 + 8 + 160 = 436
    EXPECT_TRUE(sign_in_row_stacked(435, 100, 160));
}

TEST(ServiceCardButtonRow, OneRightAlignedLineWhileItFitsThenMoreLines) {
    // Save 90, QR code 110 (34 high), Connect 120: 90 + 8 + 110 + 8 + 120 = 336.
    const std::vector<double> widths{90, 110, 120};
    const std::vector<double> heights{42, 34, 42};

    const ButtonRowLayout wide = service_button_row_layout(widths, heights, 860);
    ASSERT_EQ(wide.places.size(), 3u);
    EXPECT_EQ(wide.places[0], (ButtonPlace{524, 0, 0}));
    EXPECT_EQ(wide.places[1], (ButtonPlace{622, 0, 0}));
    EXPECT_EQ(wide.places[2], (ButtonPlace{740, 0, 0}));
    EXPECT_EQ(wide.height, 42);
    EXPECT_EQ(wide.row_height, 70);

    const ButtonRowLayout exact = service_button_row_layout(widths, heights, 336);
    EXPECT_EQ(exact.places[0].x, 0);
    EXPECT_EQ(exact.places[2].line, 0);

    // Too narrow for all three: Connect goes to a second line, at the right edge.
    const ButtonRowLayout narrow = service_button_row_layout(widths, heights, 300);
    EXPECT_EQ(narrow.places[0], (ButtonPlace{92, 0, 0}));
    EXPECT_EQ(narrow.places[1], (ButtonPlace{190, 0, 0}));
    EXPECT_EQ(narrow.places[2], (ButtonPlace{180, 50, 1}));
    EXPECT_EQ(narrow.height, 42 + 8 + 42);
    EXPECT_EQ(narrow.row_height, 120);

    // A button wider than the whole row sits alone at the left.
    const ButtonRowLayout tiny = service_button_row_layout({200, 90}, {42, 42}, 150);
    EXPECT_EQ(tiny.places[0], (ButtonPlace{0, 0, 0}));
    EXPECT_EQ(tiny.places[1], (ButtonPlace{60, 50, 1}));

    // The second line's own height: a QR button alone there is 34 high.
    const ButtonRowLayout qr_alone = service_button_row_layout({90, 110}, {42, 34}, 100);
    EXPECT_EQ(qr_alone.height, 42 + 8 + 34);

    const ButtonRowLayout none = service_button_row_layout({}, {}, 400);
    EXPECT_TRUE(none.places.empty());
    EXPECT_EQ(none.row_height, 64);
}

TEST(ServiceCardKeys, ArrowsWalkTheRowsAndTheButtonsAndLeaveAtTheEdges) {
    const CardStops full{true, 2, 3}; // sign-in button, two fields, Save + QR code + one action
    const CardStops actions_only{false, 0, 2};
    const CardStops wrapped{true, 2, 3, {"", "", "connect"}, {0, 0, 1}};
    const CardStops stacked{false, 0, 2, {"connect", "forget"}, {0, 1}};
    const CardStops website_narrow{false, 0, 3, {"restore", "check", "disconnect"}, {0, 0, 1}};
    const CardStops unlink_between{false, 0, 3, {"sync", "unlink", "refresh"}, {0, 1, 2}};
    const CardStops disconnect_first{false, 1, 2, {"disconnect", "sync"}, {0, 0}};
    const CardStops disconnect_above{false, 1, 2, {"disconnect", "sync"}, {0, 1}};
    const KeyCase cases[] = {
        {full, kSignIn, CardKey::Down, field_stop(0)},
        {full, field_stop(0), CardKey::Down, field_stop(1)},
        {full, field_stop(1), CardKey::Down, button_stop(0)},
        {full, button_stop(2), CardKey::Down, std::nullopt}, // on to the next card
        {full, button_stop(2), CardKey::Up, field_stop(1)},
        {full, field_stop(0), CardKey::Up, kSignIn},
        {full, kSignIn, CardKey::Up, std::nullopt},
        {full, button_stop(0), CardKey::Right, button_stop(1)},
        {full, button_stop(2), CardKey::Right, std::nullopt},
        {full, button_stop(1), CardKey::Left, button_stop(0)},
        {full, button_stop(0), CardKey::Left, std::nullopt},
        {full, field_stop(0), CardKey::Left, std::nullopt},
        {full, kSignIn, CardKey::Right, std::nullopt},
        {actions_only, button_stop(1), CardKey::Up, std::nullopt},
        {CardStops{true, 0, 1}, kSignIn, CardKey::Down, button_stop(0)},
        {CardStops{true, 0, 1}, button_stop(0), CardKey::Up, kSignIn},
        {full, field_stop(5), CardKey::Down, std::nullopt}, // a stop the card does not have
        {full, button_stop(-1), CardKey::Right, std::nullopt},
        // A narrow card: Save and QR code on the first line, the action alone on the second.
        {wrapped, button_stop(0), CardKey::Down, button_stop(2)},
        {wrapped, button_stop(1), CardKey::Down, button_stop(2)},
        {wrapped, button_stop(2), CardKey::Down, std::nullopt},
        {wrapped, button_stop(2), CardKey::Up, button_stop(0)},
        {wrapped, button_stop(0), CardKey::Up, field_stop(1)},
        {wrapped, button_stop(1), CardKey::Right, button_stop(2)},
        {wrapped, button_stop(2), CardKey::Left, button_stop(1)},
        // Each button on a line of its own.
        {stacked, button_stop(0), CardKey::Down, button_stop(1)},
        {stacked, button_stop(1), CardKey::Up, button_stop(0)},
        {stacked, button_stop(0), CardKey::Up, std::nullopt},
        // The website card beside a narrow page: "Sign out of website" wrapped alone below
        // "Restore website data" and "Check connection" is reached along the row (Right), never
        // by Down on the way to the next card.
        {website_narrow, button_stop(0), CardKey::Down, std::nullopt},
        {website_narrow, button_stop(1), CardKey::Down, std::nullopt},
        {website_narrow, button_stop(1), CardKey::Right, button_stop(2)},
        {website_narrow, button_stop(2), CardKey::Left, button_stop(1)},
        {website_narrow, button_stop(2), CardKey::Up, button_stop(0)},
        // Down and Up pass over a line that only undoes something, to the next harmless one.
        {unlink_between, button_stop(0), CardKey::Down, button_stop(2)},
        {unlink_between, button_stop(2), CardKey::Up, button_stop(0)},
        {unlink_between, button_stop(1), CardKey::Down, button_stop(2)},
        // Into the row from a field: its first button that undoes nothing.
        {disconnect_first, field_stop(0), CardKey::Down, button_stop(1)},
        {disconnect_first, button_stop(1), CardKey::Left, button_stop(0)},
        {CardStops{false, 1, 1, {"disconnect"}}, field_stop(0), CardKey::Down, button_stop(0)}, // all it has
        {disconnect_above, button_stop(1), CardKey::Up, field_stop(0)},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(service_card_key_target(c.stops, c.from, c.key), c.to)
            << static_cast<int>(c.from.part) << "/" << c.from.index << " key " << static_cast<int>(c.key);

    EXPECT_EQ(service_card_first_stop(full), kSignIn);
    EXPECT_EQ(service_card_first_stop(CardStops{false, 1, 2}), field_stop(0));
    EXPECT_EQ(service_card_first_stop(actions_only), button_stop(0));
    EXPECT_EQ(service_card_first_stop(CardStops{}), std::nullopt);
    // Just connected: the card opens on its first button that undoes nothing, on none when
    // "Disconnect" is all it has (the page's next harmless control takes the keys).
    EXPECT_EQ(service_card_first_stop(CardStops{false, 0, 2, {"disconnect", "sync"}}), button_stop(1));
    EXPECT_EQ(service_card_first_stop(CardStops{false, 0, 1, {"disconnect"}}), std::nullopt);
    EXPECT_EQ(service_card_first_stop(CardStops{false, 1, 1, {"disconnect"}}), field_stop(0));

    // Up from the card below: the first harmless button of the last line, else the last field.
    EXPECT_EQ(service_card_last_stop(full), button_stop(0));
    EXPECT_EQ(service_card_last_stop(wrapped), button_stop(2));
    EXPECT_EQ(service_card_last_stop(stacked), button_stop(1));
    EXPECT_EQ(service_card_last_stop(CardStops{true, 2, 0}), field_stop(1));
    EXPECT_EQ(service_card_last_stop(CardStops{true, 0, 0}), kSignIn);
    EXPECT_EQ(service_card_last_stop(CardStops{}), std::nullopt);
    // Never on a button that undoes something while the card has another stop: the website card
    // signed in, "Sign out of website" alone on the last line of a narrow card.
    const CardStops website{false, 0, 3, {"restore", "check", "disconnect"}, {0, 0, 1}};
    EXPECT_EQ(service_card_last_stop(website), button_stop(0));
    EXPECT_EQ(service_card_last_stop(CardStops{false, 0, 3, {"restore", "disconnect", "check"}, {0, 0, 0}}),
              button_stop(0));
    EXPECT_EQ(service_card_last_stop(CardStops{false, 0, 2, {"disconnect", "check"}, {0, 0}}), button_stop(1));
    EXPECT_EQ(service_card_last_stop(CardStops{false, 1, 1, {"disconnect"}}), field_stop(0));
    // "Disconnect" alone (Plex connected): still reachable.
    EXPECT_EQ(service_card_last_stop(CardStops{false, 0, 1, {"disconnect"}}), button_stop(0));
}

// ---- the card's entries (a download each)

TEST(ServiceCardEntries, ButtonsBesideTheTextWhileTheyTakeHalfTheRowElseUnderIt) {
    // Open 120 and Delete 140 (34 high) beside the text in a 700 wide row: 120 + 8 + 140 = 268.
    const EntryLayout wide = service_entry_layout({120, 140}, {34, 34}, 700);
    EXPECT_TRUE(wide.beside);
    EXPECT_EQ(wide.buttons_x, 432);
    EXPECT_EQ(wide.text_width, 432 - 24);
    ASSERT_EQ(wide.buttons.places.size(), 2u);
    EXPECT_EQ(wide.buttons.places[0], (ButtonPlace{0, 0, 0}));
    EXPECT_EQ(wide.buttons.places[1], (ButtonPlace{128, 0, 0}));
    // Beside: the one-line text centred on the buttons, 14 above and below the taller.
    EXPECT_EQ(service_entry_places(wide, 18), (EntryPlaces{22, 14, 62}));
    EXPECT_EQ(service_entry_places(wide, 60), (EntryPlaces{14, 27, 88}));
    EXPECT_TRUE(service_entry_layout({268}, {34}, 536).beside); // exactly half

    // Narrower: the text takes the width and the buttons stand under it, right-aligned, wrapping.
    const EntryLayout narrow = service_entry_layout({120, 140}, {34, 34}, 500);
    EXPECT_FALSE(narrow.beside);
    EXPECT_EQ(narrow.text_width, 500);
    EXPECT_EQ(narrow.buttons_x, 0);
    EXPECT_EQ(narrow.buttons.places[0], (ButtonPlace{232, 0, 0}));
    EXPECT_EQ(service_entry_places(narrow, 18), (EntryPlaces{14, 42, 42 + 34 + 14}));
    // A 212 wide card beside the sidebar at 860 x 560: 172 for the row, each button on a line of
    // its own, a long "Delete <title>" cut to the line (the row gets it capped at 172).
    const EntryLayout sidebar = service_entry_layout({120, 172}, {34, 34}, 172);
    EXPECT_FALSE(sidebar.beside);
    EXPECT_EQ(sidebar.buttons.places[0], (ButtonPlace{52, 0, 0}));
    EXPECT_EQ(sidebar.buttons.places[1], (ButtonPlace{0, 42, 1}));
    EXPECT_EQ(service_entry_places(sidebar, 36), (EntryPlaces{14, 60, 60 + 76 + 14}));

    // Without buttons (waiting, cancelling): the text alone, the whole width.
    const EntryLayout none = service_entry_layout({}, {}, 500);
    EXPECT_FALSE(none.beside);
    EXPECT_EQ(none.text_width, 500);
    EXPECT_EQ(service_entry_places(none, 18), (EntryPlaces{14, 0, 46}));
}

TEST(ServiceCardEntries, UpAndDownGoRowByRowAndLeftAndRightStayInTheRow) {
    // Three downloads: one ready (Open, Delete), one on its way (Cancel), one failed (Clear).
    const EntryStops ready{{"open:3", "delete:3"}, {0, 0}};
    const EntryStops running{{"cancel:2"}, {0}};
    const EntryStops failed{{"delete:1"}, {0}};
    const EntryStops waiting{{}, {}};
    // The same ready row in a narrow card: Delete under Open.
    const EntryStops ready_wrapped{{"open:3", "delete:3"}, {0, 1}};
    const CardStops three{false, 0, 0, {}, {}, {ready, running, failed}};
    const CardStops gap{false, 0, 0, {}, {}, {ready, waiting, failed}};
    const CardStops narrow{false, 0, 0, {}, {}, {ready_wrapped, running}};
    const CardStops with_form{true, 1, 1, {"refresh"}, {0}, {ready, running}};
    const CardStops delete_first{false, 0, 0, {}, {}, {EntryStops{{"delete:4", "open:4"}, {0, 0}}, running}};
    const KeyCase cases[] = {
        {three, entry_stop(0, 0), CardKey::Down, entry_stop(1, 0)},
        {three, entry_stop(0, 1), CardKey::Down, entry_stop(1, 0)}, // from Delete: the next row's first button
        // A row whose only button clears it is not passed over.
        {three, entry_stop(1, 0), CardKey::Down, entry_stop(2, 0)},
        {three, entry_stop(2, 0), CardKey::Down, std::nullopt}, // on to the page
        {three, entry_stop(2, 0), CardKey::Up, entry_stop(1, 0)},
        {three, entry_stop(1, 0), CardKey::Up, entry_stop(0, 0)},
        {three, entry_stop(0, 1), CardKey::Up, std::nullopt},
        {three, entry_stop(0, 0), CardKey::Right, entry_stop(0, 1)},
        {three, entry_stop(0, 1), CardKey::Right, std::nullopt}, // never into the next row's buttons
        {three, entry_stop(0, 1), CardKey::Left, entry_stop(0, 0)},
        {three, entry_stop(0, 0), CardKey::Left, std::nullopt},
        {three, entry_stop(1, 0), CardKey::Right, std::nullopt},
        {three, entry_stop(1, 0), CardKey::Left, std::nullopt},
        {three, entry_stop(3, 0), CardKey::Down, std::nullopt}, // a stop the card does not have
        {three, entry_stop(1, 1), CardKey::Down, std::nullopt},
        // A row without buttons is passed over.
        {gap, entry_stop(0, 0), CardKey::Down, entry_stop(2, 0)},
        {gap, entry_stop(2, 0), CardKey::Up, entry_stop(0, 0)},
        // A wrapped row is walked line by line.
        {narrow, entry_stop(0, 0), CardKey::Down, entry_stop(0, 1)},
        {narrow, entry_stop(0, 1), CardKey::Down, entry_stop(1, 0)},
        {narrow, entry_stop(1, 0), CardKey::Up, entry_stop(0, 1)},
        {narrow, entry_stop(0, 1), CardKey::Up, entry_stop(0, 0)},
        {narrow, entry_stop(0, 0), CardKey::Right, entry_stop(0, 1)},
        // Between the form and the card's own button row.
        {with_form, field_stop(0), CardKey::Down, entry_stop(0, 0)},
        {with_form, entry_stop(0, 0), CardKey::Up, field_stop(0)},
        {with_form, entry_stop(1, 0), CardKey::Down, button_stop(0)},
        {with_form, button_stop(0), CardKey::Up, entry_stop(1, 0)},
        {CardStops{true, 0, 0, {}, {}, {running}}, kSignIn, CardKey::Down, entry_stop(0, 0)},
        {CardStops{true, 0, 0, {}, {}, {running}}, entry_stop(0, 0), CardKey::Up, kSignIn},
        // Into a row: its first button that undoes nothing.
        {delete_first, entry_stop(1, 0), CardKey::Up, entry_stop(0, 1)},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(service_card_key_target(c.stops, c.from, c.key), c.to)
            << static_cast<int>(c.from.part) << "/" << c.from.index << "/" << c.from.button << " key "
            << static_cast<int>(c.key);

    // The card opens on the first entry button that undoes nothing; Up from below enters the
    // last row.
    EXPECT_EQ(service_card_first_stop(three), entry_stop(0, 0));
    EXPECT_EQ(service_card_first_stop(CardStops{false, 0, 0, {}, {}, {failed, running}}), entry_stop(1, 0));
    EXPECT_EQ(service_card_first_stop(CardStops{false, 0, 0, {}, {}, {failed}}), entry_stop(0, 0));
    EXPECT_EQ(service_card_first_stop(CardStops{false, 0, 0, {}, {}, {waiting}}), std::nullopt);
    EXPECT_EQ(service_card_last_stop(three), entry_stop(2, 0));
    EXPECT_EQ(service_card_last_stop(narrow), entry_stop(1, 0));
    EXPECT_EQ(service_card_last_stop(CardStops{false, 0, 0, {}, {}, {ready_wrapped}}), entry_stop(0, 1));
    EXPECT_EQ(service_card_last_stop(with_form), button_stop(0));
    EXPECT_EQ(service_card_last_stop(CardStops{false, 1, 0, {}, {}, {waiting}}), field_stop(0));
}

TEST(ServiceCardFields, ASecretStartsEmptyAndTypedTextSurvivesAnUnchangedRefresh) {
    EXPECT_EQ(service_field_start_text({"https://plex.local", false}), "https://plex.local");
    // Even a row that wrongly carries a saved secret shows nothing of it.
    EXPECT_EQ(service_field_start_text({"s3cret", true}), "");

    struct Case {
        const char* name;
        FieldShown before;
        FieldShown fresh;
        bool touched;
        FieldRefresh expected;
    };
    const Case cases[] = {
        {"unchanged, typed into: kept", {"a", false}, {"a", false}, true, {}},
        {"unchanged, untouched: nothing", {"a", false}, {"a", false}, false, {}},
        {"changed, untouched: shown", {"a", false}, {"b", false}, false, {true, "b", false}},
        {"changed, typed into: shown and passed on", {"a", false}, {"b", false}, true, {true, "b", true}},
        {"secret, typed into: kept", {"", true}, {"", true}, true, {}},
        {"secret with a value in the row: nothing taken", {"", true}, {"leak", true}, false, {}},
        {"turned secret, untouched: the plain text goes", {"user", false}, {"", true}, false, {true, "", false}},
        {"turned secret, typed into: kept", {"user", false}, {"", true}, true, {}},
        {"secret turned plain with a value", {"", true}, {"user", false}, false, {true, "user", false}},
    };
    for (const Case& c : cases) EXPECT_EQ(service_field_refresh(c.before, c.fresh, c.touched), c.expected) << c.name;
}

TEST(ServiceCardPhone, SecretValuesNeverReachThePhone) {
    const std::vector<PhoneRow> rows{{"Live TV/url", "Playlist address", "http://tv.local/list.m3u", false},
                                     {"Live TV/password", "Password", "hunter2", true},
                                     {"Live TV/token", "Token", "", true}};
    const std::vector<PhoneRow> out = service_phone_rows(rows);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], rows[0]);
    EXPECT_EQ(out[1], (PhoneRow{"Live TV/password", "Password", "", true}));
    EXPECT_EQ(out[2], rows[2]);
}

TEST(ServiceCardRows, FreshRowsAreLaidOverTheShownOnesByTheirIds) {
    struct Case {
        const char* name;
        std::vector<CardRowEntry> shown;
        std::vector<CardRowEntry> fresh;
        std::vector<int> delegates; // the delegate of each fresh row: 0.. kept, 100.. made anew
        std::size_t edits;
    };
    const CardRowEntry connect{"connect", "Connect", "", "", false, true};
    const CardRowEntry cancel{"cancel", "Cancel", "", "", false, false};
    const CardRowEntry disconnect{"disconnect", "Disconnect", "", "", false, false};
    CardRowEntry relabelled = connect;
    relabelled.label = "Connect again";
    const Case cases[] = {
        {"unchanged: no edits", {field("url"), field("key", "", true)}, {field("url"), field("key", "", true)}, {0, 1}, 0},
        {"a value changed: changed in place", {field("url", "a")}, {field("url", "b")}, {0}, 1},
        {"Connect replaced by Cancel", {connect}, {cancel}, {100}, 2},
        {"a relabelled action keeps its button", {connect, disconnect}, {relabelled, disconnect}, {0, 1}, 1},
        {"reordered: moved, not made again", {connect, disconnect}, {disconnect, connect}, {1, 0}, 1},
        {"a field added in front", {field("key")}, {field("url"), field("key")}, {100, 0}, 1},
        {"one of two gone", {field("user"), field("password", "", true)}, {field("password", "", true)}, {1}, 1},
        {"all gone", {connect, disconnect}, {}, {}, 2},
        {"repeated ids keep their order", {field("x", "1"), field("x", "2")}, {field("x", "1"), field("x", "2")}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<CardRowEdit> edits = service_card_row_edits(c.shown, c.fresh);
        EXPECT_EQ(edits.size(), c.edits) << c.name;
        int next = 0;
        std::vector<ShownRow> rows = apply(c.shown, edits, next);
        // Delegates made by the edits are numbered from 100 on, after the shown ones.
        std::vector<int> made;
        for (const ShownRow& r : rows) made.push_back(r.delegate >= static_cast<int>(c.shown.size())
                                                          ? 100 + r.delegate - static_cast<int>(c.shown.size())
                                                          : r.delegate);
        ASSERT_EQ(rows.size(), c.fresh.size()) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].entry, c.fresh[i]) << c.name << " row " << i;
        EXPECT_EQ(made, c.delegates) << c.name;
    }
}

} // namespace nortavine::desktop::service_card_test
