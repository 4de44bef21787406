// A title's details into the details record: its play label, meta line, texts, library word,
// season chips, extras and the episode rows with their progress.
#include "screens/details/core/details_convert.hpp"

#include "content/core/convert.hpp"

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;

// The id is filed under Imdb and the kind is Movie whatever the value says, so related titles
// differ by value and name alone.
MediaRef related_title(std::string value, std::string name) {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Imdb, std::move(value)};
    ref.title = std::move(name);
    ref.kind = MediaKind::Movie;
    return ref;
}

// Sets the name and the kind and leaves the rest at its defaults: no episodes, ratings, extras or
// progress. What a test expects beyond these two it has added itself.
DetailsPageContent details_of(MediaKind kind) {
    DetailsPageContent details;
    details.meta.title = "Dune";
    details.meta.kind = kind;
    return details;
}

// The episodes all belong to the one series tt9, the id the `EpisodeRef` values below use too, so
// matching comes down to season and number. Season 0 stands for the specials.
EpisodeInfo episode(std::uint32_t season, std::uint32_t number) {
    EpisodeInfo info;
    info.title = MediaId{MediaIdKind::Imdb, "tt9"};
    info.season = season;
    info.episode = number;
    info.name = "Episode " + std::to_string(number);
    return info;
}

// Leaves `duration` and `finished` at their defaults; a test that needs a share of the running
// time sets the duration itself. Without `at` the progress names no episode, as for a film.
ProgressEntry progress_at(std::chrono::nanoseconds position, std::optional<EpisodeRef> at = std::nullopt) {
    ProgressEntry entry;
    entry.position = position;
    entry.episode = std::move(at);
    return entry;
}

TEST(DetailsPlayLabel, MovieResumesFromItsPosition) {
    DetailsPageContent movie = details_of(MediaKind::Movie);
    EXPECT_EQ(details_play_label(movie), "Play");
    // Hours appear from 3600 s on, and the leading part is not padded: 307 s is 5 * 60 + 7, so
    // 5:07. Parts of a second are cut, not rounded: 3599.9 s stays 59:59, where rounding would
    // jump to 1:00:00.
    const std::pair<std::chrono::nanoseconds, const char*> cases[] = {
        {59s, "Resume from 0:59"}, {3599s, "Resume from 59:59"}, {3600s, "Resume from 1:00:00"},
        {3599s + 900ms, "Resume from 59:59"}, {307s, "Resume from 5:07"},
    };
    for (const auto& [position, label] : cases) {
        movie.resume_progress = progress_at(position);
        EXPECT_EQ(details_play_label(movie), label);
    }
}

TEST(DetailsPlayLabel, SeriesPlaysTheFirstRegularEpisodeOrContinues) {
    DetailsPageContent series = details_of(MediaKind::Series);
    // With no episodes known there is nothing to name, so the label is empty rather than a bare
    // "Play".
    EXPECT_EQ(details_play_label(series), "");
    series.meta.episodes = {episode(0, 1), episode(0, 2)};
    EXPECT_EQ(details_play_label(series), "") << "only specials: nothing to play first";
    // The order is mixed on purpose: taking the first entry would name a special, and taking the
    // first regular one would name S2 E4. The lowest season above 0 has to be found first, then
    // its lowest episode.
    series.meta.episodes = {episode(0, 1), episode(2, 4), episode(1, 1)};
    EXPECT_EQ(details_play_label(series), "Play S1 E1") << "what Play plays: the smallest regular episode";
    // Progress that names no episode still turns the label to "Continue", but there is no number
    // to add.
    series.resume_progress = progress_at(600s);
    EXPECT_EQ(details_play_label(series), "Continue");
    // S1 E10 is not among the episodes listed above, so the label has to come from the progress
    // itself and not from a search in the list.
    series.resume_progress = progress_at(600s, EpisodeRef{MediaId{MediaIdKind::Imdb, "tt9"}, 1, 10});
    EXPECT_EQ(details_play_label(series), "Continue S1 E10");
}

