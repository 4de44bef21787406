// The connection card lists: which page shows a card, the cards of a page with their indexes in
// the full list, a fresh list laid over the cards shown without remaking the ones that stay, and
// the card that takes the focus after a card or its control went away.
#include "screens/settings/core/services_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop::services_page_test {
namespace {

// The arguments are strings taken by value and moved into the aggregate, so their order here must
// match the field order of ServiceListRow: service, section, content.
ServiceListRow row(std::string service, std::string section, std::string content = "") {
    return {std::move(service), std::move(section), std::move(content)};
}
// The index is the card's position in the full list, not its position among the slots of one page.
ServiceListSlot slot(std::string service, int index, std::string content = "") {
    return {std::move(service), index, std::move(content)};
}

// A card shown as the page's repeater holds it: the slot and the delegate made for it (its number).
struct ShownCard {
    ServiceListSlot slot;
    // Numbers below the count of cards first shown belong to delegates that were there before the
    // edits; a higher one was made by an Insert.
    int delegate = 0;
};

// Carries the edits out the way the QML list model does, remembering which delegate each card
// has: a removed or inserted card loses or gets a delegate, a moved or changed one keeps its own.
std::vector<ShownCard> apply(const std::vector<ServiceListSlot>& shown, const std::vector<ServiceListEdit>& edits, int& next_delegate) {
    std::vector<ShownCard> cards;
    // Numbering starts from the caller's counter, so with a counter of 0 each shown card's
    // delegate equals its starting position. The expected values in the tests rely on that.
    for (const ServiceListSlot& s : shown) cards.push_back({s, next_delegate++});
    // Edits run one after another on the same vector, so each position refers to the list as the
    // edits before it left it, not to the list first shown.
    for (const ServiceListEdit& edit : edits) {
        switch (edit.kind) {
        case ServiceListEditKind::Remove:
            cards.erase(cards.begin() + edit.at);
            break;
        case ServiceListEditKind::Move: {
            // Copied, not referenced, because the erase below destroys this element or shifts
            // others over it. The insert position counts in the list without the card: from 2 to
            // 0, A B C becomes A B, then C A B.
            const ShownCard moved = cards[static_cast<std::size_t>(edit.from)];
            cards.erase(cards.begin() + edit.from);
            cards.insert(cards.begin() + edit.at, moved);
            break;
        }
        case ServiceListEditKind::Insert:
            cards.insert(cards.begin() + edit.at, ShownCard{edit.row, next_delegate++});
            break;
        case ServiceListEditKind::Change:
            // Replacing the slot alone keeps the delegate number, which is how a changed card is
            // told apart from one removed and inserted again.
            cards[static_cast<std::size_t>(edit.at)].slot = edit.row;
            break;
        }
    }
    return cards;
}

} // namespace

TEST(ServiceCardPages, OnlyTheExactAddonsSectionGoesToTheAddonsPage) {
    struct Case {
        const char* card;
        bool on_addons;
    };
    // Case and stray spaces count, and a section that matches no page of its own, even an empty
    // one, falls to the services page.
    const Case cases[] = {
        {"addons", true},    {"services", false}, {"", false},
        {"Addons", false},   {"addons ", false},  {" addons", false},
        {"ADDONS", false},   {"something else", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service_card_on_page(c.card, "addons"), c.on_addons) << '"' << c.card << '"';
        EXPECT_EQ(service_card_on_page(c.card, "services"), !c.on_addons) << '"' << c.card << '"';
        // Holds for every case because none of them is the exact "downloads" section, which is
        // checked separately below.
        EXPECT_FALSE(service_card_on_page(c.card, "downloads")) << '"' << c.card << '"';
    }
    // The downloads' card goes to its own page, and to no other.
    EXPECT_TRUE(service_card_on_page("downloads", "downloads"));
    EXPECT_FALSE(service_card_on_page("downloads", "services"));
    EXPECT_FALSE(service_card_on_page("downloads", "addons"));
    EXPECT_EQ(service_card_spacing("services"), 28);
    EXPECT_EQ(service_card_spacing("addons"), 0);
    EXPECT_EQ(kServicesPageEmptyText, "No services to connect are installed.");
}

TEST(ServiceCardPages, EachPageKeepsTheFullListsIndexes) {
    const std::vector<ServiceListRow> rows = {
        row("ConnectionJellyfin@1", "services", "j"), row("ConnectionNortaAccount@1", "addons", "n"),
        row("ConnectionPlex@1", "services", "p"), row("ConnectionZAbout@1", "", "z")};
    // The add-ons card at 1 is skipped but still counted, so the indexes run 0, 2, 3. The card
    // with an empty section is listed here too.
    EXPECT_EQ(service_card_slots(rows, "services"),
              (std::vector<ServiceListSlot>{slot("ConnectionJellyfin@1", 0, "j"), slot("ConnectionPlex@1", 2, "p"),
                                     slot("ConnectionZAbout@1", 3, "z")}));
    EXPECT_EQ(service_card_slots(rows, "addons"), (std::vector<ServiceListSlot>{slot("ConnectionNortaAccount@1", 1, "n")}));
    EXPECT_TRUE(service_card_slots({}, "services").empty());
    const std::vector<ServiceListRow> with_downloads = {row("ConnectionPlex@1", "services", "p"),
                                                        row("ConnectionDownloads@1", "downloads", "d")};
    EXPECT_EQ(service_card_slots(with_downloads, "services"),
              (std::vector<ServiceListSlot>{slot("ConnectionPlex@1", 0, "p")}));
    EXPECT_EQ(service_card_slots(with_downloads, "downloads"),
              (std::vector<ServiceListSlot>{slot("ConnectionDownloads@1", 1, "d")}));
}

