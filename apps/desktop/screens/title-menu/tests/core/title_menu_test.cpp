// The title menu's rules: a card's entries from what the library and the watch progress answered,
// an episode's menu and what its two entries play, the notices, and the dialog's keys with the
// guard against the key press that opened it.
#include "screens/title-menu/core/title_menu.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace nortavine::desktop::title_menu_test {
namespace {

using Kind = TitleMenuAction::Kind;
using Effect = MenuKeyResult::Effect;

// The heading text is built from title.id.value because `id` has already been moved from: "tt1"
// gives "Title tt1".
MediaRef title_of(std::string id, MediaKind kind) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    title.title = "Title " + title.id.value;
    title.kind = kind;
    return title;
}

// Flattening to a list lets one comparison check the number, order and text of the entries.
std::vector<std::string> labels(const TitleMenu& menu) {
    std::vector<std::string> out;
    for (const auto& entry : menu.entries) out.push_back(entry.label);
    return out;
}

// Compared apart from the labels, so an entry with the right text but the wrong action still
// fails.
std::vector<Kind> kinds(const TitleMenu& menu) {
    std::vector<Kind> out;
    for (const auto& entry : menu.entries) out.push_back(entry.action.kind);
    return out;
}

} // namespace

// Runs card_menu over a table of kinds and answers, and checks labels, actions, heading and the
// title each entry carries.
TEST(TitleMenu, CardEntriesFollowTheAnswers) {
    // Made from numbers; the cases rely just on is_non_title being true for these two kinds.
    const MediaKind channel = static_cast<MediaKind>(4);
    const MediaKind game = static_cast<MediaKind>(5);
    const std::vector<ItemAction> own{{"fav", "Add to favourites"}, {"hide", "Hide"}};
    const std::vector<ItemAction> none;
    using A = MenuAnswer;
    struct Case {
        const char* name;
        MediaKind kind;
        // Points at `own` or `none` above, which must outlive the table.
        const std::vector<ItemAction>* own;
        A saved, watched;
        std::vector<std::string> labels;
        std::vector<Kind> kinds;
    };
    // The channel case passes Yes for both answers and the game case No, to show that neither is
    // read for a non-title card. The series case has Unknown for watched, which is what the
    // controller passes when asks_watched is false.
    const std::vector<Case> cases{
        {"saved, unwatched movie", MediaKind::Movie, &none, A::Yes, A::No,
         {"View details", "Remove from Library", "Mark as watched"},
         {Kind::ViewDetails, Kind::RemoveFromLibrary, Kind::MarkWatched}},
        {"unsaved, watched movie", MediaKind::Movie, &none, A::No, A::Yes,
         {"View details", "Add to Library", "Mark as unwatched"},
         {Kind::ViewDetails, Kind::AddToLibrary, Kind::MarkUnwatched}},
        {"both unknown: only details", MediaKind::Movie, &none, A::Unknown, A::Unknown, {"View details"}, {Kind::ViewDetails}},
        {"a series with its own entries", MediaKind::Series, &own, A::Yes, A::Unknown,
         {"View details", "Remove from Library", "Add to favourites", "Hide"},
         {Kind::ViewDetails, Kind::RemoveFromLibrary, Kind::PageAction, Kind::PageAction}},
        {"a channel: own entries only", channel, &own, A::Yes, A::Yes, {"Add to favourites", "Hide"},
         {Kind::PageAction, Kind::PageAction}},
        {"a game without entries: nothing", game, &none, A::No, A::No, {}, {}},
    };
    for (const Case& c : cases) {
        const TitleMenu menu = card_menu(title_of("tt1", c.kind), *c.own, c.saved, c.watched);
        EXPECT_EQ(labels(menu), c.labels) << c.name;
        EXPECT_EQ(kinds(menu), c.kinds) << c.name;
        EXPECT_EQ(menu.heading, "Title tt1") << c.name;
        // Every entry acts on the card's title; the own entries carry their ids in order.
        std::size_t own_seen = 0;
        // Walks the built entries and not the table, so the check covers whatever card_menu really
        // returned.
        for (const auto& entry : menu.entries) {
            EXPECT_EQ(entry.action.title.id.value, "tt1") << c.name;
            if (entry.action.kind == Kind::PageAction) {
                // `own_seen` advances on page actions alone, so the first of them is matched with
                // "fav" and the second with "hide", whatever stands before them.
                EXPECT_EQ(entry.action.action_id, (*c.own)[own_seen++].id) << c.name;
            }
        }
    }
}