TEST(DetailsMetaLine, StarRatingOnlyWithoutOtherRatings) {
    DetailsPageContent movie = details_of(MediaKind::Movie);
    movie.meta.release = "2019";
    movie.meta.imdb_rating = "7.8";
    // `ratings` is empty here, so the star with the title's own rating stands in for it.
    EXPECT_EQ(details_meta_line(movie), "Movie  \u00b7  2019  \u00b7  \u2605 7.8");

    // Once there are ratings the star goes, and the IMDb entry is left out of the line: its 7.8 is
    // given in `imdb_rating` instead, so the page does not show it twice. Metacritic stays in the
    // line by name.
    movie.ratings = {TitleRating{"IMDb", "7.8"}, TitleRating{"Metacritic", "71"}};
    movie.meta.runtime = "155 min";
    EXPECT_EQ(details_meta_line(movie), "Movie  \u00b7  2019  \u00b7  155 min  \u00b7  Metacritic 71");
    const DetailsPageData data = details_to_ui(movie, 0);
    EXPECT_EQ(data.imdb_rating, "7.8");
    EXPECT_EQ(data.meta, details_meta_line(movie));

    // Parts that are absent bring no separator: a title with nothing but its kind gives the one
    // word.
    DetailsPageContent series = details_of(MediaKind::Series);
    EXPECT_EQ(details_meta_line(series), "Series");
}

// Outside metadata as the page shows it: a running time always with its unit, a date only when
// the calendar has it, the rest of the title shown all the same.
TEST(DetailsOutsideTexts, RuntimesCarryTheirUnit) {
    // A bare number is rounded to whole minutes and then gets its unit: 45.5 becomes 46, while 0.2
    // becomes 0 and is dropped. The range kept is 1 to 9999, so 10000 is dropped, and so is a
    // number of twenty digits, which must not wrap round into a plausible one. Text that carries a
    // unit already is trimmed and otherwise left as it is.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"136", "136 min"},         {"136.0", "136 min"},       {" 45 ", "45 min"},
        {"45.5", "46 min"},         {"136.", "136 min"},        {"1", "1 min"},
        {"9999", "9999 min"},       {"136 min", "136 min"},     {"2h 16min", "2h 16min"},
        {" 45m ", "45m"},           {"0", std::nullopt},        {"0.2", std::nullopt},
        {"10000", std::nullopt},    {"99999999999999999999", std::nullopt},
        {"", std::nullopt},         {"   ", std::nullopt},
    };
    for (const auto& [given, shown] : cases) EXPECT_EQ(runtime_text(given), shown) << given;
}

TEST(DetailsOutsideTexts, OnlyDatesOfTheCalendarAreShown) {
    // A year, or a year and month, passes without a day. Leap years follow the full rule: 2000
    // divides by 400 and has a 29 February, 1900 divides by 100 but not by 400 and has none. The
    // shape is strict as well: "2019-5-19" names a real day but lacks the padded month, so it
    // gives nothing.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2005-03-31", "2005-03-31"}, {"2024-02-29", "2024-02-29"}, {"2000-02-29", "2000-02-29"},
        {"2019", "2019"},             {"2019-05", "2019-05"},       {"2005-03-36", std::nullopt},
        {"2019-02-29", std::nullopt}, {"1900-02-29", std::nullopt}, {"2019-04-31", std::nullopt},
        {"2019-13-01", std::nullopt}, {"2019-00-10", std::nullopt}, {"2019-05-00", std::nullopt},
        {"2019/05/19", std::nullopt}, {"soon", std::nullopt},       {"", std::nullopt},
        {"20a9-05-19", std::nullopt}, {"2019-5-19", std::nullopt},
    };
    for (const auto& [given, shown] : cases) EXPECT_EQ(release_date_text(given), shown) << given;

    // The meta line's release text is a year or span as printed, unless it starts like a date.
    const std::pair<const char*, std::optional<std::string>> infos[] = {
        {"2018-2020", "2018-2020"}, {"2020-", "2020-"}, {"2019", "2019"},
        {"2019-10-04T00:00:00.000Z", "2019-10-04"}, {"2005-03-36", std::nullopt}, {"", std::nullopt},
    };
    // The timestamp keeps its day and loses its time. "2005-03-36" has the shape of a date, so it
    // must pass the calendar check and is dropped whole, not shortened to its year, while "2020-"
    // counts as an open span and stays.
    for (const auto& [given, shown] : infos) EXPECT_EQ(release_info_text(given), shown) << given;
}

