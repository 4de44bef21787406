// The catalogs module's pure rules: catalogue keys, turning add-on items and details into
// the shared records, merging search answers, and which add-ons count as catalogue add-ons.
#include "application/catalog_addons.hpp"
#include "application/merged_catalog.hpp"
#include "application/search_meta.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace nortavine;
using namespace nortavine::catalogs;

namespace {

// Nothing is checked here, so a test can build an id as short as "tt1" and use it on the expected
// side of a comparison.
MediaId imdb(std::string value) { return MediaId{MediaIdKind::Imdb, std::move(value)}; }

// Poster, release info and year stay unset, so a test that cares about one of them sets it on the
// returned copy.
MetaPreview preview(std::string id, std::string type = "movie") {
    MetaPreview p;
    p.id = std::move(id);
    p.type = std::move(type);
    p.name = "Name";
    return p;
}

// Title, year and poster are left blank, so two refs are equal exactly when their ids are. The
// merge test relies on this to compare whole lists by id.
MediaRef ref(std::string id) { return MediaRef{imdb(std::move(id)), "", {}, {}, MediaKind::Movie}; }

// The genres can come in two ways: as the options of a "genre" extra, or as the separate list in
// the last argument. The listing test sets both to show which one wins.
ManifestCatalog catalog(std::string type, std::string id, std::optional<std::string> name,
                        std::vector<CatalogExtra> extra = {}, std::vector<std::string> genres = {}) {
    return ManifestCatalog{std::move(type), std::move(id), std::move(name), std::move(extra), std::move(genres)};
}

// Mind the argument order: season, then episode, then number. The last is the fallback for a
// missing episode, so video(1, nullopt, 5) means season 1, episode 5.
Video video(std::optional<std::uint32_t> season, std::optional<std::uint32_t> episode,
            std::optional<std::uint32_t> number = std::nullopt) {
    Video v;
    v.id = "x";
    v.season = season;
    v.episode = episode;
    v.number = number;
    return v;
}

} // namespace

TEST(CatalogKeys, ProviderAndAddonKeysUseTheUnitSeparator) {
    // The provider's own key may hold the separator too and is appended unchanged, so this key has
    // four parts, not three. The expected literal is cut in two because a hex escape takes every
    // hex digit that follows: "\x1fC" would be read as one escape that swallows the C.
    EXPECT_EQ(provider_catalog_key(CapabilityKey{"CatalogSourceTmdb", 1}, "tv\x1fpopular"),
              "src\x1f" "CatalogSourceTmdb@1\x1ftv\x1fpopular");
    EXPECT_EQ(addon_catalog_key("https://a.example/manifest.json", "movie", "top"),
              "https://a.example/manifest.json\x1fmovie\x1ftop");
}

TEST(CatalogKeys, SplitTakesTheFirstThreeFields) {
    EXPECT_EQ(split_catalog_key("u\x1fmovie\x1ftop"), (AddonCatalogKey{"u", "movie", "top"}));
    // A fourth field is dropped, not joined to the catalogue id and not an error.
    EXPECT_EQ(split_catalog_key("u\x1fmovie\x1ftop\x1fmore"), (AddonCatalogKey{"u", "movie", "top"}));
    // An empty third field still counts, because its separator is there. Without that separator,
    // as in the next check, there is no key at all.
    EXPECT_EQ(split_catalog_key("u\x1fmovie\x1f"), (AddonCatalogKey{"u", "movie", ""}));
    EXPECT_FALSE(split_catalog_key("u\x1fmovie"));
    EXPECT_FALSE(split_catalog_key("plain"));
}

