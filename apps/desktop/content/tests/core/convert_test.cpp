// Service answers into screen records: cards, heroes, source rows, calendar marks, the texts
// screens share, and a whole page with the tables the controller keeps.
#include "content/core/convert.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;

// Kind `Other` gets a `Channel` id and the remaining kinds an `Imdb` one, so a test picks a
// channel by its kind alone. Poster and year stay unset unless given, which is what the tests of
// subtitle and picture fallbacks rely on.
MediaRef convert_title(std::string value, std::string name, MediaKind kind = MediaKind::Movie,
                       std::optional<std::string> year = std::nullopt) {
    MediaRef ref;
    ref.id = MediaId{kind == MediaKind::Other ? MediaIdKind::Channel : MediaIdKind::Imdb, std::move(value)};
    ref.title = std::move(name);
    ref.kind = kind;
    ref.year = std::move(year);
    return ref;
}

// Fills the title and nothing else: subtitle, badge, marker, progress, pictures and actions keep
// their defaults, so each test adds just the field it is about and sees the fallback for the
// others.
PageItem convert_item(MediaRef title) {
    PageItem item;
    item.title = std::move(title);
    return item;
}

// ---- cards and heroes

TEST(TitleCardConversion, SubtitleFallsBackToYearThenKind) {
    struct Case {
        const char* what;
        PageItem item;
        const char* subtitle;
    };
    // This item has a subtitle and a year, so the first case proves which of the two wins; the
    // same title without the subtitle then falls back to "2021".
    PageItem with_subtitle = convert_item(convert_title("tt1", "Dune", MediaKind::Movie, "2021"));
    with_subtitle.subtitle = "Sci-fi";
    const Case cases[] = {
        {"own subtitle wins", with_subtitle, "Sci-fi"},
        {"year without subtitle", convert_item(convert_title("tt1", "Dune", MediaKind::Movie, "2021")), "2021"},
        {"movie without year", convert_item(convert_title("tt1", "Dune")), "Movie"},
        {"series without year", convert_item(convert_title("tt2", "Dark", MediaKind::Series)), "Series"},
    };
    // Cards are converted with the default shape, not as wide ones. `c.what` names the failing
    // case, since several of them share the title "Dune".
    for (const Case& c : cases) EXPECT_EQ(title_card_to_ui(c.item).subtitle, c.subtitle) << c.what;
}

TEST(TitleCardConversion, CopiesItsOwnTextsAndStartsWithoutPicture) {
    PageItem item = convert_item(convert_title("tt1", "Dune"));
    item.title.poster = "https://img.example/p.jpg";
    // The marker is a pair of key and sign, and the card shows the second half: "favourite" does
    // not reach the record, the star does.
    item.marker = std::pair<std::string, std::string>{"favourite", "\u2605"};
    item.badge = "NEW";
    item.progress = 0.25F;
    const TitleCardData card = title_card_to_ui(item);
    EXPECT_EQ(card.title, "Dune");
    EXPECT_EQ(card.marker, "\u2605");
    EXPECT_EQ(card.badge, "NEW");
    EXPECT_FLOAT_EQ(card.progress, 0.25F);
    // Conversion loads nothing. The poster's address goes to `image_source`, while `image` and
    // `has_image` wait until a picture is there, either through `fill_held_pictures` or through
    // the region model's `set_picture`.
    EXPECT_TRUE(card.image.empty());
    EXPECT_FALSE(card.has_image);
    EXPECT_EQ(card.image_source, "https://img.example/p.jpg");
    EXPECT_FALSE(card.non_title);
    EXPECT_TRUE(card.has_menu);
}

TEST(TitleCardConversion, ChannelHasMenuOnlyWithItsOwnEntries) {
    // `Other` makes this a channel, the case in which a card is no title. "Dune" in the test above
    // has a menu with no actions of its own; a channel must bring at least one.
    PageItem channel = convert_item(convert_title("news", "News 24", MediaKind::Other));
    TitleCardData card = title_card_to_ui(channel);
    EXPECT_TRUE(card.non_title);
    EXPECT_FALSE(card.has_menu);
    // One action is enough to turn `has_menu` on. `non_title` must stay true, because the entry
    // gives the channel a menu and does not make it a title.
    channel.actions.push_back(ItemAction{"favourite", "Add to favourites"});
    card = title_card_to_ui(channel);
    EXPECT_TRUE(card.non_title);
    EXPECT_TRUE(card.has_menu);
}

TEST(TitleCardConversion, WideRowLoadsTheLandscapePictureWhenThereIsOne) {
    PageItem item = convert_item(convert_title("tt1", "Dune"));
    item.title.poster = "poster";
    // A wide card without a landscape picture falls back to the poster instead of staying blank,
    // so a wide row may mix both picture shapes.
    EXPECT_EQ(title_card_to_ui(item, true).image_source, "poster");
    item.wide_image = "wide";
    EXPECT_EQ(title_card_to_ui(item, true).image_source, "wide");
    // Having a landscape picture does not select it: the caller's flag does, and the same item in
    // a portrait row still loads its poster.
    EXPECT_EQ(title_card_to_ui(item, false).image_source, "poster");
}