TEST(DetailsOutsideTexts, TheTitleShowsWithoutWhatCannotBeShown) {
    DetailsPageContent movie = details_of(MediaKind::Movie);
    movie.meta.release = "2005";
    movie.meta.runtime = "136";
    movie.meta.imdb_rating = "7.5";
    EXPECT_EQ(details_meta_line(movie), "Movie  \u00b7  2005  \u00b7  136 min  \u00b7  \u2605 7.5");
    // Both texts are now ones that cannot be shown. Each has to take its separator along, so the
    // line shrinks from four parts to two with no gap between them.
    movie.meta.release = "2005-03-36";
    movie.meta.runtime = "0";
    EXPECT_EQ(details_meta_line(movie), "Movie  \u00b7  \u2605 7.5");

    DetailsPageContent series = details_of(MediaKind::Series);
    // The impossible date must cost this episode its date and no more: the row stays, with an
    // empty `released` and subtitle but with its name and overview. The first episode shows that a
    // good date beside it is unaffected.
    EpisodeInfo sixth = episode(1, 6);
    sixth.released = "2005-03-36";
    sixth.overview = "Plot.";
    EpisodeInfo first = episode(1, 1);
    first.released = "2005-03-01";
    series.meta.episodes = {first, sixth};
    const DetailsPageData data = details_to_ui(series, 0);
    ASSERT_EQ(data.episodes.size(), 2U);
    EXPECT_EQ(data.episodes[0].released, "2005-03-01");
    EXPECT_EQ(data.episodes[1].released, "");
    EXPECT_EQ(data.episodes[1].subtitle, "");
    EXPECT_EQ(data.episodes[1].title, "Episode 6");
    EXPECT_EQ(data.episodes[1].overview, "Plot.");
}

TEST(DetailsRecord, FillsTextsLibraryWordAndSelectedSeasonRows) {
    DetailsPageContent series = details_of(MediaKind::Series);
    series.meta.genres = {"Drama", "Mystery"};
    // Nine names, one more than the cast text takes: "I" is left out.
    series.meta.cast = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    series.meta.description = "Time.";
    // Out of order so that the chips have to be sorted: 1, 2, then the specials' 0 at the end. The
    // 0 given to `details_to_ui` is a chip's position, not a season number, so it picks season 1
    // with its two episodes.
    series.meta.episodes = {episode(2, 1), episode(0, 1), episode(1, 1), episode(1, 2)};
    series.library_status = LibraryStatus::SignedOut;
    const DetailsPageData data = details_to_ui(series, 0);
    EXPECT_EQ(data.cast_text, "A, B, C, D, E, F, G, H");
    EXPECT_EQ(data.genres_text, "Drama, Mystery");
    EXPECT_EQ(data.overview, "Time.");
    EXPECT_EQ(data.library_word, "signed-out");
    EXPECT_TRUE(data.is_series);
    EXPECT_EQ(data.seasons, (std::vector<std::uint32_t>{1, 2, 0}));
    ASSERT_EQ(data.episodes.size(), 2U);
    EXPECT_EQ(data.episodes[1].label, "E2");
    // Position 7 is past the three chips: the record comes back without episode rows, not with the
    // last season's.
    EXPECT_TRUE(details_to_ui(series, 7).episodes.empty());

    // A status that could not be determined has its own word, so the page can tell it from being
    // signed out.
    const std::pair<LibraryStatus, const char*> words[] = {{LibraryStatus::Saved, "saved"},
                                                           {LibraryStatus::NotSaved, "not-saved"},
                                                           {LibraryStatus::SignedOut, "signed-out"},
                                                           {LibraryStatus::Undetermined, "unavailable"}};
    for (const auto& [status, word] : words) EXPECT_EQ(library_word(status), word);
}

TEST(DetailsRecord, APageMadeFromTheDownloadsSaysSo) {
    DetailsPageContent offline = details_of(MediaKind::Series);
    // There is no description here, so the note about the downloads fills the empty overview. The
    // title, the rows and the play label come out as they would for any other page.
    offline.from_downloads = true;
    offline.meta.episodes = {episode(1, 1), episode(1, 2)};
    const DetailsPageData data = details_to_ui(offline, 0);
    EXPECT_EQ(data.overview, kDetailsFromDownloadsText);
    EXPECT_EQ(data.title, "Dune");
    ASSERT_EQ(data.episodes.size(), 2U);
    EXPECT_EQ(data.play_label, "Play S1 E1");
    // An overview the page does have stays; a page from the catalogue says nothing of downloads.
    offline.meta.description = "Kept from the card.";
    EXPECT_EQ(details_to_ui(offline, 0).overview, "Kept from the card.");
    EXPECT_EQ(details_to_ui(details_of(MediaKind::Movie), 0).overview, "");
}