TEST(AddonItems, IdsAreMediaIdFormsOrBareImdbIds) {
    struct Case {
        std::string_view id;
        std::optional<MediaId> expected;
    };
    // The bare and the prefixed IMDb forms must give the same id, or one title would appear as
    // two. A prefix with no digits after it ("tt") is no id, and neither is a scheme that MediaId
    // does not know, such as kitsu.
    const Case cases[] = {
        {"tmdb:movie:603", MediaId{MediaIdKind::TmdbMovie, "603"}},
        {"tt0133093", imdb("tt0133093")},
        {"imdb:tt0133093", imdb("tt0133093")},
        {"kitsu:1", std::nullopt},
        {"tt", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(media_id_from_addon_id(c.id), c.expected) << c.id;
}

TEST(AddonItems, PreviewBecomesMediaRef) {
    auto p = preview("tt1", "series");
    p.poster = "https://img.example/p.jpg";
    p.release_info = "2001-2003";
    // The item's own type, "series", beats the default kind passed in, which is deliberately the
    // other one.
    EXPECT_EQ(preview_to_media_ref(p, MediaKind::Movie),
              (MediaRef{imdb("tt1"), "Name", "2001-2003", "https://img.example/p.jpg", MediaKind::Series}));

    // An unknown type takes the default kind; an empty poster is no poster.
    auto other = preview("tt2", "channel");
    other.poster = "";
    auto converted = preview_to_media_ref(other, MediaKind::Series);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->kind, MediaKind::Series);
    EXPECT_FALSE(converted->poster);

    // An id that cannot be turned into a MediaId drops the whole item, however complete its other
    // fields are.
    EXPECT_FALSE(preview_to_media_ref(preview("kitsu:1"), MediaKind::Movie));
}

TEST(AddonItems, YearTextComesFromReleaseInfoThenYear) {
    struct Case {
        std::optional<std::string> release_info;
        std::optional<JsonRawValue> year;
        std::optional<std::string> expected;
    };
    // Non-empty release info wins, and an empty one counts as missing and gives way to the year.
    // The year is raw JSON text: a number is used as written, a string loses its quotes, and other
    // kinds give nothing. An empty JSON string is still a value, so that row expects "" and not
    // nullopt.
    const Case cases[] = {
        {"1999", JsonRawValue{JsonKind::Number, "2000"}, "1999"},
        {"", JsonRawValue{JsonKind::Number, "1999"}, "1999"},
        {std::nullopt, JsonRawValue{JsonKind::String, "\"1999-2001\""}, "1999-2001"},
        {std::nullopt, JsonRawValue{JsonKind::String, "\"\""}, ""},
        {std::nullopt, JsonRawValue{JsonKind::Boolean, "true"}, std::nullopt},
        {std::nullopt, JsonRawValue{JsonKind::Array, "[1999]"}, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto p = preview("tt1");
        p.release_info = c.release_info;
        p.year = c.year;
        EXPECT_EQ(preview_year_text(p), c.expected) << (c.year ? c.year->text : "no year");
    }
}

TEST(AddonItems, PageHasMoreWhenTheReplyWasFullBeforeDropping) {
    std::vector<MetaPreview> nineteen;
    for (int i = 0; i < 19; ++i) nineteen.push_back(preview("tt" + std::to_string(i + 1)));
    // Nineteen items, one short of a full reply, is the highest count that must still mean the
    // last page.
    auto page = previews_to_page(nineteen, MediaKind::Movie);
    EXPECT_EQ(page.items.size(), 19u);
    EXPECT_FALSE(page.has_more);

    auto twenty = nineteen;
    twenty.push_back(preview("tt100"));
    // Three of the twenty ids become unusable, so 17 items remain. Were has_more taken from the
    // items kept, paging would stop here although the add-on had sent a full page and may hold
    // more.
    for (int i = 0; i < 3; ++i) twenty[static_cast<std::size_t>(i)].id = "kitsu:" + std::to_string(i);
    page = previews_to_page(twenty, MediaKind::Movie);
    EXPECT_EQ(page.items.size(), 17u);
    EXPECT_TRUE(page.has_more);
}

TEST(AddonCatalogs, OnlyBrowsableMovieAndSeriesCatalogsAreListed) {
    Manifest manifest;
    // The first entry has genres in both places, and the "genre" extra's options must win over the
    // list. The third requires a search term, so it cannot be browsed, and the fourth has a type
    // that is neither movie nor series. That leaves three of five.
    manifest.catalogs = {
        catalog("movie", "top", "Popular", {CatalogExtra{"genre", {"Action", "Family"}, false}}, {"Ignored"}),
        catalog("series", "top", std::nullopt, {}, {"Drama"}),
        catalog("movie", "needs", "Needs", {CatalogExtra{"search", {}, true}}),
        catalog("channel", "tv", "TV"),
        catalog("series", "blank", ""),
    };
    auto infos = addon_catalog_infos({InstalledAddon{"U", manifest}});
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], (CatalogInfo{"U\x1fmovie\x1ftop", "Popular Movies", {"Action", "Family"}, MediaKind::Movie}));
    // With no name the catalogue id stands in, so "top" becomes "top Series". With no genre extra,
    // the manifest's own genre list is used.
    EXPECT_EQ(infos[1], (CatalogInfo{"U\x1fseries\x1ftop", "top Series", {"Drama"}, MediaKind::Series}));
    EXPECT_EQ(infos[2].name, " Series"); // a present empty name is kept
}