// Covers both halves of the condition: kind and own entries. The `{}` arguments become empty
// spans.
TEST(TitleMenu, WatchedIsAskedOnlyForAMovieWithoutOwnEntries) {
    const std::vector<ItemAction> own{{"fav", "Favourite"}};
    EXPECT_TRUE(asks_watched(title_of("m", MediaKind::Movie), {}));
    // The same movie as above; its single own entry is what turns the question off.
    EXPECT_FALSE(asks_watched(title_of("m", MediaKind::Movie), own));
    EXPECT_FALSE(asks_watched(title_of("s", MediaKind::Series), {}));
    EXPECT_FALSE(asks_watched(title_of("c", static_cast<MediaKind>(4)), {}));
    EXPECT_TRUE(is_non_title(title_of("c", static_cast<MediaKind>(4))));
    EXPECT_FALSE(is_non_title(title_of("s", MediaKind::Series)));
}

namespace {

// The id is fixed to "tt5", the same one progress() uses, so rows and episodes can match.
EpisodeInfo episode(std::uint32_t season, std::uint32_t number, std::string name) {
    EpisodeInfo info;
    info.title = MediaId{MediaIdKind::Imdb, "tt5"};
    info.season = season;
    info.episode = number;
    info.name = std::move(name);
    return info;
}

ProgressEntry progress(std::uint32_t season, std::uint32_t number, std::chrono::seconds at, bool finished) {
    ProgressEntry row;
    // Must equal the EpisodeRef that episode_playback builds in id, season and number; otherwise
    // no row would match and the start checks would prove nothing.
    row.episode = EpisodeRef{MediaId{MediaIdKind::Imdb, "tt5"}, season, number};
    row.position = at;
    row.finished = finished;
    return row;
}

// Seasons as shown: 1, 2, then the specials. Season 2's episodes are listed out of order.
DetailsPageContent series() {
    DetailsPageContent details;
    details.meta.id = MediaId{MediaIdKind::Imdb, "tt5"};
    details.meta.title = "Show";
    details.meta.kind = MediaKind::Series;
    // The list order is the point of this fixture: season 2 appears as E3, E1, E2, so positions 0,
    // 1 and 2 differ from the episode numbers.
    details.meta.episodes = {episode(0, 1, "Special"), episode(2, 3, "Third"), episode(1, 1, "Pilot"),
                             episode(2, 1, "Return"), episode(2, 2, "Second")};
    // S2E1 has a finished row, which must not give a start. S2E2 has two unfinished rows, so the
    // test can tell the first match from the last.
    details.episode_progress = {progress(2, 1, std::chrono::seconds(40), true),
                                progress(2, 2, std::chrono::seconds(95), false),
                                progress(2, 2, std::chrono::seconds(10), false)};
    return details;
}

} // namespace