TEST(DetailsRecord, AnEpisodeSitsAmongTheCardsOfItsSeason) {
    // Season 2 lists episode 3 before episode 1, which tells a row from an episode number: rows
    // count the entries of one season in list order, so S2 E3 is row 0 and S2 E1 is row 1.
    const std::vector<EpisodeInfo> episodes{episode(0, 1), episode(1, 1), episode(2, 3), episode(1, 2), episode(2, 1)};
    const MediaId series{MediaIdKind::Imdb, "tt9"};
    // An episode its season lacks (S2 E2) and a season the list lacks (S3) both give no row, so a
    // caller must check before it uses the answer as an index.
    const std::pair<EpisodeRef, std::optional<int>> cases[] = {
        {{series, 2, 1}, 1}, {{series, 2, 3}, 0}, {{series, 1, 2}, 1}, {{series, 0, 1}, 0},
        {{series, 2, 2}, std::nullopt}, {{series, 3, 1}, std::nullopt},
    };
    for (const auto& [ref, row] : cases)
        EXPECT_EQ(episode_row_in_season(episodes, ref), row) << "S" << ref.season << " E" << ref.episode;
}

TEST(DetailsRecord, SeasonChipsNameSpecialsLast) {
    // The chips keep the order they are given; putting season 0 last is done before this call, as
    // the `seasons` check above shows.
    const std::vector<SeasonChipData> chips = season_chips({1, 10, 0});
    const std::vector<SeasonChipData> expected{{"Season 1", 1}, {"Season 10", 10}, {"Specials", 0}};
    EXPECT_EQ(chips, expected);
}

TEST(DetailsRecord, ExtrasGiveCastTrailersRelatedAndTheMissingBackdrop) {
    DetailsPageContent movie = details_of(MediaKind::Movie);
    movie.meta.poster = "poster.png";
    TitleExtras extras;
    // 25 entries fill both the cast rows and the related rows to their limits. A limit raised
    // above 25 needs more entries here, or the size checks below fail.
    for (int i = 0; i < 25; ++i) {
        extras.cast.push_back(CastCredit{"Actor " + std::to_string(i), "Role", "photo" + std::to_string(i)});
        extras.recommendations.push_back(related_title("tt" + std::to_string(i), "Related " + std::to_string(i)));
    }
    // A cast member without a photo keeps the row and gets an empty source.
    extras.cast[1].photo.reset();
    // One trailer more than the page shows; the fourth is dropped.
    extras.trailers = {{"Teaser", "https://v/1"}, {"Trailer", "https://v/2"}, {"Clip", "https://v/3"}, {"More", "https://v/4"}};
    extras.backdrop = "extras-backdrop.jpg";
    extras.logo = "logo.png";
    movie.extras = extras;

    DetailsPageData data = details_to_ui(movie, 0);
    ASSERT_EQ(data.cast.size(), kDetailsCastRows);
    EXPECT_EQ(data.cast[0], (CastRowData{"Actor 0", "Role", "", "photo0", false}));
    EXPECT_EQ(data.cast[1].photo_source, "");
    // The title's own cast is empty here, so the text is built from the credits: names without
    // roles, and eight of them although there are more rows.
    EXPECT_EQ(data.cast_text, "Actor 0, Actor 1, Actor 2, Actor 3, Actor 4, Actor 5, Actor 6, Actor 7");
    ASSERT_EQ(data.trailers.size(), kDetailsTrailerRows);
    EXPECT_EQ(data.trailers[2], (TrailerRowData{"Clip", "https://v/3"}));
    ASSERT_EQ(data.related.size(), kDetailsRelatedRows);
    EXPECT_EQ(data.related[3].title, "Related 3");
    EXPECT_EQ(data.backdrop_source, "extras-backdrop.jpg");
    EXPECT_EQ(data.logo_source, "logo.png");
    EXPECT_EQ(data.poster_source, "poster.png");
    // The record carries the addresses of the pictures and none of them as loaded; loading is a
    // later step.
    EXPECT_FALSE(data.backdrop_loaded || data.logo_loaded || data.poster_loaded);

    // The title's own background wins over the one from the extras, which only fills a gap.
    movie.meta.background = "catalogue-backdrop.jpg";
    EXPECT_EQ(details_to_ui(movie, 0).backdrop_source, "catalogue-backdrop.jpg");
}