TEST(AddonCatalogs, KidsKeepOnlyChildrensCatalogsAndGenres) {
    std::vector<CatalogInfo> catalogs{
        {"a", "A", {"Horror", "Animation", "family"}, MediaKind::Movie},
        {"b", "B", {"Horror"}, MediaKind::Movie},
        {"c", "C", {}, MediaKind::Series},
    };
    // The list is filtered in place, at both levels. "A" loses Horror and keeps two genres in
    // their order, "B" has no children's genre left and goes, and "C" goes because a catalogue
    // without genres cannot be shown to suit children. The lower-case "family" must match as well.
    keep_kids_catalogs(catalogs);
    ASSERT_EQ(catalogs.size(), 1u);
    EXPECT_EQ(catalogs[0].genres, (std::vector<std::string>{"Animation", "family"}));
}

TEST(AddonAcceptance, CatalogOrTitleMetaMakesACatalogAddon) {
    // Its one catalogue is of type "channel", which is not listed, so the acceptance has to come
    // from the meta resource: movies, with ids that start with "tt".
    Manifest channel_with_meta;
    channel_with_meta.catalogs = {catalog("channel", "tv", "TV")};
    channel_with_meta.resources = {ResourceEntry{std::string("catalog")},
                                   ResourceEntry{ResourceEntry::Detailed{"meta", std::vector<std::string>{"movie"},
                                                                         std::vector<std::string>{"tt"}}}};
    EXPECT_TRUE(serves_catalogs(channel_with_meta));

    // A catalogue that needs a search term is left out of the browse list, yet it makes the add-on
    // count, since search can still use it.
    Manifest required_only;
    required_only.catalogs = {catalog("movie", "needs", "Needs", {CatalogExtra{"search", {}, true}})};
    EXPECT_TRUE(serves_catalogs(required_only));

    // Movie and series types alone are not enough: the add-on offers neither a catalogue nor meta.
    Manifest streams_only;
    streams_only.resources = {ResourceEntry{std::string("stream")}};
    streams_only.types = {"movie", "series"};
    EXPECT_FALSE(serves_catalogs(streams_only));

    // The type would fit, but the declared prefix covers kitsu ids, which have no MediaId form, so
    // this meta could never be asked for.
    Manifest kitsu_meta;
    kitsu_meta.resources = {ResourceEntry{std::string("meta")}};
    kitsu_meta.types = {"series"};
    kitsu_meta.id_prefixes = std::vector<std::string>{"kitsu:"};
    EXPECT_FALSE(serves_catalogs(kitsu_meta));
}

