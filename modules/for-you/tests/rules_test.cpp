// The home page's small rules: preference lists, row ids, subtitle lines and row arrangement.
#include "application/home.hpp"

#include <gtest/gtest.h>

namespace nortavine::for_you {
namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

TEST(HomeRules, PreferenceListsSplitAtCommasWithoutTrimming) {
    // Empty parts are dropped, while spaces and repeats are kept. "continue, library" therefore
    // yields " library" with its leading space, which is not the id of the library row.
    const std::pair<std::string, Ids> cases[] = {
        {"", {}},
        {",,,", {}},
        {"continue", {"continue"}},
        {",,library,,", {"library"}},
        {"continue, library", {"continue", " library"}},
        {"a,b,a", {"a", "b", "a"}},
    };
    for (const auto& [text, ids] : cases) EXPECT_EQ(split_preference_list(text), ids) << text;
    EXPECT_EQ(join_preference_list({"library", "continue"}), "library,continue");
}

TEST(HomeRules, RowIdsAreTheFirstTwelveDigitsOfFnv1a) {
    // Fixed values matter here: saved row preferences hold these ids, so a change in the hash
    // would leave them naming rows that no longer exist.
    EXPECT_EQ(home_row_id("abc"), "e71fa2190541");
    EXPECT_EQ(home_row_id(""), "cbf29ce48422");
    EXPECT_EQ(home_row_id("abc"), home_row_id(std::string("abc")));
    EXPECT_NE(home_row_id("movie/top"), home_row_id("series/top"));
}

TEST(HomeRules, ContinueSubtitlesSayWhatIsLeft) {
    const MediaId show{MediaIdKind::Imdb, "tt1"};
    struct Case {
        std::optional<EpisodeRef> episode;
        std::optional<std::chrono::nanoseconds> duration;
        std::chrono::nanoseconds position;
        std::string subtitle;
    };
    // The time left is cut to whole minutes: at 98:59 of 100 minutes, 61 seconds remain and read
    // "1 min left"; a millisecond past 99 minutes it is "Almost done". A position beyond the end
    // falls back to "Continue", but a zero duration at position zero counts as nothing left. An
    // episode label stands alone when the duration is unknown.
    const Case cases[] = {
        {std::nullopt, 100min, 12min, "88 min left"},
        {std::nullopt, 100min, 99min + 30s, "Almost done"},
        {std::nullopt, 100min, 99min + 1ms, "Almost done"},
        {std::nullopt, 100min, 99min, "1 min left"},
        {std::nullopt, 100min, 98min + 59s, "1 min left"},
        {std::nullopt, 100min, 101min, "Continue"},
        {std::nullopt, std::nullopt, 5min, "Continue"},
        {std::nullopt, 0ns, 0ns, "Almost done"},
        {EpisodeRef{show, 2, 7}, std::nullopt, 5min, "S2 \u00b7 E7"},
        {EpisodeRef{show, 2, 7}, 45min, 5min, "S2 \u00b7 E7 \u00b7 40 min left"},
    };
    for (const auto& c : cases) {
        // Every entry is of kind Series, including those without an episode: the season and
        // episode label comes from the entry's episode, not from the title's kind.
        ProgressEntry entry{MediaRef{show, "T", {}, {}, MediaKind::Series}, c.episode, c.position, c.duration, 0, false};
        EXPECT_EQ(continue_item_subtitle(entry), c.subtitle) << c.subtitle;
    }
}

TEST(HomeRules, ContinueItemsCarryTheirMenuAndProgress) {
    // This formatted id contains a colon of its own, tmdb:movie:603, so in an action id the verb
    // ends at the first colon and the rest belongs to the title.
    const MediaRef film{MediaId{MediaIdKind::TmdbMovie, "603"}, "Film", {}, {}, MediaKind::Movie};
    auto item = continue_item(ProgressEntry{film, std::nullopt, 10min, 100min, 5, false});
    EXPECT_EQ(item.title, film);
    EXPECT_EQ(item.actions, (std::vector<ItemAction>{{"watched:tmdb:movie:603", "Mark as watched"},
                                                     {"dismiss:tmdb:movie:603", "Remove from Continue watching"}}));
    EXPECT_EQ(item.subtitle, "90 min left");
    ASSERT_TRUE(item.progress);
    // 10 of 100 minutes is 0.1, compared with a float tolerance because it is the result of a
    // division.
    EXPECT_FLOAT_EQ(*item.progress, 0.1f);
    EXPECT_FALSE(item.wide_image);
    // The same film with an episode attached: only the entry's episode changes the menu label, and
    // the missing duration removes the progress.
    auto episode = continue_item(ProgressEntry{film, EpisodeRef{film.id, 1, 1}, 10min, std::nullopt, 5, false});
    EXPECT_EQ(episode.actions[0].label, "Mark episode as watched");
    EXPECT_FALSE(episode.progress);
}

TEST(HomeRules, TitleSubtitleLines) {
    const MediaRef film{MediaId{MediaIdKind::Imdb, "tt1"}, "F", "1994", {}, MediaKind::Movie};
    // Three genres go in and only the first two are shown.
    EXPECT_EQ(title_card_subtitle(film, {"Drama", "Crime", "War"}, std::nullopt),
              "Movie \u00b7 1994 \u00b7 Drama \u00b7 Crime");
    EXPECT_EQ(title_card_subtitle(film, {}, "7.8"), "Movie \u00b7 1994 \u00b7 \u2605 7.8");
    // A channel's line is "Live TV" even though its kind is Other.
    const MediaRef channel{MediaId{MediaIdKind::Channel, "c"}, "C", {}, {}, MediaKind::Other};
    EXPECT_EQ(title_card_subtitle(channel, {}, std::nullopt), "Live TV");
    // With no year the part is left out together with its separator, so no empty gap appears
    // between kind and genre.
    const MediaRef show{MediaId{MediaIdKind::Imdb, "tt2"}, "S", {}, {}, MediaKind::Series};
    EXPECT_EQ(title_card_subtitle(show, {"Drama"}, std::nullopt), "Series \u00b7 Drama");
}

TEST(HomeRules, RowsAreHiddenThenOrderedStably) {
    // Each row uses its id as its title too, since arranging looks only at ids.
    auto rows = [](Ids ids) {
        std::vector<HomeRow> built;
        for (auto& id : ids) built.push_back(HomeRow{id, PageRegion(RowRegion{id, {}, id, false})});
        return built;
    };
    auto ids = [](const std::vector<HomeRow>& arranged) {
        Ids out;
        for (const auto& row : arranged) out.push_back(row.id);
        return out;
    };
    const Ids built{"continue", "library", "a", "b", "c"};
    struct Case {
        RowLayout layout;
        Ids shown;
    };
    // Hidden rows are removed first, then the named ones move to the front and the others keep
    // their built order. In the last case a is hidden, the unknown zzz is skipped and c counts
    // once despite being named twice, giving c, continue, library, b.
    const Case cases[] = {
        {{{}, {}}, built},
        {{{}, {"library", "continue"}}, {"library", "continue", "a", "b", "c"}},
        {{{}, {"b", "library"}}, {"b", "library", "continue", "a", "c"}},
        {{{"continue", " library"}, {}}, {"library", "a", "b", "c"}},
        {{{"a", "a"}, {"zzz", "c", "c"}}, {"c", "continue", "library", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(arrange_rows(rows(built), c.layout)), c.shown);
}

} // namespace
} // namespace nortavine::for_you