TEST(EpisodeRow, ProgressFromTheMatchingRowUnlessFinished) {
    const EpisodeRef s1e3{MediaId{MediaIdKind::Imdb, "tt9"}, 1, 3};
    const EpisodeRef s2e3{MediaId{MediaIdKind::Imdb, "tt9"}, 2, 3};
    // 30 of 60 minutes gives 0.5.
    ProgressEntry half = progress_at(30min, s1e3);
    half.duration = 60min;
    // Same episode number in another season: matched by number alone, it would come first in the
    // "half way" case and give 50 / 60, about 0.83, instead of 0.5.
    ProgressEntry other_season = progress_at(50min, s2e3);
    other_season.duration = 60min;
    // Keeps the position of 30 minutes, so the case shows that `finished` overrides it: the row is
    // watched and its progress is 0, not 0.5.
    ProgressEntry finished = half;
    finished.finished = true;
    // 70 / 60 is about 1.17 and would run past the end of a progress bar, hence the cap at 1.
    ProgressEntry past_end = progress_at(70min, s1e3);
    past_end.duration = 60min;
    // Without a duration there is nothing to divide by, so the progress stays 0 although a
    // position is known.
    ProgressEntry no_duration = progress_at(30min, s1e3);

    struct Case {
        const char* what;
        std::vector<ProgressEntry> rows;
        float progress;
        bool watched;
    };
    // The order of the progress rows matters: with `finished` ahead of `half` the episode counts
    // as watched, and the later row is not looked at.
    const Case cases[] = {
        {"no row", {}, 0.0F, false},
        {"half way", {other_season, half}, 0.5F, false},
        {"finished", {finished}, 0.0F, true},
        {"first matching row wins", {finished, half}, 0.0F, true},
        {"capped at one", {past_end}, 1.0F, false},
        {"no duration", {no_duration}, 0.0F, false},
    };
    EpisodeInfo info = episode(1, 3);
    info.overview = "Plot.";
    for (const Case& c : cases) {
        const EpisodeRowData row = episode_row_to_ui(c.rows, info);
        EXPECT_FLOAT_EQ(row.progress, c.progress) << c.what;
        EXPECT_EQ(row.watched, c.watched) << c.what;
        EXPECT_EQ(row.label, "E3");
        EXPECT_EQ(row.overview, "Plot.");
        // A new row has no rating and is not selected, whatever its progress says.
        EXPECT_EQ(row.rating, "");
        EXPECT_FALSE(row.selected);
    }
}

TEST(DetailsRecord, AMegabyteOfOutsideTextIsCutToWhatThePageShows) {
    // 1 << 20 is 1,048,576 characters, far beyond what a page can use.
    const std::string huge(1 << 20, 'x');
    DetailsPageContent details = details_of(MediaKind::Series);
    details.meta.title = huge;
    details.meta.description = huge;
    EpisodeInfo first = episode(1, 1);
    first.name = huge;
    first.overview = huge;
    details.meta.episodes = {first};
    TitleExtras extras;
    extras.cast = {CastCredit{huge, huge, std::nullopt}};
    extras.trailers = {TrailerLink{huge, "https://video.example/t"}};
    details.extras = extras;

    // The limits count the ellipsis as one character: limit - 1 letters and the ellipsis. In UTF-8
    // it takes three bytes, so the string's `size()` is two above the limit; comparing `size()`
    // with the limit would be wrong.
    const std::string cut_title = std::string(kShownTitleLength - 1, 'x') + "\u2026";
    const std::string cut_overview = std::string(kShownOverviewLength - 1, 'x') + "\u2026";
    const DetailsPageData record = details_to_ui(details, 0);
    EXPECT_EQ(record.title, cut_title);
    EXPECT_EQ(record.overview, cut_overview);
    ASSERT_EQ(record.episodes.size(), 1U);
    EXPECT_EQ(record.episodes[0].title, cut_title);
    EXPECT_EQ(record.episodes[0].overview, cut_overview);
    ASSERT_EQ(record.cast.size(), 1U);
    EXPECT_EQ(record.cast[0].name, cut_title);
    EXPECT_EQ(record.cast[0].role, cut_title);
    ASSERT_EQ(record.trailers.size(), 1U);
    EXPECT_EQ(record.trailers[0].name, std::string(kTrailerLabelLength - 1, 'x') + "\u2026");
    EXPECT_EQ(record.trailers[0].address, "https://video.example/t");
    // The joined cast text has the overview's limit, not the title's limit that a single cast name
    // has.
    EXPECT_EQ(record.cast_text, cut_overview);
}