TEST(HeroConversion, OnlyAnImdbRatingSpelledSoFillsTheRating) {
    HeroRegion entry;
    entry.title = convert_title("tt1", "Dune");
    entry.subtitle = "Movie  \u00b7  2021";
    entry.description = "Spice.";
    entry.image = "backdrop";
    entry.logo = "logo";
    // The source name decides whether the value is an IMDb rating, and it is compared with its
    // case: "IMDb" passes "8.0" on to `imdb_rating`.
    entry.rating = TitleRating{"IMDb", "8.0"};
    HeroItemData hero = hero_item_from_entry(entry);
    EXPECT_EQ(hero.title, "Dune");
    EXPECT_EQ(hero.meta, "Movie  \u00b7  2021");
    EXPECT_EQ(hero.overview, "Spice.");
    EXPECT_EQ(hero.imdb_rating, "8.0");
    EXPECT_EQ(hero.backdrop_source, "backdrop");
    EXPECT_EQ(hero.logo_source, "logo");
    EXPECT_TRUE(hero.backdrop.empty());
    // As with a card, the addresses are known and no picture is there yet. `no_backdrop` is false
    // too, so a hero that waits for its picture differs from one that has none.
    EXPECT_FALSE(hero.backdrop_loaded || hero.logo_loaded || hero.no_backdrop);

    // The score is the same and just the spelling of the source changes, so the empty result can
    // come from the name alone.
    entry.rating = TitleRating{"imdb", "8.0"};
    EXPECT_EQ(hero_item_from_entry(entry).imdb_rating, "");
}

// ---- long outside texts