TEST(Search, RoundRobinMergeKeepsTheFirstOccurrence) {
    // Round one takes tt1 and tt4. Round two takes tt2 from the first list and skips the second
    // list's tt2 as a repeat. Round three takes tt3, as the shorter list has run out.
    EXPECT_EQ(merge_round_robin({{ref("tt1"), ref("tt2"), ref("tt3")}, {ref("tt4"), ref("tt2")}}),
              (std::vector<MediaRef>{ref("tt1"), ref("tt4"), ref("tt2"), ref("tt3")}));
    // The same title under another id form is another item.
    MediaRef tmdb{MediaId{MediaIdKind::TmdbMovie, "603"}, "", {}, {}, MediaKind::Movie};
    // An empty list in the middle is passed over and does not end the round.
    EXPECT_EQ(merge_round_robin({{ref("tt1")}, {}, {tmdb}}).size(), 2u);
    EXPECT_TRUE(merge_round_robin({}).empty());
}

TEST(Episodes, VideosBecomeEpisodesWithFallbacks) {
    const MediaId title = imdb("tt9");
    // A season has no fallback, so a video without one is dropped. An episode falls back on the
    // number, and the video is dropped when both are missing.
    EXPECT_FALSE(video_to_episode(video(std::nullopt, 1), title));
    EXPECT_FALSE(video_to_episode(video(1, std::nullopt), title));

    auto numbered = video_to_episode(video(1, std::nullopt, 5), title);
    ASSERT_TRUE(numbered);
    EXPECT_EQ(*numbered, (EpisodeInfo{title, 1, 5, "Episode 5", {}, {}, {}}));

    // Episode 3 must win over number 9. The title is present but empty, and still beats the name,
    // so the episode ends up with an empty name and not "Episode 3".
    auto full = video(2, 3, 9);
    full.title = "";
    full.name = "Ignored";
    full.released = "2019-05-19T00:00:00.000Z";
    full.thumbnail = "https://img.example/t.jpg";
    full.description = "Synopsis";
    EXPECT_EQ(video_to_episode(full, title),
              (EpisodeInfo{title, 2, 3, "", "2019-05-19", "https://img.example/t.jpg", "Synopsis"}));

    // With no title set the name is used, and the overview goes before the description. A release
    // text shorter than ten characters is kept whole.
    auto named = video(1, 1);
    named.name = "Pilot";
    named.overview = "First";
    named.description = "Second";
    named.released = "2019";
    auto episode = video_to_episode(named, title);
    EXPECT_EQ(episode->name, "Pilot");
    EXPECT_EQ(episode->overview, "First");
    EXPECT_EQ(episode->released, "2019");

    // Ten characters, not ten bytes.
    auto unicode = video(1, 1);
    // Each of these letters takes two bytes in UTF-8, so a cut at ten bytes would leave five of
    // them, and a cut at an odd byte would split one.
    unicode.released = "ééééééééééé";
    EXPECT_EQ(video_to_episode(unicode, title)->released, "éééééééééé");
}

TEST(Episodes, SpecialsGoLastAndTiesKeepTheirOrder) {
    MetaDetail detail;
    detail.id = "tt9";
    detail.name = "Show";
    detail.type = "movie"; // not used: the kind asked for wins
    detail.release_info = "";
    // Listed out of order on purpose, with the special first, so that the expected order can come
    // only from sorting.
    const std::pair<std::uint32_t, std::uint32_t> numbers[] = {{0, 1}, {1, 2}, {1, 1}, {2, 1}};
    for (auto [season, number] : numbers) {
        auto v = video(season, number);
        v.title = std::to_string(season) + "x" + std::to_string(number);
        detail.videos.push_back(v);
    }
    // The twin has the same season and episode as "1x1" and was added later, so it must come right
    // after it. An unstable sort could swap the two.
    auto twin = video(1, 1);
    twin.title = "twin";
    detail.videos.push_back(twin);
    detail.videos.push_back(video(std::nullopt, 4)); // left out

    auto title = detail_to_title(detail, MediaKind::Series);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->kind, MediaKind::Series);
    // The empty release info set above becomes no release at all, not an empty text.
    EXPECT_FALSE(title->release);
    std::vector<std::string> order;
    for (const auto& e : title->episodes) order.push_back(e.name);
    EXPECT_EQ(order, (std::vector<std::string>{"1x1", "twin", "1x2", "2x1", "0x1"}));

    // The title's own id has to be convertible, just as a preview's has; otherwise no title comes
    // back, even with good episodes.
    detail.id = "kitsu:1";
    EXPECT_FALSE(detail_to_title(detail, MediaKind::Series));
}

