// What the details page plays and says: the episode after another, the next unwatched episode,
// the play label naming what Play plays, the season that opens, an episode's resume position and
// the episode ratings of several providers.
#include "screens/details/core/details_play.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace nortavine::desktop::details_play_tests {
namespace {

using namespace std::chrono_literals;

const MediaId kSeries{MediaIdKind::Imdb, "tt9"};
// A second title, used to show that episodes and progress are matched by their series and not by
// the numbers alone.
const MediaId kOther{MediaIdKind::Imdb, "tt8"};

// A season and episode pair that keeps the tables short. Season 0 stands for the specials.
struct Ep {
    std::uint32_t season, episode;
    friend bool operator==(const Ep&, const Ep&) = default;
    // Lets a failed comparison print S1E3 instead of raw bytes. As a friend it is found through
    // the argument's type, also from inside GoogleTest.
    friend std::ostream& operator<<(std::ostream& out, const Ep& e) { return out << "S" << e.season << "E" << e.episode; }
};

// Keeps the order of the list, since the functions under test return an index into it and several
// cases depend on an unsorted list.
std::vector<EpisodeInfo> episodes_of(const std::vector<Ep>& list, const MediaId& series = kSeries) {
    std::vector<EpisodeInfo> episodes;
    for (const Ep& e : list) {
        EpisodeInfo info;
        info.title = series;
        info.season = e.season;
        info.episode = e.episode;
        info.name = "Episode " + std::to_string(e.episode);
        episodes.push_back(std::move(info));
    }
    return episodes;
}

// One progress row of an hour-long episode. Finished is set by the caller and not worked out from
// the position, so a row may be finished at 50 minutes or unfinished at 6 seconds.
ProgressEntry row(Ep e, bool finished, std::chrono::nanoseconds position = 0s, const MediaId& series = kSeries) {
    ProgressEntry entry;
    entry.title.id = series;
    entry.title.kind = MediaKind::Series;
    // The series stands both in the title and in the episode reference; both take the same id, so
    // a row for another title differs in both places.
    entry.episode = EpisodeRef{series, e.season, e.episode};
    entry.position = position;
    entry.duration = 60min;
    entry.finished = finished;
    return entry;
}

// Turns an index back into its episode, so that expectations name episodes and not places in a
// list. The index has to come from the same list; no index stays no episode.
std::optional<Ep> picked(const std::vector<EpisodeInfo>& episodes, std::optional<std::size_t> index) {
    if (!index) return std::nullopt;
    return Ep{episodes[*index].season, episodes[*index].episode};
}

// Specials and regular seasons are two separate sequences. After S1E10 the choice is S1E11 and not
// S0E3; after S0E3 it is S0E4, although S1E1 stands earlier in the list.
TEST(NextEpisodeAfter, TheSmallestLaterEpisodeOfTheSameKindOfSeason) {
    struct Case {
        const char* what;
        Ep current;
        std::vector<Ep> list;
        std::optional<Ep> next;
    };
    const Case cases[] = {
        {"within the season", {1, 10}, {{1, 11}, {2, 1}, {0, 3}}, Ep{1, 11}},
        {"the next season after the last", {1, 12}, {{0, 3}, {2, 1}, {1, 3}}, Ep{2, 1}},
        {"specials follow specials", {0, 3}, {{1, 1}, {0, 4}}, Ep{0, 4}},
        {"smallest, not first in the list", {1, 1}, {{1, 5}, {1, 2}, {1, 3}}, Ep{1, 2}},
        {"nothing follows the last", {2, 9}, {{1, 1}, {2, 9}, {0, 1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto episodes = episodes_of(c.list);
        const EpisodeRef current{kSeries, c.current.season, c.current.episode};
        EXPECT_EQ(picked(episodes, next_episode_after(episodes, kSeries, current)), c.next) << c.what;
    }
    // Another title's episodes in the same list are never chosen.
    auto mixed = episodes_of({{1, 2}}, kOther);
    auto own = episodes_of({{1, 3}});
    mixed.insert(mixed.end(), own.begin(), own.end());
    // S1E2 at index 0 would be the nearer successor of S1E1, but it belongs to the other title.
    // The expected answer is index 1, the series' own S1E3, and it counts places in the whole
    // mixed list.
    EXPECT_EQ(next_episode_after(mixed, kSeries, EpisodeRef{kSeries, 1, 1}), std::optional<std::size_t>(1));
}

// A candidate is a regular episode after the threshold without a finished row of its own title,
// and the smallest one wins. With the threshold S2E5, both S2E4 and S2E5 drop out and S2E6 is
// chosen.
TEST(NextUnwatchedEpisode, SkipsSpecialsFinishedEpisodesAndWhatIsNotAfterTheThreshold) {
    struct Case {
        const char* what;
        std::vector<Ep> list;
        // Left empty, it excludes nothing, and the search covers every regular episode.
        std::optional<Ep> threshold;
        std::vector<ProgressEntry> progress;
        std::optional<Ep> next;
    };
    const Case cases[] = {
        {"two finished", {{1, 1}, {1, 2}, {1, 3}}, {}, {row({1, 1}, true), row({1, 2}, true)}, Ep{1, 3}},
        {"every regular one finished", {{0, 1}, {1, 1}}, {}, {row({1, 1}, true)}, std::nullopt},
        {"never a special", {{0, 1}, {1, 1}}, {}, {}, Ep{1, 1}},
        {"threshold excludes itself and before", {{2, 4}, {2, 5}, {2, 6}, {3, 1}}, Ep{2, 5}, {}, Ep{2, 6}},
        {"an unfinished row stays a candidate", {{1, 1}, {1, 2}}, {}, {row({1, 1}, false, 10min)}, Ep{1, 1}},
        {"another title's finished row counts for nothing", {{1, 1}, {1, 2}}, {}, {row({1, 1}, true, 0s, kOther)},
         Ep{1, 1}},
        {"the smallest, not the first listed", {{2, 1}, {1, 4}, {1, 3}}, {}, {}, Ep{1, 3}},
    };
    for (const Case& c : cases) {
        const auto episodes = episodes_of(c.list);
        std::optional<EpisodeRef> threshold;
        if (c.threshold) threshold = EpisodeRef{kSeries, c.threshold->season, c.threshold->episode};
        EXPECT_EQ(picked(episodes, next_unwatched_episode(episodes, threshold, c.progress)), c.next) << c.what;
    }
}

// The resume entry is passed apart from the progress rows and is not derived from them. A case
// that resumes therefore gives the same row twice, and a case can hold an unfinished row without
// being resumable.
DetailsPageContent series_with(const std::vector<Ep>& list, std::vector<ProgressEntry> progress = {},
                               std::optional<ProgressEntry> resume = std::nullopt) {
    DetailsPageContent details;
    details.meta.id = kSeries;
    details.meta.title = "Dark";
    details.meta.kind = MediaKind::Series;
    details.meta.episodes = episodes_of(list);
    details.episode_progress = std::move(progress);
    details.resume_progress = std::move(resume);
    return details;
}

// The label names what Play plays; both come from one choice.
TEST(SeriesPlay, TheLabelNamesTheEpisodePlayPlays) {
    struct Case {
        const char* what;
        DetailsPageContent details;
        std::string label;
        std::optional<Ep> plays;
        // Empty means that the request names no start position; it is not the same as a start of
        // zero.
        std::optional<std::chrono::milliseconds> start;
    };
    // The finished row that counts as the last one stands first in its list. With S1E3 and S1E1
    // finished, Play goes on to S1E4 and leaves the gap at S1E2 alone. Six seconds of S1E5 without
    // a resume entry change nothing: S1E2 is still the last finished, so S1E3 follows. A resume
    // entry without an episode keeps the word "Continue", while the episode comes from the next
    // unwatched one.
    const Case cases[] = {
        {"nothing watched: the first regular episode", series_with({{0, 1}, {1, 1}, {1, 2}}), "Play S1 E1", Ep{1, 1}, {}},
        {"the smallest regular episode, not the first listed", series_with({{2, 4}, {1, 1}}), "Play S1 E1", Ep{1, 1}, {}},
        {"after the episode finished last",
         series_with({{1, 1}, {1, 2}, {1, 3}, {1, 4}}, {row({1, 3}, true), row({1, 1}, true)}), "Play S1 E4", Ep{1, 4}, {}},
        {"continues after the newest, not at an older gap",
         series_with({{1, 1}, {1, 2}, {1, 3}}, {row({1, 2}, true)}), "Play S1 E3", Ep{1, 3}, {}},
        {"every later episode watched: from the first again",
         series_with({{1, 1}, {1, 2}}, {row({1, 2}, true), row({1, 1}, true)}), "Play S1 E1", Ep{1, 1}, {}},
        {"a resume entry continues its episode",
         series_with({{1, 1}, {1, 3}}, {row({1, 3}, false, 20min)}, row({1, 3}, false, 20min)), "Continue S1 E3",
         Ep{1, 3}, std::chrono::milliseconds(20min)},
        {"a resume entry without an episode plays the next unwatched one",
         series_with({{1, 1}, {1, 2}}, {row({1, 1}, true)}, ProgressEntry{}), "Continue", Ep{1, 2}, {}},
        {"only specials: nothing to play", series_with({{0, 1}, {0, 2}}), "", std::nullopt, {}},
        {"a few seconds of a later episode do not hide the one finished last",
         series_with({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, {row({1, 5}, false, 6s), row({1, 2}, true)}), "Play S1 E3",
         Ep{1, 3}, {}},
        {"a later episode played past the threshold is a place of its own",
         series_with({{1, 1}, {1, 2}, {1, 3}}, {row({1, 3}, false, 40s), row({1, 2}, true)}, row({1, 3}, false, 40s)),
         "Continue S1 E3", Ep{1, 3}, std::chrono::milliseconds(40s)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play_label(c.details), c.label) << c.what;
        const std::optional<PlaybackRequest> request = plan_play_item(c.details);
        ASSERT_EQ(request.has_value(), c.plays.has_value()) << c.what;
        // With only specials there is no request and the label is empty. The assertion above has
        // confirmed that this was expected, and reading the empty request below would be
        // undefined.
        if (!request) continue;
        ASSERT_TRUE(request->episode) << c.what;
        EXPECT_EQ((Ep{request->episode->season, request->episode->episode}), *c.plays) << c.what;
        EXPECT_EQ(request->episode->series, kSeries) << c.what;
        EXPECT_EQ(request->start, c.start) << c.what;
        EXPECT_EQ(request->title.title, "Dark");
        // Play itself does not mark a request as manual; plan_play_episode takes that mark from
        // its caller.
        EXPECT_FALSE(request->manual);
        EXPECT_TRUE(request->trailer.empty());
    }
}

// A film goes through the same two functions as a series, but its request has no episode, and its
// label names a time instead of an episode number.
TEST(MoviePlay, ResumesFromItsPositionOrStartsAtTheBeginning) {
    DetailsPageContent movie;
    movie.meta.id = MediaId{MediaIdKind::Imdb, "tt1"};
    movie.meta.title = "Dune";
    movie.meta.release = "2021";
    EXPECT_EQ(play_label(movie), "Play");
    std::optional<PlaybackRequest> request = plan_play_item(movie);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title.id, movie.meta.id);
    EXPECT_EQ(request->title.year, "2021");
    EXPECT_FALSE(request->episode);
    EXPECT_FALSE(request->start);

    ProgressEntry half;
    // The half second separates the label from the start: 307.5 seconds read as 5:07, as 5 x 60 +
    // 7 = 307, while the request keeps the full 307500 milliseconds.
    half.position = 307s + 500ms;
    movie.resume_progress = half;
    EXPECT_EQ(play_label(movie), "Resume from 5:07");
    request = plan_play_item(movie);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->start, std::chrono::milliseconds(307500));
}

TEST(InitialSeason, ResumeSeasonElseFirstRegularElseFirst) {
    struct Case {
        const char* what;
        std::vector<Ep> list;
        std::optional<Ep> resume;
        // A place in the sorted season list, not a season number: season 3 in {1, 2, 3, 0} is
        // index 2. A film also gives 0, although its list has no entry at that place.
        int index;
    };
    const Case cases[] = {
        {"the resume entry's season", {{1, 1}, {2, 1}, {3, 1}, {0, 1}}, Ep{3, 2}, 2},
        {"the lowest regular season", {{0, 1}, {2, 1}, {1, 1}}, {}, 0},
        {"only specials", {{0, 1}, {0, 2}}, {}, 0},
        {"a resume season not listed", {{1, 1}, {2, 1}}, Ep{5, 1}, 0},
        {"a film has no seasons", {}, {}, 0},
    };
    for (const Case& c : cases) {
        std::optional<ProgressEntry> resume;
        // Only the season of the resume entry matters. S3E2 is not among the listed episodes, yet
        // season 3 is, and so it opens.
        if (c.resume) resume = row(*c.resume, false, 5min);
        const DetailsPageContent details = series_with(c.list, {}, resume);
        const std::vector<std::uint32_t> seasons = [&] {
            std::vector<std::uint32_t> numbers;
            for (const EpisodeInfo& e : details.meta.episodes)
                if (std::find(numbers.begin(), numbers.end(), e.season) == numbers.end()) numbers.push_back(e.season);
            // Sorts the specials behind the regular seasons: {0, 2, 1} becomes {1, 2, 0}, so the
            // lowest regular season is at index 0. Two zeros compare as equal, which std::sort
            // needs for a valid order.
            std::sort(numbers.begin(), numbers.end(), [](auto a, auto b) { return a != 0 && (b == 0 || a < b); });
            return numbers;
        }();
        EXPECT_EQ(initial_season(details, seasons), c.index) << c.what;
    }
}

TEST(ClampIndex, NegativeCountsAsZeroAndPastTheEndAsTheLast) {
    // The index is signed and the count is not. Compared directly, -3 would turn into a huge
    // number and end up on the last item instead of the first. The last case has no items at all
    // and gives 0, not -1.
    const std::tuple<int, std::size_t, int> cases[] = {{-3, 4, 0}, {0, 4, 0}, {2, 4, 2}, {9, 4, 3}, {5, 0, 0}};
    for (const auto& [index, count, clamped] : cases) EXPECT_EQ(clamp_index(index, count), clamped) << index << " of " << count;
}

TEST(EpisodePlay, ThePositionWithinTheSeasonResumedFromItsOwnUnfinishedRow) {
    // S2E1 stands between the episodes of season 1, so position 1 has to skip it and reach S1E2.
    // The finished S1E3 keeps a position of 50 minutes to show that a finished row gives no start.
    const DetailsPageContent details = series_with({{1, 1}, {2, 1}, {1, 2}, {1, 3}},
                                                   {row({1, 3}, true, 50min), row({1, 2}, false, 12min)});
    struct Case {
        const char* what;
        int position;
        bool manual;
        std::optional<Ep> plays;
        std::optional<std::chrono::milliseconds> start;
    };
    const Case cases[] = {
        {"first of season 1", 0, false, Ep{1, 1}, {}},
        {"list order within the season", 1, false, Ep{1, 2}, std::chrono::milliseconds(12min)},
        {"a finished episode from the start", 2, true, Ep{1, 3}, {}},
        {"below 0 counts as 0", -4, false, Ep{1, 1}, {}},
        {"past the season's last", 3, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        // The two ends are treated differently: -4 counts as the first episode, but position 3 of
        // a season with three episodes gives no request instead of the last episode.
        const std::optional<PlaybackRequest> request = plan_play_episode(details, 1, c.position, c.manual);
        ASSERT_EQ(request.has_value(), c.plays.has_value()) << c.what;
        if (!request) continue;
        EXPECT_EQ((Ep{request->episode->season, request->episode->episode}), *c.plays) << c.what;
        EXPECT_EQ(request->start, c.start) << c.what;
        EXPECT_EQ(request->manual, c.manual) << c.what;
    }
}

TEST(TrailerTitle, TheTitlesNameMarkedAsATrailer) {
    const MediaRef trailer = trailer_title(series_with({{1, 1}}));
    EXPECT_EQ(trailer.title, "Dark (trailer)");
    EXPECT_EQ(trailer.kind, MediaKind::Other);
    // A fixed id, not the series' own, so a lookup by id does not match the trailer with the
    // series it belongs to.
    EXPECT_EQ(trailer.id, (MediaId{MediaIdKind::Channel, "trailer"}));
    EXPECT_FALSE(trailer.year || trailer.poster);
}

// The answers are read in provider order, and the first IMDb rating for an episode stays. Episode
// 4 keeps 8.1 over the later 6.0. For episode 5 the Metacritic 90 does not count, which leaves
// 7.2. Episode 6 is rated twice in one answer, and the first, 7.7, stays. The empty answer in the
// middle changes nothing.
TEST(EpisodeRatings, TheEarlierProviderWinsAndOnlyImdbRatingsCount) {
    const std::vector<std::vector<EpisodeRating>> answers = {
        {{"IMDb", "8.1", 4}, {"Metacritic", "90", 5}},
        {},
        {{"IMDb", "6.0", 4}, {"IMDb", "7.2", 5}, {"IMDb", "7.7", 6}, {"IMDb", "1.0", 6}},
    };
    const std::map<std::uint32_t, std::string> expected{{4, "8.1"}, {5, "7.2"}, {6, "7.7"}};
    EXPECT_EQ(merge_episode_ratings(answers), expected);
    EXPECT_TRUE(merge_episode_ratings({}).empty());
}

} // namespace
} // namespace nortavine::desktop::details_play_tests