TEST(ShownText, CutOnACharacterBoundaryWithAnEllipsis) {
    // The limit counts characters, not bytes, and includes the ellipsis: five two-byte letters
    // with a limit of 3 give two letters and the ellipsis. In the ill-formed text a, b, 0xFF,
    // 0xFE, c and d are six characters, so a limit of 4 keeps three. That literal is written in
    // two pieces because "cd" right after \xfe would be read as more hex digits. A limit of 0
    // leaves no room even for the ellipsis.
    const struct {
        const char* what;
        std::string text;
        std::size_t limit;
        std::string want;
    } cases[] = {
        {"shorter than the limit: as it is", "Dune", 10, "Dune"},
        {"exactly the limit: as it is", "Dune", 4, "Dune"},
        {"one over: the last character kept is the ellipsis", "Dunes", 4, "Dun\u2026"},
        {"two-byte characters are never split", "\u00e9\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},
        {"four-byte characters are never split", "\U0001F3AC\U0001F3AC\U0001F3AC", 2, "\U0001F3AC\u2026"},
        {"an ill-formed byte counts as one character", "ab\xff\xfe" "cd", 4, "ab\xff\u2026"},
        {"no room at all", "Dune", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shown_text(c.text, c.limit), c.want) << c.what;
}

TEST(ShownText, AMegabyteTitleOrOverviewFromOutsideIsCutWhenConverted) {
    // One MiB of a one-byte character, so bytes and characters are the same number here and the
    // expected texts below can be built by plain repetition.
    const std::string huge(1 << 20, 'x');
    // One less than the limit, because the ellipsis takes the last place: the cut text has exactly
    // `kShownTitleLength` characters, though two bytes more than that.
    const std::string cut_title = std::string(kShownTitleLength - 1, 'x') + "\u2026";
    const std::string cut_overview = std::string(kShownOverviewLength - 1, 'x') + "\u2026";

    // Covers the three ways a text gets in: a card on its own, a hero on its own, and a whole
    // page. Subtitles and meta lines share the title's limit; descriptions have the longer
    // overview limit.
    PageItem item = convert_item(convert_title("tt1", huge));
    item.subtitle = huge;
    const TitleCardData card = title_card_to_ui(item);
    EXPECT_EQ(card.title, cut_title);
    EXPECT_EQ(card.subtitle, cut_title);

    HeroRegion entry;
    entry.title = convert_title("tt1", huge);
    entry.subtitle = huge;
    entry.description = huge;
    const HeroItemData hero = hero_item_from_entry(entry);
    EXPECT_EQ(hero.title, cut_title);
    EXPECT_EQ(hero.meta, cut_title);
    EXPECT_EQ(hero.overview, cut_overview);

    PageContent content;
    RowRegion row;
    row.title = huge;
    row.items = {item};
    MessageRegion notice;
    notice.title = huge;
    notice.text = huge;
    content.regions = {row, notice};
    const ConvertedPage page = convert_page_content(content);
    // An assertion that stops the test, because the lines below index the two regions without a
    // bounds check.
    ASSERT_EQ(page.regions.size(), 2U);
    EXPECT_EQ(page.regions[0].title, cut_title);
    EXPECT_EQ(page.regions[0].cards.at(0).title, cut_title);
    EXPECT_EQ(page.regions[1].title, cut_title);
    EXPECT_EQ(page.regions[1].description, cut_overview);
    // What a card acts on keeps the title it was given.
    EXPECT_EQ(page.row_items.at(0).at(0).title, huge);
}

TEST(PageNotices, AServicesFailureInANoticeReadsInTheHouseholdsWordsAndAModulesOwnTextStays) {
    struct Case {
        MessageRegion notice;
        const char* description;
    };
    // The first three texts are failures told apart by their wording, and each becomes a fixed
    // sentence; the position in the JSON error is dropped with the rest. The last matches no
    // failure and passes unchanged. A new failure text from a service needs its own case here, or
    // it would be shown word for word.
    const Case cases[] = {
        {{"Search failed", "could not connect: Connection refused"}, "The service couldn't be reached. Check your connection."},
        {{"Search failed", "the server took too long to respond"}, "The service didn't answer. Try again later."},
        {{"Couldn't load catalogs", "unexpected response: malformed JSON: unexpected end of document at line 1, column 53"},
         "The service sent an answer Nortavine can't read."},
        {{"No results for \u201Cx\u201D", "Try a different title or spelling."}, "Try a different title or spelling."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.text);
        PageContent content;
        content.regions = {c.notice};
        const ConvertedPage page = convert_page_content(content);
        ASSERT_EQ(page.regions.size(), 1U);
        // The heading is kept in all four cases, also when the text under it is replaced, so the
        // user still sees what failed.
        EXPECT_EQ(page.regions[0].title, c.notice.title);
        EXPECT_EQ(page.regions[0].description, c.description);
    }
}

// ---- details

TEST(DurationLabel, MinutesBelowAnHourHoursFromOneHourOn) {
    // Seconds have two digits throughout; minutes get two once an hour stands before them. 307 is
    // 5 * 60 + 7, so "5:07", while 3723 is 3600 + 2 * 60 + 3, so "1:02:03". 3599 and 3600 are the
    // two sides of the change of format.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0:00"}, {59, "0:59"}, {307, "5:07"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, label] : cases) EXPECT_EQ(duration_label(seconds), label) << seconds;
}

// The episodes share one title id, so season and number are all that tells two of them apart.
EpisodeInfo season_episode(std::uint32_t season, std::uint32_t number) {
    EpisodeInfo info;
    info.title = MediaId{MediaIdKind::Imdb, "tt9"};
    info.season = season;
    info.episode = number;
    info.name = "Episode " + std::to_string(number);
    return info;
}

TEST(DetailsRecord, SeasonsSortSpecialsLast) {
    // Each pair holds the seasons given and the list expected: duplicates fall together, the order
    // is numeric (10 after 3, not before it as text would sort), and season 0 goes last. {2, 0, 1,
    // 2} therefore becomes {1, 2, 0}. Specials alone remain as {0}, and no episodes give no
    // seasons.
    const std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> cases = {
        {{2, 0, 1, 2}, {1, 2, 0}}, {{0, 0}, {0}}, {{}, {}}, {{3, 10, 1}, {1, 3, 10}},
    };
    for (const auto& [given, expected] : cases) {
        std::vector<EpisodeInfo> episodes;
        // The episode number is 1 throughout, so the repeated season 2 gives two equal episodes
        // and must still be listed once.
        for (std::uint32_t season : given) episodes.push_back(season_episode(season, 1));
        EXPECT_EQ(season_numbers(episodes), expected);
    }
}

// ---- sources

TEST(QualityBadges, WholeWordsOnly) {
    struct Case {
        const char* name;
        const char* description;
        const char* resolution;
        const char* features;
    };
    // A tag counts as a whole word: "4kids" and "hdr10bit" contain one and give nothing, and the
    // non-ASCII letter after "4k" also continues the word, while brackets, dots and spaces end it.
    // UHD outranks the 1080p beside it, and 1080i is shown as "1080p". Features come in a fixed
    // order, not in the text's: "HDR10.DV" gives Dolby Vision first.
    const Case cases[] = {
        {"Movie.2160p.HDR10.DV.x265", "", "4K", "Dolby Vision \u00b7 HDR \u00b7 HEVC"},
        {"Show HDR10+ 1080p", "", "1080p", "HDR"},
        {"4kids cartoons", "", "", ""},
        {"[4K] Film", "", "4K", ""},
        {"Film 4k\u00e9", "", "", ""},
        {"Film", "1080i REMUX Atmos", "1080p", "Remux \u00b7 Atmos"},
        {"Film 720p", "Dolby Vision h265", "720p", "Dolby Vision \u00b7 HEVC"},
        {"Film SD", "", "SD", ""},
        {"Film UHD 1080p", "", "4K", ""},
        {"hdr10bit", "", "", ""},
    };
    for (const Case& c : cases) {
        const QualityBadges badges = quality_badges(c.name, c.description);
        EXPECT_EQ(badges.resolution, c.resolution) << c.name;
        EXPECT_EQ(badges.features, c.features) << c.name;
    }
}

TEST(SourceRow, SummarySizeAndGearTextFromTheDescription) {
    const SourceRowData row =
        source_row_to_ui("  Torrent \n  Stream  ", "\U0001F464 12 \U0001F4BE 1.4 GB \u2699\uFE0F Provider");
    // Runs of white space, line breaks included, become one space and the ends are trimmed, so a
    // name of several lines fits one line of the picker.
    EXPECT_EQ(row.name, "Torrent Stream");
    // The description begins with its seeders and holds no other line, so nothing is left for the
    // summary. Size and gear text are still read from that line.
    EXPECT_EQ(row.summary, "");
    EXPECT_EQ(row.size, "1.4 GB");
    EXPECT_EQ(row.gear_text, "Provider");
    EXPECT_FALSE(row.best_match);

    // The blank first line is skipped, and CRLF ends a line as LF does. The summary stops at the
    // disk sign, and the gear text runs from the gear to the end of its line, so "next line" stays
    // out. The gear here has no variation selector after it, unlike the one above; both forms must
    // be found.
    const SourceRowData lines = source_row_to_ui("Film", "  \r\nFilm.2160p.mkv \U0001F4BE 4,7 gb\r\nsecond \u2699 Relay\nnext line");
    EXPECT_EQ(lines.summary, "Film.2160p.mkv");
    // The number is shown as written, decimal comma included; just the unit is put in capitals.
    EXPECT_EQ(lines.size, "4,7 GB");
    EXPECT_EQ(lines.gear_text, "Relay");
    // The name "Film" says nothing about quality, so "4K" comes from the 2160p in the description.
    EXPECT_EQ(lines.resolution, "4K");
}

TEST(SourceRow, SizeNeedsANumberBeforeTheUnit) {
    // The word before the unit must be a number as a whole. "1e3", "-2.5" and even "inf" pass and
    // are shown as written; "1.2.3", a lone dot and "big" do not. A number after the unit does not
    // count ("GB 10"), KB is not among the units, and the first match wins: "3 gB then 4 GB" gives
    // "3 GB".
    const std::pair<const char*, const char*> cases[] = {
        {"size 700 MB", "700 MB"}, {"about 1e3 mb", "1e3 MB"}, {"-2.5 tb", "-2.5 TB"},
        {"weird inf GB", "inf GB"}, {"big GB 10", ""}, {"1.2.3 GB", ""}, {". GB", ""}, {"12 KB", ""},
        {"x 3 gB then 4 GB", "3 GB"},
    };
    for (const auto& [description, size] : cases) EXPECT_EQ(source_row_to_ui("n", description).size, size) << description;
}

TEST(SourceRow, EntryFeaturesAreBadgesThenLabels) {
    SourceEntry entry;
    entry.name = "Plain";
    // Labels keep the order they were given in. Badges read from the name go before them, as the
    // HDR case below shows.
    entry.labels = {"English", "Cached"};
    EXPECT_EQ(source_entry_to_ui(entry).features, "English \u00b7 Cached");
    entry.name = "Film 2160p HDR";
    // 2160p does not appear among the features because it fills `resolution`, a field of its own.
    EXPECT_EQ(source_entry_to_ui(entry).features, "HDR \u00b7 English \u00b7 Cached");
    // With neither badge nor label the text must be empty, with no separator left over.
    entry.name = "Plain";
    entry.labels.clear();
    EXPECT_EQ(source_entry_to_ui(entry).features, "");
}

// An add-on's stream with 1 MiB texts: each text of its row is cut as a title or an overview is,
// so that the picker never lays out a megabyte on the UI thread.
TEST(SourceRow, HugeStreamTextsAreCutLikeTitlesAndOverviews) {
    const std::string huge(std::size_t{1} << 20, 'x');
    // A run of digits is a valid number however long it is, so this passes the search for a size
    // and has to be stopped by the length limit instead.
    const std::string huge_size = std::string(std::size_t{1} << 20, '1') + " GB";
    // `limit` characters, the last one "…".
    const auto cut_to = [](const std::string& text, std::size_t limit) {
        const auto characters = std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        return static_cast<std::size_t>(characters) == limit && text.ends_with("\u2026");
    };
    // `field` picks the text to check from the finished row, so one loop covers fields with
    // different limits. The initialisers below name one member of the entry and leave the others
    // at their defaults, which keeps each case to one oversized input.
    struct Case {
        const char* name;
        SourceEntry entry;
        std::function<std::string(const SourceRowData&)> field;
        std::size_t limit;
    };
    // "summary" and "description" have the same input and different limits, as the row shows the
    // text twice. The two label cases differ as well: one label is too long by itself, while
    // 100,000 short ones become too long when joined, so the limit must hold for the joined text.
    const Case cases[] = {
        {"name", {.name = huge}, [](const SourceRowData& r) { return r.name; }, kShownTitleLength},
        {"summary", {.title = huge}, [](const SourceRowData& r) { return r.summary; }, kShownTitleLength},
        {"description", {.title = huge}, [](const SourceRowData& r) { return r.description; }, kShownOverviewLength},
        {"gear text", {.title = "\u2699 " + huge}, [](const SourceRowData& r) { return r.gear_text; }, kShownTitleLength},
        {"size", {.title = huge_size}, [](const SourceRowData& r) { return r.size; }, kShownTitleLength},
        {"one label", {.labels = {huge}}, [](const SourceRowData& r) { return r.features; }, kShownTitleLength},
        {"many labels", {.labels = std::vector<std::string>(100'000, "English")},
         [](const SourceRowData& r) { return r.features; }, kShownTitleLength},
    };
    for (const Case& c : cases) {
        const std::string shown = c.field(source_entry_to_ui(c.entry));
        EXPECT_TRUE(cut_to(shown, c.limit)) << c.name << ": " << shown.size() << " bytes";
    }
}

// The rows of streams as the sources module hands them: the add-on's name and stream name joined
// with " · ", the description's lines joined with " · " (the texts of the sources tests' add-on).
TEST(SourceRow, SourcesModuleEntriesReadTheirDescriptionAsLines) {
    // `name` and `title` go in and the other five are expected. `description` is the title with
    // its joints turned back into line breaks; the seeders line stays whole there, although the
    // size and gear text are also taken out of it.
    struct Case {
        const char* name;
        const char* title;
        const char* summary;
        const char* gear_text;
        const char* size;
        const char* resolution;
        const char* description;
    };
    const Case cases[] = {
        {"Torrentio \u00b7 4k DV | HDR",
         "The.Matrix.1999.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT \u00b7 \U0001F464 312 \U0001F4BE 58.3 GB "
         "\u2699\uFE0F ThePirateBay \u00b7 Multi Audio / \U0001F1EC\U0001F1E7 / \U0001F1EE\U0001F1F9",
         "The.Matrix.1999.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT", "ThePirateBay", "58.3 GB", "4K",
         "The.Matrix.1999.2160p.UHD.BluRay.REMUX.DV.HDR.HEVC.TrueHD.Atmos.7.1-FGT\n\U0001F464 312 \U0001F4BE 58.3 GB "
         "\u2699\uFE0F ThePirateBay\nMulti Audio / \U0001F1EC\U0001F1E7 / \U0001F1EE\U0001F1F9"},
        {"[RD+] Torrentio \u00b7 1080p",
         "The.Matrix.1999.1080p.BluRay.x264.DTS-HD.MA.5.1-SWTYBLZ \u00b7 \U0001F464 1024 \U0001F4BE 12.4 GB \u2699\uFE0F 1337x",
         "The.Matrix.1999.1080p.BluRay.x264.DTS-HD.MA.5.1-SWTYBLZ", "1337x", "12.4 GB", "1080p",
         "The.Matrix.1999.1080p.BluRay.x264.DTS-HD.MA.5.1-SWTYBLZ\n\U0001F464 1024 \U0001F4BE 12.4 GB \u2699\uFE0F 1337x"},
        {"Torrentio \u00b7 480p CAM", "The.Matrix.1999.HDCAM.x264-NOGRP \u00b7 \U0001F464 3 \U0001F4BE 700 MB",
         "The.Matrix.1999.HDCAM.x264-NOGRP", "", "700 MB", "SD",
         "The.Matrix.1999.HDCAM.x264-NOGRP\n\U0001F464 3 \U0001F4BE 700 MB"},
        {"Torrentio \u00b7 1080p",
         "Matrix.1999.FRENCH.1080p.WEB.H264-FRATERNiTY \u00b7 \U0001F464 60 \U0001F4BE 3.1 GB \u2699\uFE0F Cpasbien \u00b7 "
         "\U0001F1EB\U0001F1F7",
         "Matrix.1999.FRENCH.1080p.WEB.H264-FRATERNiTY", "Cpasbien", "3.1 GB", "1080p",
         "Matrix.1999.FRENCH.1080p.WEB.H264-FRATERNiTY\n\U0001F464 60 \U0001F4BE 3.1 GB \u2699\uFE0F Cpasbien\n"
         "\U0001F1EB\U0001F1F7"},
        // A description that begins with its seeders line: the detail is the next line.
        {"Torrentio \u00b7 2160p", "\U0001F464 20 \u00b7 Film.2160p.WEB-DL \u00b7 \u2699 Relay", "Film.2160p.WEB-DL", "Relay",
         "", "4K", "\U0001F464 20\nFilm.2160p.WEB-DL\n\u2699 Relay"},
        // An empty line kept as one (the module wrote "a\n\nb" as "a ·  · b").
        {"n", "a \u00b7  \u00b7 b", "a", "", "", "", "a\n\nb"},
        // Texts of other providers have no joints: unchanged.
        {"Plex", "From your Plex server", "From your Plex server", "", "", "", "From your Plex server"},
        {"Live", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh entry for each case, without labels, so what the row shows comes from the name
        // and the title alone.
        SourceEntry entry;
        entry.name = c.name;
        entry.title = c.title;
        const SourceRowData row = source_entry_to_ui(entry);
        EXPECT_EQ(row.summary, c.summary) << c.title;
        EXPECT_EQ(row.gear_text, c.gear_text) << c.title;
        EXPECT_EQ(row.size, c.size) << c.title;
        // The name counts as well: the 480p row gets its "SD" from there, as its title carries no
        // such tag.
        EXPECT_EQ(row.resolution, c.resolution) << c.title;
        EXPECT_EQ(row.description, c.description) << c.title;
    }
}

// ---- calendar marks

TEST(CalendarMarks, OnlyNeighboursGroup) {
    const std::vector<std::string> keys{"A", "A", "B", "A"};
    // A run is a start index and a length. The last "A" stands apart from the first two because
    // "B" comes between, so it gets a run of its own and the order of the day is kept.
    EXPECT_EQ(group_entry_runs(keys), (std::vector<EntryRun>{{0, 2}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(group_entry_runs(std::vector<std::string>{}).empty());

    // The first field is the key the runs are formed by. The first two entries have different
    // titles and the same key, so they make one mark. No entry has a poster address.
    std::vector<CalendarItem> day{CalendarItem{"imdb:tt1", "Show A S1E1", "", {}, {}, {}},
                                  CalendarItem{"imdb:tt1", "Show A S1E2", "", {}, {}, {}},
                                  CalendarItem{"imdb:tt2", "Show B", "", {}, {}, {}}};
    const std::vector<EntryRun> runs = group_entry_runs(day);
    ASSERT_EQ(runs.size(), 2U);
    const CalendarMarkData first = day_mark_to_ui(day, runs[0]);
    // A mark takes its title from the first entry of its run, and `count` is the length of the
    // run: {0, 2} reads entry 0 and counts 2.
    EXPECT_EQ(first.title, "Show A S1E1");
    EXPECT_EQ(first.count, 2);
    EXPECT_FALSE(first.has_poster);
    EXPECT_EQ(day_mark_to_ui(day, runs[1]).title, "Show B");
    EXPECT_EQ(day_mark_to_ui(day, runs[1]).count, 1);
}

// ---- regions and whole pages

TEST(RegionRecords, FilterRowSelectsTheFirstMatchingOption) {
    FilterGroup group{"genre", "Genre", {{"", "All"}, {"action", "Action"}, {"drama", "Drama"}}, "drama"};
    OptionGroupData row = filter_row_to_ui(group);
    EXPECT_EQ(row.id, "genre");
    EXPECT_EQ(row.selected_id, "drama");
    // "drama" is the third option, so its zero-based index is 2.
    EXPECT_EQ(row.selected_index, 2);
    ASSERT_EQ(row.options.size(), 3U);
    EXPECT_EQ(row.options[1], (OptionData{"action", "Action"}));
    // A selection that matches no option falls back to index 0, so the row still has a valid
    // option to show.
    group.selected = "western";
    EXPECT_EQ(filter_row_to_ui(group).selected_index, 0);
}

TEST(RegionRecords, EachKindFillsItsOwnFields) {
    const PageRegionData fresh;
    // -1 is what a record holds when no guide has filled it in, and the default every other kind
    // of region keeps; the guide further down gives 90.
    EXPECT_FLOAT_EQ(fresh.now_offset_minutes, -1.0F);

    const PageRegionData search = page_region_record(SearchRegion{"dune", {"old"}, {"dune part two"}});
    EXPECT_EQ(search.kind, "search");
    EXPECT_EQ(search.query, "dune");
    EXPECT_EQ(search.recent_searches, std::vector<std::string>{"old"});
    EXPECT_EQ(search.suggestions, std::vector<std::string>{"dune part two"});

    const PageRegionData notice = page_region_record(MessageRegion{"Heading", "Text"});
    EXPECT_EQ(notice.kind, "notice");
    EXPECT_EQ(notice.title, "Heading");
    EXPECT_EQ(notice.description, "Text");
    EXPECT_TRUE(notice.cards.empty());

    TitlesRegion grid;
    grid.items = {convert_item(convert_title("tt1", "A")), convert_item(convert_title("tt2", "B"))};
    grid.has_more = true;
    const PageRegionData grid_record = page_region_record(grid);
    EXPECT_EQ(grid_record.kind, "grid");
    // A grid's heading is optional, and none is given here, so the record's title is empty rather
    // than missing.
    EXPECT_EQ(grid_record.title, "");
    EXPECT_TRUE(grid_record.has_more);
    EXPECT_EQ(grid_record.cards.size(), 2U);

    GuideRegion guide;
    // The window runs from 1000 to 8200 and the clock stands at 6400, so the offset is (6400 -
    // 1000) / 60 = 90 minutes from the window's start. The labels follow from its length: 7200 /
    // 1800 = 4.
    guide.window_start_unix = 1000;
    guide.window_end_unix = 1000 + 7200;
    guide.now_unix = 1000 + 90 * 60;
    guide.message = "No channels.";
    GuideChannel news;
    news.channel = convert_title("news", "News");
    news.number = 7;
    // Runs from 1000 to 4600: 3600 seconds are 60 minutes, and its end lies before the clock's
    // 6400, so it counts as finished.
    news.programmes = {GuideProgramme{"Headlines", 1000, 1000 + 3600, std::nullopt, false, std::nullopt, std::nullopt}};
    GuideChannel quiet;
    // No number and no programmes. Its row must still get one block, with the channel's name as
    // the title and a fixed line as the time, so that the guide has something to show there.
    quiet.channel = convert_title("quiet", "Quiet");
    guide.channels = {news, quiet};
    const PageRegionData guide_record = page_region_record(guide);
    EXPECT_EQ(guide_record.kind, "guide");
    EXPECT_FLOAT_EQ(guide_record.now_offset_minutes, 90.0F);
    // The message is carried over even though this guide has channels; the conversion does not
    // decide whether it is shown.
    EXPECT_EQ(guide_record.empty_message, "No channels.");
    EXPECT_EQ(guide_record.time_labels.size(), 4U) << "one label per half hour of the two-hour window";
    ASSERT_EQ(guide_record.channels.size(), 2U);
    EXPECT_EQ(guide_record.channels[0].number, "7");
    ASSERT_EQ(guide_record.channels[0].programmes.size(), 1U);
    EXPECT_EQ(guide_record.channels[0].programmes[0].title, "Headlines");
    EXPECT_FLOAT_EQ(guide_record.channels[0].programmes[0].length_minutes, 60.0F);
    EXPECT_TRUE(guide_record.channels[0].programmes[0].finished);
    ASSERT_EQ(guide_record.channels[1].programmes.size(), 1U) << "the placeholder of a channel without programmes";
    EXPECT_EQ(guide_record.channels[1].programmes[0].title, "Quiet");
    EXPECT_EQ(guide_record.channels[1].programmes[0].time_text, "No guide information");
}

TEST(PageConversion, RegionsAndTheTablesOfTheirCards) {
    PageContent content;
    content.title = "For you";
    content.subtitle = "Picked for you";
    HeroRegion hero;
    hero.title = convert_title("tt0", "Featured");
    hero.image = "hero-backdrop";
    // The order of these additions fixes the region numbers the tables below are looked up by:
    // hero 0, row 1, navigation 2, calendar 3.
    content.regions.emplace_back(hero);
    RowRegion row;
    row.title = "Continue watching";
    row.row_id = "continue";
    row.wide = true;
    row.items = {convert_item(convert_title("tt1", "One")), convert_item(convert_title("tt2", "Two")),
                 convert_item(convert_title("tt3", "Three"))};
    // The three cards differ on purpose: the first has both pictures, the second just a poster and
    // an action of its own, the third no picture and a menu entry. Each table can then be checked
    // for putting its value at the right card.
    row.items[0].title.poster = "p1";
    row.items[0].wide_image = "w1";
    row.items[1].title.poster = "p2";
    row.items[1].page_action = "action:hide";
    row.items[2].actions = {ItemAction{"remove", "Remove"}};
    content.regions.emplace_back(row);
    content.regions.emplace_back(NavigationRegion{{NavigationEntry{"Discover", "discover", std::nullopt}}});
    CalendarRegion calendar;
    calendar.title = "March";
    CalendarItem episode_item{"imdb:tt5", "Show", "S1 \u00b7 E1", "show-poster", {}, convert_title("tt5", "Show")};
    // The same entry twice on day 1 gives one mark with a count of 2, while the day's panel still
    // lists both. Day 2 is today and has no entries.
    calendar.days = {CalendarDay{"1", {episode_item, episode_item}, 1, false}, CalendarDay{"2", {}, 2, true}};
    content.regions.emplace_back(calendar);

    const ConvertedPage page = convert_page_content(content);
    EXPECT_EQ(page.title, "For you");
    EXPECT_EQ(page.subtitle, "Picked for you");
    ASSERT_EQ(page.regions.size(), 4U);
    EXPECT_EQ(page.regions[0].kind, "hero");
    EXPECT_EQ(page.regions[0].hero.title, "Featured");
    EXPECT_EQ(page.regions[1].kind, "row");
    EXPECT_EQ(page.regions[1].region_id, "continue");
    EXPECT_TRUE(page.regions[1].wide_cards);
    EXPECT_EQ(page.regions[2].tabs.at(0).target, "discover");
    EXPECT_EQ(page.regions[3].kind, "calendar");
    EXPECT_EQ(page.regions[3].days.at(0).marks.size(), 1U);
    EXPECT_EQ(page.regions[3].days.at(0).marks.at(0).count, 2);
    EXPECT_EQ(page.regions[3].days.at(1).day, 2);
    EXPECT_FALSE(page.regions[3].days.at(0).today);
    EXPECT_TRUE(page.regions[3].days.at(1).today);
    EXPECT_EQ(page.regions[3].entries.at(0).meta, "S1 \u00b7 E1");
    EXPECT_EQ(page.regions[3].entries.size(), 2U);

    // Every table has one row per region; only card regions (and the hero) hold titles.
    ASSERT_EQ(page.row_items.size(), 4U);
    // The hero's title is kept as a list of one, so a hero is looked up by region and item as a
    // card is.
    EXPECT_EQ(page.row_items[0], std::vector<MediaRef>{hero.title});
    ASSERT_EQ(page.row_items[1].size(), 3U);
    EXPECT_EQ(page.row_items[1][2].title, "Three");
    EXPECT_TRUE(page.row_items[2].empty());
    EXPECT_TRUE(page.row_items[3].empty());
    // A card without an action holds an empty place, so the index in this table stays the index of
    // the card. The parentheses around the vector keep its commas from splitting the macro's
    // arguments.
    EXPECT_EQ(page.card_actions[1], (std::vector<std::optional<std::string>>{std::nullopt, "action:hide", std::nullopt}));
    EXPECT_EQ(page.card_actions[3].size(), 2U) << "one empty action per entry of the day shown";
    EXPECT_EQ(page.card_menus[1][2], std::vector<ItemAction>{(ItemAction{"remove", "Remove"})});
    EXPECT_EQ(page.item_routes.size(), 1U);
    EXPECT_EQ(page.item_routes.at(0), Route::details(hero.title)) << "the hero opens its title's details";
    // Routes and links are sparse, unlike the tables with a place per region: a link's key is
    // region and tile, here the first tile of region 2.
    EXPECT_EQ(page.card_links.size(), 1U);
    EXPECT_EQ(page.card_links.at({2, 0}), (PageLink{"discover", std::nullopt}));
    // Regions without an id hold an empty string, which keeps the position equal to the region
    // number.
    EXPECT_EQ(page.region_ids, (std::vector<std::string>{"", "continue", "", ""}));
    ASSERT_EQ(page.row_cards.count(3), 1U);
    // One list per day, the empty one of day 2 included, so a day's position finds its list
    // directly. The list shown is the first, although day 2 is today.
    EXPECT_EQ(page.row_cards.at(3).lists.size(), 2U);
    EXPECT_EQ(page.row_cards.at(3).shown, 0U);
    EXPECT_FALSE(page.guide_region.has_value());

    // Pictures in region and card order: the hero's backdrop, the wide card's landscape picture,
    // the poster of a wide card without one, nothing for a card with neither, and each poster of
    // the month once, landing wherever the calendar shows it.
    const std::vector<ArtworkRequest> expected{
        {0, std::nullopt, "hero-backdrop", true}, {1, 0, "w1", true}, {1, 1, "p2", false},
        {3, 0, "show-poster", false, true},
    };
    // Order matters in this comparison. The wide flag describes the picture and not the card: "p2"
    // belongs to a card of a wide row and is still asked for as portrait. The calendar's request
    // alone sets the last flag, because its poster is placed by address.
    EXPECT_EQ(page.artwork, expected);
    EXPECT_EQ(page.regions[1].cards[0].image_source, "w1");
}

// A page whose service brought far more titles than a page holds: each row and grid is made with no
// more cards than a page shows, and every table the controller keeps holds just those; a grid
// cut short offers no "Load more". A region within the bound is whole.
TEST(PageConversion, HostileRegionsAreMadeWithAPagesCards) {
    // Ids count up from tt0, so the last id kept shows where the list was cut. The poster address
    // is the same for the whole list.
    const auto items = [](std::size_t count) {
        std::vector<PageItem> list(count);
        for (std::size_t i = 0; i < count; ++i) {
            list[i].title = convert_title("tt" + std::to_string(i), "Title");
            list[i].title.poster = "poster";
        }
        return list;
    };
    struct Case {
        const char* what;
        PageRegion region;
        std::size_t cards;
        bool has_more;
    };
    // The second and the last case are the two sides of the edge: one title past the bound is cut
    // and loses `has_more`, while exactly the bound is kept whole and leaves the service's
    // `has_more` as it was.
    const Case cases[] = {
        {"a grid of three times the bound and more to come", TitlesRegion{items(3 * kRegionMaxCards), std::nullopt, true},
         kRegionMaxCards, false},
        {"a grid one title past the bound", TitlesRegion{items(kRegionMaxCards + 1), std::nullopt, true},
         kRegionMaxCards, false},
        {"a row of three times the bound", RowRegion{"Row", items(3 * kRegionMaxCards), "row", true}, kRegionMaxCards,
         false},
        {"a grid at the bound", TitlesRegion{items(kRegionMaxCards), std::nullopt, true}, kRegionMaxCards, true},
    };
    for (const Case& c : cases) {
        PageContent content;
        content.regions = {c.region};
        const ConvertedPage page = convert_page_content(content);
        ASSERT_EQ(page.regions.size(), 1U) << c.what;
        EXPECT_EQ(page.regions[0].cards.size(), c.cards) << c.what;
        EXPECT_EQ(page.regions[0].has_more, c.has_more) << c.what;
        EXPECT_EQ(page.row_items.at(0).size(), c.cards) << c.what;
        EXPECT_EQ(page.card_actions.at(0).size(), c.cards) << c.what;
        EXPECT_EQ(page.card_menus.at(0).size(), c.cards) << c.what;
        // All these cards share one poster address, yet each has its own request: a card's picture
        // is asked for by its place, unlike the calendar's posters, which are asked for once per
        // address.
        EXPECT_EQ(page.artwork.size(), c.cards) << c.what;
        // The cut takes the end of the list: with n cards kept, the last one is tt(n - 1), so the
        // first titles stay in their order.
        EXPECT_EQ(page.row_items[0].back().id.value, "tt" + std::to_string(c.cards - 1)) << c.what;
    }
}

// A navigation row's tiles with pictures ask for them as landscape pictures, in tile order; a
// tile without one asks for nothing. Each tile keeps its link.
TEST(PageConversion, NavigationTilesAskForTheirPictures) {
    PageContent content;
    content.regions.emplace_back(NavigationRegion{{NavigationEntry{"Discover", "discover", std::nullopt},
                                                   NavigationEntry{"Drama", "discover?genre=Drama", "drama-art"},
                                                   NavigationEntry{"Live TV", "live-tv", "live-art"}}});
    const ConvertedPage page = convert_page_content(content);
    // The item number is the tile's position in the row, not a count of the pictures: the first
    // tile has none, so the requests begin at 1.
    const std::vector<ArtworkRequest> expected{{0, 1, "drama-art", true}, {0, 2, "live-art", true}};
    EXPECT_EQ(page.artwork, expected);
    ASSERT_EQ(page.regions.at(0).tabs.size(), 3U);
    EXPECT_EQ(page.regions[0].tabs[1].image_source, "drama-art");
    EXPECT_EQ(page.regions[0].tabs[0].image_source, "");
    EXPECT_EQ(page.card_links.size(), 3U);
    // The part after the question mark of the target is split into a key and a value, so the link
    // names the page "discover" with genre "Drama" rather than one long page name.
    EXPECT_EQ(page.card_links.at({0, 1}), (PageLink{"discover", std::pair<std::string, std::string>{"genre", "Drama"}}));
}

// A page opened again: what the cache holds goes into the records it is asked for, in its size
// class; the rest waits for its request.
TEST(PageConversion, HeldPicturesGoIntoTheirCardsAndHeroBeforeTheyAreShown) {
    PageContent content;
    HeroRegion hero;
    hero.title = convert_title("tt0", "Featured");
    hero.image = "backdrop";
    content.regions.emplace_back(hero);
    RowRegion row;
    row.wide = true;
    row.items = {convert_item(convert_title("tt1", "One")), convert_item(convert_title("tt2", "Two")),
                 convert_item(convert_title("tt3", "Three"))};
    row.items[0].title.poster = "p1";
    row.items[0].wide_image = "w1";
    row.items[1].title.poster = "p2";
    row.items[2].title.poster = "p3";
    content.regions.emplace_back(row);
    CalendarRegion calendar;
    // The calendar uses the same address as the second card, so a lookup made for the calendar
    // would show up as a second question for "p2".
    calendar.days = {CalendarDay{"1", {CalendarItem{"imdb:tt5", "Show", "", "p2", {}, convert_title("tt5", "Show")}}, 1, false}};
    content.regions.emplace_back(calendar);
    // Not const, because `fill_held_pictures` writes the pictures into these regions.
    ConvertedPage page = convert_page_content(content);

    // Held: the backdrop and the first card's picture in the wide class, the second in the
    // portrait one (asked for as portrait, so not the first card's "w1" if it were asked so).
    std::vector<std::pair<std::string, bool>> asked;
    // Answers by address and size class together, and notes each question. A request with the
    // right address in the wrong class gets nothing, which would leave the card without its
    // picture and fail the checks below.
    const HeldPictureLookup held = [&asked](const std::string& address, bool wide) -> std::optional<std::string> {
        asked.emplace_back(address, wide);
        if (address == "backdrop" && wide) return "image://artwork/b";
        if (address == "w1" && wide) return "image://artwork/w";
        if (address == "p2" && !wide) return "image://artwork/p2";
        return std::nullopt;
    };
    // The list of requests decides what is looked up and where it goes. It must therefore come
    // from the same conversion as the regions, or the numbers would point to other records.
    fill_held_pictures(page.regions, page.artwork, held);

    EXPECT_EQ(page.regions[0].hero.backdrop, "image://artwork/b");
    EXPECT_TRUE(page.regions[0].hero.backdrop_loaded);
    const auto& cards = page.regions[1].cards;
    EXPECT_EQ(cards[0].image, "image://artwork/w");
    EXPECT_TRUE(cards[0].has_image);
    EXPECT_EQ(cards[1].image, "image://artwork/p2");
    EXPECT_TRUE(cards[1].has_image);
    EXPECT_EQ(cards[2].image, "") << "not held: its request brings it";
    EXPECT_FALSE(cards[2].has_image);
    EXPECT_TRUE(page.regions[2].days.at(0).marks.at(0).poster.empty()) << "a picture shown by its address waits for its request";
    EXPECT_EQ(std::ranges::count(asked, std::pair<std::string, bool>{"p2", false}), 1) << "the calendar's p2 was not looked up";

    // A request that no longer matches its record (another page's, a picture already there)
    // writes nothing.
    std::vector<ArtworkRequest> stale{{1, 2, "p2", false}, {1, 7, "p2", false}, {9, 0, "p2", false}, {0, std::nullopt, "other", true}};
    // The lookup does hold "p2", so the checks on the record have to stop it: card 2 wants "p3",
    // card 7 is past the end of the row, and region 9 does not exist. Numbers out of range must be
    // skipped and not read.
    fill_held_pictures(page.regions, stale, held);
    EXPECT_EQ(page.regions[1].cards[2].image, "");
    EXPECT_EQ(page.regions[0].hero.backdrop, "image://artwork/b");
}

TEST(PageConversion, EmptyPageIsOneNoticeAndClearsEveryCardTable) {
    // The name passed in becomes the page's title, while the notice has its own fixed heading and
    // text.
    const ConvertedPage page = convert_page_content(empty_page_content("Live TV"));
    EXPECT_EQ(page.title, "Live TV");
    ASSERT_EQ(page.regions.size(), 1U);
    EXPECT_EQ(page.regions[0].kind, "notice");
    EXPECT_EQ(page.regions[0].title, "Nothing here yet");
    EXPECT_EQ(page.regions[0].description, "There is nothing to show on this page right now.");
    // Tables with a place per region still have one for the notice, and it is empty; the sparse
    // ones below hold nothing at all. Nothing of a page shown earlier can then be reached through
    // them.
    EXPECT_TRUE(page.row_items[0].empty());
    EXPECT_TRUE(page.card_actions[0].empty());
    EXPECT_TRUE(page.item_routes.empty());
    EXPECT_TRUE(page.card_links.empty());
    EXPECT_TRUE(page.row_cards.empty());
    EXPECT_EQ(page.region_ids, std::vector<std::string>{""});
    EXPECT_TRUE(page.artwork.empty());
}

} // namespace
} // namespace nortavine::desktop