// A hostile add-on's series as long as a reply may keep it: the details keep the seasons the page
// can show chips for, and of each season the episodes it can show; a long real series stays whole.
TEST(Episodes, HostileSeriesKeepTheSeasonsAndEpisodesThePageShows) {
    struct Case {
        const char* what;
        std::size_t seasons;   // numbered 1.., each with `episodes` (listed last first)
        std::size_t episodes;
        bool specials;         // one special (season 0) listed first
        std::size_t kept_seasons;
        std::size_t kept_per_season;
    };
    // The first row's special is counted in its total: kMetaMaxVideos - 1 seasons of one episode,
    // plus one. The last row has 70 * 200 + 1 = 14001 videos, and all of them must survive.
    const Case cases[] = {
        {"every episode in a season of its own", kMetaMaxVideos - 1, 1, true, kTitleMaxSeasons, 1},
        {"every episode in one season", 1, kMetaMaxVideos, false, 1, kSeasonMaxEpisodes},
        {"a long real series: 70 seasons of 200 and its specials", 70, 200, true, 71, 200},
    };
    for (const Case& c : cases) {
        MetaDetail detail;
        detail.id = "tt9";
        if (c.specials) detail.videos.push_back(video(0, 1));
        // Counting down makes the order of sorting and cutting visible: a cut made before the sort
        // would keep the highest episode numbers. The unsigned counter stops at 0, so it does not
        // wrap.
        for (std::size_t s = 1; s <= c.seasons; ++s)
            for (std::size_t e = c.episodes; e >= 1; --e)
                detail.videos.push_back(video(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e)));
        const auto title = detail_to_title(detail, MediaKind::Series);
        ASSERT_TRUE(title) << c.what;
        std::vector<std::uint32_t> seasons;
        std::size_t most_in_season = 0;
        std::size_t in_season = 0;
        for (const EpisodeInfo& episode : title->episodes) {
            // A new entry is made whenever the season changes, so a season split into two runs
            // would be counted twice and fail the size check below.
            if (seasons.empty() || seasons.back() != episode.season) {
                seasons.push_back(episode.season);
                in_season = 0;
            }
            // A season keeps its first episodes, in order.
            if (episode.episode != ++in_season) {
                // One report per case is enough: after the first gap the numbers that follow would
                // mostly be wrong too.
                ADD_FAILURE() << c.what << ": " << episode.season << "x" << episode.episode;
                break;
            }
            most_in_season = std::max(most_in_season, in_season);
        }
        EXPECT_EQ(seasons.size(), c.kept_seasons) << c.what;
        EXPECT_EQ(most_in_season, c.kept_per_season) << c.what;
        // The extra 1 is the special, which has a season of its own. For the last row this is
        // min(71, 70) * 200 + 1 = 14001; for the other two rows nothing is added.
        EXPECT_EQ(title->episodes.size(), std::min(c.kept_seasons, c.seasons) * c.kept_per_season +
                                              (c.kept_seasons > c.seasons ? 1 : 0))
            << c.what;
        EXPECT_EQ(seasons.front(), 1u) << c.what;
        // Specials come last, so it is they that a title of too many seasons loses.
        EXPECT_EQ(seasons.back(), c.kept_seasons > c.seasons ? 0u : static_cast<std::uint32_t>(c.kept_seasons))
            << c.what;
    }
}