TEST(DetailsRecord, EachTrailerButtonIsNamedByItsTrailer) {
    // A name of blanks counts as no name. Numbers are added when there are several trailers to
    // tell apart; a lone one is plain "Trailer". In the last case 39 characters of the name stay
    // and the ellipsis makes 40.
    const struct {
        const char* what;
        std::vector<TrailerLink> trailers;
        std::vector<std::string> labels;
    } cases[] = {
        {"own names", {{"Official trailer", "a"}, {"Teaser", "b"}}, {"Official trailer", "Teaser"}},
        {"a lone trailer without a name", {{"", "a"}}, {"Trailer"}},
        {"several without names are numbered", {{"", "a"}, {" ", "b"}, {"Clip", "c"}}, {"Trailer 1", "Trailer 2", "Clip"}},
        {"at most three", {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}, {"1", "2", "3"}},
        {"a long name is cut", {{"Official trailer number two of the film, with its long festival title", "a"}},
         {"Official trailer number two of the film\u2026"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> labels;
        for (const TrailerRowData& row : trailer_rows(c.trailers)) labels.push_back(row.name);
        EXPECT_EQ(labels, c.labels) << c.what;
    }
    // Giving an unnamed trailer a label must not touch its address, which Play needs.
    EXPECT_EQ(trailer_rows({{"", "https://video.example/2"}})[0].address, "https://video.example/2");
}

// A page that cannot open offers a way on only where the household can do something about it: a
// title no catalogue add-on knows (however that was said) leads to Settings' Add-ons; a service's
// own failure, a missing catalogue module, a read that failed or a missing details module do not.
TEST(DetailsFailure, OnlyATitleNobodyKnowsLeadsToTheAddOns) {
    using Outcome = ServiceOutcome<DetailsPageContent>;
    // The button's label and the Settings section it leads to.
    const std::optional<DetailsWayOn> add_ons = DetailsWayOn{"Open Add-ons", "addons"};
    const struct {
        const char* what;
        Outcome answer;
        DetailsFailure failure;
        std::optional<DetailsWayOn> way_on;
    } cases[] = {
        {"nothing answered", Outcome::empty(), DetailsFailure::TitleUnknown, add_ons},
        {"the details service found nothing",
         Outcome(make_service_error(ServiceErrorKind::NotFound, "Details for this title couldn't be found.")),
         DetailsFailure::TitleUnknown, add_ons},
        {"an add-on answered 404", Outcome(make_service_error(ServiceErrorKind::NotFound, "error 404")),
         DetailsFailure::TitleUnknown, add_ons},
        {"the add-on did not answer", Outcome(make_service_error(ServiceErrorKind::TimedOut, "too long")),
         DetailsFailure::ServiceFailed, std::nullopt},
        {"the service's own message", Outcome(make_service_error(ServiceErrorKind::Unavailable, "The catalogue is down.")),
         DetailsFailure::ServiceFailed, std::nullopt},
        {"no catalogue module", Outcome(MissingCapability{*parse_capability_key("Catalog@1")}), DetailsFailure::NoCatalogue,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Two steps, checked apart: the answer is sorted into a failure, then the failure decides
        // the way on. The sorting goes by the kind of error and not by its text: "error 404" and
        // the full sentence are both NotFound and end the same, while an `empty()` answer, which
        // has no error at all, joins them.
        const DetailsFailure failure = details_failure_of(c.answer);
        EXPECT_EQ(failure, c.failure) << c.what;
        EXPECT_EQ(details_way_on(failure), c.way_on) << c.what;
    }
    // None of the answers above gives these two failures, so their missing way on is checked
    // directly. The cast prints the enum as a number when a check fails.
    for (DetailsFailure failure : {DetailsFailure::NoDetailsModule, DetailsFailure::ReadFailed})
        EXPECT_EQ(details_way_on(failure), std::nullopt) << static_cast<int>(failure);
}

} // namespace
} // namespace nortavine::desktop