TEST(ServiceCardEdits, KeepTheDelegatesOfCardsThatStay) {
    struct Case {
        const char* name;
        std::vector<ServiceListSlot> shown;
        std::vector<ServiceListSlot> fresh;
        std::vector<ServiceListEditKind> kinds; // of the edits, in order
        // Needs one entry per fresh card, since the loop below reads it at the same positions.
        std::vector<int> kept;           // the delegate of each fresh card; -1: a new one
    };
    // Shared starting list: A, B and C hold delegates 0, 1 and 2. A slot includes its index, so a
    // card that only shifts still needs a Change: when B goes, C keeps delegate 2 but its index
    // drops from 2 to 1.
    const std::vector<ServiceListSlot> three = {slot("A@1", 0, "a"), slot("B@1", 1, "b"), slot("C@1", 2, "c")};
    const Case cases[] = {
        {"unchanged", three, three, {}, {0, 1, 2}},
        {"one status changed", three, {slot("A@1", 0, "a"), slot("B@1", 1, "b2"), slot("C@1", 2, "c")},
         {ServiceListEditKind::Change}, {0, 1, 2}},
        {"a card above came: the indexes follow", three,
         {slot("A@1", 1, "a"), slot("B@1", 2, "b"), slot("C@1", 3, "c")},
         {ServiceListEditKind::Change, ServiceListEditKind::Change, ServiceListEditKind::Change}, {0, 1, 2}},
        {"the middle card went", three, {slot("A@1", 0, "a"), slot("C@1", 1, "c")},
         {ServiceListEditKind::Remove, ServiceListEditKind::Change}, {0, 2}},
        {"a new card in the middle", three,
         {slot("A@1", 0, "a"), slot("N@1", 1, "n"), slot("B@1", 2, "b"), slot("C@1", 3, "c")},
         {ServiceListEditKind::Insert, ServiceListEditKind::Change, ServiceListEditKind::Change}, {0, -1, 1, 2}},
        {"moved to the front", three, {slot("C@1", 0, "c"), slot("A@1", 1, "a"), slot("B@1", 2, "b")},
         {ServiceListEditKind::Move, ServiceListEditKind::Change, ServiceListEditKind::Change, ServiceListEditKind::Change}, {2, 0, 1}},
        {"all went", three, {}, {ServiceListEditKind::Remove, ServiceListEditKind::Remove, ServiceListEditKind::Remove}, {}},
        {"the first list", {}, three, {ServiceListEditKind::Insert, ServiceListEditKind::Insert, ServiceListEditKind::Insert}, {-1, -1, -1}},
        {"the same service twice keeps its order", {slot("A@1", 0, "1"), slot("A@1", 1, "2")},
         {slot("A@1", 0, "1"), slot("A@1", 1, "2"), slot("A@1", 2, "3")}, {ServiceListEditKind::Insert}, {0, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ServiceListEdit> edits = service_card_edits(c.shown, c.fresh);
        std::vector<ServiceListEditKind> kinds;
        for (const ServiceListEdit& e : edits) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.kinds);
        int next = 0;
        const std::vector<ShownCard> result = apply(c.shown, edits, next);
        // Fatal on purpose: the loop indexes the fresh and kept lists by the result's positions,
        // and a longer result would read past their ends.
        ASSERT_EQ(result.size(), c.fresh.size());
        // The first number an Insert hands out, as the shown cards used up those before it. With
        // three shown, the new card N gets 3. Counting up in list order expects several new cards
        // to be inserted front to back.
        int made = static_cast<int>(c.shown.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].slot, c.fresh[i]) << "card " << i;
            EXPECT_EQ(result[i].delegate, c.kept[i] < 0 ? made++ : c.kept[i]) << "card " << i;
        }
    }
}

// The answer is a whole order to try, not one card, so the focus can pass on when the first choice
// cannot take it. It starts at the lost card if it is still listed, else at its old place held
// within the list, then goes up to the first card, and last to those below.
TEST(ServiceCardFocus, TheCardItselfElseTheOneInItsPlaceElseTheOneAbove) {
    struct Case {
        const char* name;
        std::vector<std::string> services;
        std::string lost;
        int place;
        // Indexes into the services above. With A, C, B and B lost from place 1, B is found at 2,
        // giving 2, 1, 0. With A, B and C lost from place 2, the place is held to 1, giving 1, 0.
        std::vector<int> order;
    };
    const Case cases[] = {
        {"its control went, the card stays", {"A", "B", "C"}, "B", 1, {1, 0, 2}},
        {"the card moved down", {"A", "C", "B"}, "B", 1, {2, 1, 0}},
        {"the card went: the one now in its place", {"A", "C", "D"}, "B", 1, {1, 0, 2}},
        {"the last card went: the one above", {"A", "B"}, "C", 2, {1, 0}},
        {"the first card went", {"B", "C"}, "A", 0, {0, 1}},
        {"a place past the end", {"A"}, "Z", 7, {0}},
        {"a negative place", {"A", "B"}, "Z", -3, {0, 1}},
        {"no card left", {}, "A", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(service_card_focus_order(c.services, c.lost, c.place), c.order);
    }
}

} // namespace nortavine::desktop::services_page_test