// Checks the lookup by season index and position, and that both entries carry a complete request
// for the episode found.
TEST(TitleMenu, EpisodeMenuNamesThePositionInTheSelectedSeason) {
    const MediaRef show = title_of("tt5", MediaKind::Series);
    const DetailsPageContent details = series();
    struct Case {
        int season_index, position;
        // No heading marks a case where no menu may come back; the fields after it are then left
        // at their defaults and never read.
        std::optional<std::string> heading;
        std::uint32_t season = 0, number = 0;
        std::optional<std::chrono::milliseconds> start;
    };
    // Season indexes follow the shown order: 0 is season 1, 1 is season 2 and 2 is season 0. The
    // case {1, 2} thus skips S0E1 and S1E1, passes E3 and E1 and lands on S2E2.
    const std::vector<Case> cases{
        {1, 0, "S2 E3 \u00b7 Third", 2, 3, std::nullopt},       // list order, not episode order
        {1, 2, "S2 E2 \u00b7 Second", 2, 2, std::chrono::seconds(95)}, // the first unfinished row wins
        {1, 1, "S2 E1 \u00b7 Return", 2, 1, std::nullopt},      // finished: from the start
        {2, 0, "S0 E1 \u00b7 Special", 0, 1, std::nullopt},     // specials are last
        {0, 0, "S1 E1 \u00b7 Pilot", 1, 1, std::nullopt},
        {1, 3, std::nullopt},                                   // past the season
        {3, 0, std::nullopt},                                   // no such season
        {-1, 0, std::nullopt},
        {0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto menu = episode_menu(show, details, c.season_index, c.position);
        // Fatal on purpose: the lines below dereference both the menu and the expected heading.
        ASSERT_EQ(menu.has_value(), c.heading.has_value()) << c.season_index << "/" << c.position;
        if (!menu) continue;
        EXPECT_EQ(menu->heading, *c.heading);
        // Also fatal, because the loop indexes entries 0 and 1 without a check.
        ASSERT_EQ(labels(*menu), (std::vector<std::string>{"Play", "Play manually"}));
        for (std::size_t i = 0; i < 2; ++i) {
            const TitleMenuAction& action = menu->entries[i].action;
            EXPECT_EQ(action.kind, Kind::Play);
            // Stops here if the request is missing, since the following lines read through it.
            ASSERT_TRUE(action.play.has_value());
            EXPECT_EQ(action.play->title, show);
            // details.meta.id serves as the expected id because the fixture's episodes carry the
            // same "tt5".
            EXPECT_EQ(action.play->episode, (EpisodeRef{details.meta.id, c.season, c.number})) << *c.heading;
            // Expected starts are written in seconds and compared as milliseconds, so 95 s must
            // arrive as 95000 ms.
            EXPECT_EQ(action.play->start, c.start) << *c.heading;
            // Ties the flag to the order: the first entry plays normally, the second manually.
            EXPECT_EQ(action.play->manual, i == 1);
            EXPECT_TRUE(action.play->trailer.empty());
        }
    }
    // A movie has no seasons, so no episode menu.
    DetailsPageContent movie;
    // The episode list stays empty, so there are no season numbers and even index 0 is out of
    // range.
    movie.meta.kind = MediaKind::Movie;
    EXPECT_FALSE(episode_menu(title_of("m", MediaKind::Movie), movie, 0, 0));
}

// The flag selects the verb and also the ending for the library text, so both directions are
// spelled out in full.
TEST(TitleMenu, Notices) {
    EXPECT_EQ(library_notice("Heat", true), "Added Heat to your Library.");
    EXPECT_EQ(library_notice("Heat", false), "Removed Heat from your Library.");
    EXPECT_EQ(watched_notice("Heat", true), "Marked Heat as watched.");
    EXPECT_EQ(watched_notice("Heat", false), "Marked Heat as unwatched.");
}

// ---------------------------------------------------------------- the dialog's keys

TEST(TitleMenuKeys, PressTable) {
    using K = MenuKey;
    // Fields are focused, armed, pending: the focus is on the second entry and the dialog is ready
    // to choose.
    const MenuDialogState armed_at_1{1, true, false};
    // The state of a dialog that has just opened: first entry focused, not armed, no press seen.
    const MenuDialogState fresh{0, false, false};
    struct Case {
        const char* name;
        MenuDialogState before;
        K key;
        bool repeat;
        int rows;
        MenuDialogState after;
        bool accepted;
        Effect effect;
        int row;
    };
    // With 3 rows, 0 to 2 are entries and 3 is "Cancel"; with 0 rows, row 0 is already "Cancel".
    // "Up from Cancel" starts with a pending press and expects it still set afterwards: an arrow
    // arms the dialog but doesn't clear that flag.
    const std::vector<Case> cases{
        {"Return armed chooses", armed_at_1, K::Activate, false, 3, armed_at_1, true, Effect::Choose, 1},
        {"auto-repeat armed: nothing", armed_at_1, K::Activate, true, 3, armed_at_1, true, Effect::None, -1},
        {"Return unarmed: pending", fresh, K::Activate, false, 3, {0, false, true}, true, Effect::None, -1},
        {"repeat unarmed: pending", fresh, K::Activate, true, 3, {0, false, true}, true, Effect::None, -1},
        {"Return on Cancel row cancels", {3, true, false}, K::Activate, false, 3, {3, true, false}, true, Effect::Cancel, -1},
        {"no rows: Return cancels", {0, true, false}, K::Activate, false, 0, {0, true, false}, true, Effect::Cancel, -1},
        {"Down arms and moves", fresh, K::Down, false, 3, {1, true, false}, true, Effect::None, -1},
        {"Down stops at Cancel", {3, true, false}, K::Down, false, 3, {3, true, false}, true, Effect::None, -1},
        {"Up stops at the first", fresh, K::Up, false, 3, {0, true, false}, true, Effect::None, -1},
        {"Up from Cancel", {3, false, true}, K::Up, false, 3, {2, true, true}, true, Effect::None, -1},
        {"no rows: Down stays on Cancel", fresh, K::Down, false, 0, {0, true, false}, true, Effect::None, -1},
        {"Escape cancels unarmed", fresh, K::Cancel, false, 3, fresh, true, Effect::Cancel, -1},
        {"Left is swallowed", fresh, K::Swallow, false, 3, fresh, true, Effect::None, -1},
        {"a remote key passes on", armed_at_1, K::Remote, false, 3, armed_at_1, false, Effect::None, -1},
        {"another key passes on", fresh, K::Other, false, 3, fresh, false, Effect::None, -1},
    };
    for (const Case& c : cases) {
        const MenuKeyResult result = menu_key_pressed(c.before, c.key, c.repeat, c.rows);
        // Compares the whole state, so a key that should do nothing is also caught if it moves the
        // focus or arms the dialog.
        EXPECT_EQ(result.state, c.after) << c.name;
        EXPECT_EQ(result.accepted, c.accepted) << c.name;
        EXPECT_EQ(result.effect, c.effect) << c.name;
        // Stays -1 unless an entry was chosen, so Cancel must not report the focused row.
        EXPECT_EQ(result.row, c.row) << c.name;
    }
}

// Checks that a release arms whatever key it belongs to, and that it neither chooses nor moves the
// focus.
TEST(TitleMenuKeys, ReleasesArmAndRemoteReleasesPassOn) {
    // Unarmed with a press pending, the state left behind by the key press that opened the menu.
    // Row 2 is focused so that a reset to 0 would show.
    const MenuDialogState fresh{2, false, true};
    for (const MenuKey key : {MenuKey::Activate, MenuKey::Up, MenuKey::Cancel, MenuKey::Other, MenuKey::Remote}) {
        const MenuKeyResult result = menu_key_released(fresh, key);
        EXPECT_TRUE(result.state.armed);
        EXPECT_EQ(result.state.focused, 2);
        EXPECT_EQ(result.effect, Effect::None);
        // The window's own handler finishes a remote key's press on its release.
        EXPECT_EQ(result.accepted, key != MenuKey::Remote);
    }
}

// The key that opened the menu is still held: its repeats only delay arming; after the release a
// fresh press chooses.
TEST(TitleMenuKeys, HeldReturnFromTheOpeningPressNeverChooses) {
    // Starts as a new dialog does: row 0 focused, unarmed, nothing pending.
    MenuDialogState state;
    // The first pass is a plain press and the other five are auto-repeats; both must be held back
    // while the dialog is unarmed.
    for (int repeat = 0; repeat < 6; ++repeat) {
        // Repeats arrive between the ticks of a held key (about every 30 ms).
        const MenuKeyResult pressed = menu_key_pressed(state, MenuKey::Activate, repeat > 0, 3);
        EXPECT_EQ(pressed.effect, Effect::None) << repeat;
        // Each call returns a new state, so it has to be carried over or the next press would
        // start from the old one.
        state = pressed.state;
        // Ticks after passes 1, 3 and 5. Each finds `pending` set by the press just before it,
        // clears it and leaves the dialog unarmed.
        if (repeat % 2 == 1) state = menu_arming_tick(state);
        EXPECT_FALSE(state.armed) << repeat;
    }
    // The release arms at once, without waiting for another tick.
    state = menu_key_released(state, MenuKey::Activate).state;
    // Not a repeat, and armed by now, so it chooses the focused row 0.
    const MenuKeyResult fresh = menu_key_pressed(state, MenuKey::Activate, false, 3);
    EXPECT_EQ(fresh.effect, Effect::Choose);
    EXPECT_EQ(fresh.row, 0);
}

TEST(TitleMenuKeys, ArmingTicks) {
    // A press inside the first interval costs one more tick.
    MenuDialogState state = menu_key_pressed({}, MenuKey::Activate, false, 2).state;
    // This tick finds the pending press and just clears it.
    state = menu_arming_tick(state);
    EXPECT_EQ(state, (MenuDialogState{0, false, false}));
    // With nothing pending any more, the second tick arms. Without the early press the first one
    // would have done so.
    state = menu_arming_tick(state);
    EXPECT_EQ(state, (MenuDialogState{0, true, false}));
    // Armed stays armed.
    EXPECT_EQ(menu_arming_tick(state), state);
}

// Uses an unarmed dialog throughout, to show that the arming guard applies to keys and not to the
// pointer.
TEST(TitleMenuKeys, ClicksActAtOnce) {
    const MenuDialogState fresh;
    // With 3 entries, row 2 is the last that chooses. Row 3 is "Cancel", and -1 covers the lower
    // bound; both must leave the chosen row at -1.
    const struct {
        int row;
        Effect effect;
        int chosen;
    } cases[] = {{0, Effect::Choose, 0}, {2, Effect::Choose, 2}, {3, Effect::Cancel, -1}, {-1, Effect::Cancel, -1}};
    for (const auto& c : cases) {
        const MenuKeyResult result = menu_row_clicked(fresh, c.row, 3);
        EXPECT_EQ(result.effect, c.effect) << c.row;
        EXPECT_EQ(result.row, c.chosen) << c.row;
    }
}

} // namespace nortavine::desktop::title_menu_test
