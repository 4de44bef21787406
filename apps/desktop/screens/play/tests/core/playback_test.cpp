// The controller's playback rules: the stored playback preferences, a pasted link, the picker's
// rows and message line, the track menus and their choices, the volume control and the episode
// that follows.
#include "screens/play/core/playback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nortavine::desktop {
namespace {

using Values = std::vector<std::optional<std::string>>;

TEST(PlaybackPreferences, StoredTextsBecomeTheSettings) {
    // The list is read by position, and the settings hold it in another order: slots 1, 2 and 4
    // are kept as text, slot 3 becomes the volume byte and slot 5 the subtitle background. "+042"
    // arrives as 42, since a plus sign and leading zeros are accepted.
    const PlaybackPreferences read =
        playback_preferences(true, Values{"on", "en,eng", "de", "+042", "large", "on"});
    EXPECT_TRUE(read.autoplay);
    EXPECT_EQ(read.settings, (PlaybackSettings{"en,eng", "de", "large", std::uint8_t{42}, true}));

    // Nothing stored: autoplay on, everything else empty.
    EXPECT_EQ(playback_preferences(true, Values(6)), (PlaybackPreferences{true, {}}));
    // An empty list must read the same as six empty slots, and the list of two below must work
    // too, so a slot past the end of the list counts as not stored.
    EXPECT_EQ(playback_preferences(true, {}), (PlaybackPreferences{true, {}}));
    // Without the service autoplay is off, whatever the values say.
    EXPECT_EQ(playback_preferences(false, Values{"on", "en"}), (PlaybackPreferences{false, {}}));

    // Both flags are exact matches on the stored text, and a text that does not match leaves the
    // default: autoplay on, background off. Hence "OFF" keeps autoplay on and "ON" gives no box;
    // neither case nor surrounding spaces are forgiven.
    struct Case {
        std::optional<std::string> autoplay;
        std::optional<std::string> background;
        bool autoplay_on;
        bool box;
    };
    const Case cases[] = {
        {"off", "on", false, true}, {"OFF", "ON", true, false}, {"", "", true, false}, {" off", "on ", true, false},
    };
    for (const Case& c : cases) {
        // Only slots 0 and 5 are filled; the four between are absent, so a wrong flag can come
        // from nothing but the two texts under test.
        const PlaybackPreferences flags = playback_preferences(true, Values{c.autoplay, {}, {}, {}, {}, c.background});
        EXPECT_EQ(flags.autoplay, c.autoplay_on) << c.autoplay.value_or("none");
        EXPECT_EQ(flags.settings.subtitle_background, c.box) << c.background.value_or("none");
    }
}

TEST(PlaybackPreferences, VolumeIsAnUnsignedByte) {
    // An empty second value means the text is refused. The limit is the byte and not 100: 255 is
    // read, 256 is not. One plus sign may lead, but a minus, a space or a fraction refuses the
    // whole text. The long run of zeros before 12 shows that the value counts and not the number
    // of digits.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},     {"100", 100}, {"+7", 7},           {"007", 7},        {"255", 255},
        {"256", {}},  {"", {}},     {"+", {}},           {"-1", {}},        {" 5", {}},
        {"5 ", {}},   {"4.5", {}},  {"99999999999", {}}, {"++5", {}},
        {"0000000000000000000012", 12},
    };
    for (const auto& [text, volume] : cases) {
        const std::optional<std::uint8_t> read = preference_volume(text);
        // Widened to int so that a failure prints numbers instead of characters, while a refused
        // text stays an empty optional and is compared as such.
        const std::optional<int> widened = read ? std::optional<int>(*read) : std::nullopt;
        EXPECT_EQ(widened, volume) << text;
    }
}

TEST(PlaybackControls, VolumeIsClampedAndTruncated) {
    // The fraction is dropped, not rounded, so 37.9 sends 37 and 0.99 sends 0. Infinities go to
    // the nearer end. NaN needs its own answer, 0: it compares false with both bounds, so a plain
    // clamp lets it through, and converting it to an integer is undefined.
    const std::pair<double, int> cases[] = {
        {140, 100}, {-5, 0}, {37.9, 37}, {100, 100}, {0.99, 0}, {std::numeric_limits<double>::infinity(), 100},
        {-std::numeric_limits<double>::infinity(), 0}, {std::nan(""), 0},
    };
    for (const auto& [percent, sent] : cases) EXPECT_EQ(volume_percent(percent), sent) << percent;
}

TEST(SourcePicker, OnlyWebLinksPlay) {
    // The scheme is compared without regard to case, but the link comes back as it was typed, less
    // the whitespace around it. Both slashes are required, so "https:/x" is refused, and an
    // address without a scheme is not completed to a web link.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"  HTTPS://Video.Example/A.mkv \n", "HTTPS://Video.Example/A.mkv"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
        {"hTtP://x", "hTtP://x"},
        {"ftp://video.example/a", std::nullopt},
        {"file:///home/me/a.mkv", std::nullopt},
        {"/home/me/a.mkv", std::nullopt},
        {"https:/x", std::nullopt},
        {"video.example/a", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& [text, link] : cases) EXPECT_EQ(web_link(text), link) << text;
}

// A file the household opened plays under its own name, as nothing any module keeps progress for.
TEST(SourcePicker, ALocalFilePlaysAsItself) {
    // The name is the last path component without its last extension: "The.Long.Night.2019.mp4"
    // loses only ".mp4". A name that is nothing but an extension, ".mkv", stays whole so the title
    // is never empty here. The "#" and "%" survive because the text is taken as a path and not as
    // an address.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/me/Films/Dune (2021) #1 100%.mkv", "Dune (2021) #1 100%"},
        {"/home/me/Films/The.Long.Night.2019.mp4", "The.Long.Night.2019"},
        {"/home/me/Films/clip", "clip"},
        {"/home/me/Films/.mkv", ".mkv"},
        {"relative.webm", "relative"},
    };
    for (const auto& [path, name] : cases) {
        const MediaRef title = local_file_title(path);
        EXPECT_EQ(title.title, name) << path;
        EXPECT_EQ(title.kind, MediaKind::Other) << path;
        // The id is the same for each path, so it cannot tell two local files apart; only the
        // title differs.
        EXPECT_EQ(title.id, (MediaId{MediaIdKind::Game, std::string(kLocalFileId)})) << path;
        EXPECT_FALSE(title.poster) << path;
    }
}

TEST(SourcePicker, MessageLineAfterTheAnswer) {
    const std::string none = std::string(kNoSourcesModuleText);
    // The inputs to the message line: failure is the text that a Failed answer shows, and before
    // is the line as it stood when the answer came, which NoService hands back unchanged.
    struct Case {
        StreamsAnswer answer;
        const char* failure;
        std::string before;
        std::size_t sources;
        std::size_t subtitles;
        std::string message;
    };
    // Subtitles are announced only when there are sources to play them with: 2 sources and 3
    // subtitles give the subtitle text, 0 sources and 3 subtitles give an empty line. A Failed or
    // Nothing answer shows its own text even though subtitles were found.
    const Case cases[] = {
        {StreamsAnswer::List, "", "", 2, 0, ""},
        {StreamsAnswer::List, "", "", 2, 3, subtitle_tracks_text(3)},
        {StreamsAnswer::List, "", "", 0, 3, ""},
        {StreamsAnswer::Failed, "Your source add-ons could not be reached.", "", 0, 3,
         "Your source add-ons could not be reached."},
        {StreamsAnswer::Nothing, "", "", 0, 3, std::string(kNoStreamsText)},
        // Without the sources module its text stays, also with subtitles found.
        {StreamsAnswer::NoService, "", none, 0, 2, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(source_answer_message(c.answer, c.failure, c.before, c.sources, c.subtitles), c.message)
            << static_cast<int>(c.answer) << " " << c.sources << " " << c.subtitles;
    // The table above builds its expected text with the same function, so the wording itself is
    // pinned only here.
    EXPECT_EQ(subtitle_tracks_text(3), "3 subtitle track(s) available; switch with the Subtitles button while playing.");
}

// Builds an entry with just a name, an address and labels. The address must be made from
// entry.name, because the parameter has been moved from by then. Provider, title and offerer keep
// their defaults, which the tests rely on when they set one of them.
SourceEntry stream(std::string name, std::vector<std::string> labels = {}) {
    SourceEntry entry;
    entry.name = std::move(name);
    entry.url = "https://video.example/" + entry.name;
    entry.labels = std::move(labels);
    return entry;
}

TEST(SourcePicker, RowsInRankOrderWithTheBestMatchMarked) {
    RankedSources ranked;
    ranked.entries = {stream("Provider copy"), stream("Film 1080p", {"English"}), stream("Film 720p")};
    ranked.has_best_match = true;
    // The index counts all entries, including the provider copy in front, so 1 marks "Film 1080p",
    // the second row.
    ranked.best_match_index = 1;
    const std::vector<SourceRowData> rows = source_rows(ranked);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Provider copy");
    EXPECT_FALSE(rows[0].best_match);
    EXPECT_TRUE(rows[1].best_match);
    // stream() sets no resolution, so the row has to draw "1080p" from the entry's own text; the
    // features come from its labels.
    EXPECT_EQ(rows[1].resolution, "1080p");
    EXPECT_EQ(rows[1].features, "English");
    EXPECT_FALSE(rows[2].best_match);

    // No ranked add-on entry: nothing marked (the index then equals the number of entries).
    ranked.has_best_match = false;
    ranked.best_match_index = 3;
    for (const SourceRowData& row : source_rows(ranked)) EXPECT_FALSE(row.best_match);
    EXPECT_TRUE(source_rows(RankedSources{}).empty());
}

TEST(SourcePicker, OnlyWhatTheDownloadsProviderOfferedIsTheHouseholdsOwn) {
    // The download and the catch-up entry share this one address, so whatever differs between them
    // must come from another field.
    const std::string reference = "download://0123456789abcdef0000000000001111/7";
    SourceEntry download = stream("Downloaded \u00b7 Plays offline");
    download.key = "download#7";
    download.provider = "Downloads";
    download.title = "Harbor Lights S01E01";
    download.url = reference;
    download.offered_by = "SourceProviderDownloads";
    SourceEntry pasted = stream("Film 1080p");
    pasted.url = "/home/me/Videos/film.mkv"; // a provider's path is no download
    pasted.offered_by = "SourceProviderPlex";
    // A playlist's catch-up address is any text: one that reads like a download's reference.
    SourceEntry catch_up = stream("Channel 1");
    catch_up.title = "Catch-up";
    catch_up.url = reference;
    catch_up.offered_by = "SourceProviderIptv";
    RankedSources ranked;
    ranked.entries = {download, stream("Film 1080p"), pasted, catch_up};
    const std::vector<SourceRowData> rows = source_rows(ranked);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Downloaded \u00b7 Plays offline");
    EXPECT_EQ(rows[0].summary, "Harbor Lights S01E01");
    EXPECT_FALSE(rows[0].downloadable);
    EXPECT_TRUE(rows[1].downloadable);
    EXPECT_TRUE(rows[2].downloadable);
    // Two separate rules meet here. The address decides whether a row can be downloaded, so the
    // playlist's entry is refused as the real download is; whether it is the household's own
    // depends on the offerer, which makes the same entry Outside in the table below.
    EXPECT_FALSE(rows[3].downloadable) << "a download's reference is nothing to download";

    // The offerer decides, never the address or the texts the offerer wrote.
    struct Case {
        std::string offered_by;
        std::string provider;
        std::string url;
        PlayOrigin origin;
    };
    // With the address held equal, only the offerer changes the origin. It is compared exactly, so
    // the lower-case spelling is Outside, while the upper-case scheme in the second row changes
    // nothing.
    const Case cases[] = {
        {"SourceProviderDownloads", "Downloads", reference, PlayOrigin::Household},
        {"SourceProviderDownloads", "Downloads", "DOWNLOAD://0123456789abcdef0000000000001111/7", PlayOrigin::Household},
        {"SourceProviderIptv", "Live TV", reference, PlayOrigin::Outside},
        {"SourceProviderIptv", "Downloads", reference, PlayOrigin::Outside},
        {"", "Downloads", reference, PlayOrigin::Outside}, // an add-on named "Downloads"
        {"", "Torrentio", "https://cdn.example.test/film.mkv", PlayOrigin::Outside},
        {"SourceProviderPlex", "Plex", "plex://server/library/parts/1/file.mkv", PlayOrigin::Outside},
        {"SourceProviderPlex", "Plex", "/home/me/Downloads/film.mkv", PlayOrigin::Outside},
        {"SourceProviderIptv", "Live TV", "file:///home/me/film.mkv", PlayOrigin::Outside},
        {"sourceproviderdownloads", "Downloads", reference, PlayOrigin::Outside},
    };
    for (const Case& c : cases) {
        SourceEntry entry = stream("Any");
        entry.offered_by = c.offered_by;
        entry.provider = c.provider;
        entry.url = c.url;
        EXPECT_EQ(source_origin(entry), c.origin) << c.offered_by << " " << c.url;
    }
}

TEST(TrackMenus, RowsIdsAndTheRowHighlighted) {
    const std::vector<TrackEntry> audio{{"A", 11, false}, {"B", 12, true}, {"C", 13, false}};
    const TrackMenu menu = audio_track_menu(audio);
    EXPECT_EQ(menu.rows, (std::vector<TrackRowData>{{"A", false}, {"B", true}, {"C", false}}));
    EXPECT_EQ(menu.ids, (std::vector<std::int64_t>{11, 12, 13}));
    // The selection is a row number and not a track id: B has id 12 and sits in row 1. With no
    // track in use the audio menu falls back to row 0.
    EXPECT_EQ(menu.selected, 1);
    EXPECT_EQ(audio_track_menu({{"A", 1, false}}).selected, 0);
    EXPECT_EQ(audio_track_menu({}), TrackMenu{});

    const std::vector<TrackEntry> none{{"en", 3, false}, {"de", 4, false}, {"fr", 5, false}};
    // "Off" is put in front of the tracks and has no id, so there is one row more than ids and row
    // n belongs to ids[n - 1]. It is marked when no track is in use.
    const TrackMenu off = subtitle_track_menu(none);
    EXPECT_EQ(off.rows, (std::vector<TrackRowData>{{"Off", true}, {"en", false}, {"de", false}, {"fr", false}}));
    EXPECT_EQ(off.ids, (std::vector<std::int64_t>{3, 4, 5}));
    EXPECT_EQ(off.selected, 0);

    const TrackMenu german = subtitle_track_menu({{"en", 3, false}, {"de", 4, true}});
    EXPECT_EQ(german.rows.front(), (TrackRowData{"Off", false}));
    // "de" is the second track, and the "Off" row above it moves it to row 2.
    EXPECT_EQ(german.selected, 2);
    // Without a player the menu holds "Off" alone.
    EXPECT_EQ(subtitle_track_menu({}).rows, (std::vector<TrackRowData>{{"Off", true}}));
}

TEST(TrackMenus, AChoiceSendsTheTrackOfItsRow) {
    const std::vector<std::int64_t> ids{3, 4, 5};
    // Audio rows index the ids directly: row 2 sends ids[2], which is 5. Rows -1 and 3 lie outside
    // the three ids and send nothing.
    const std::pair<int, std::optional<std::int64_t>> audio[] = {{0, 3}, {2, 5}, {3, {}}, {-1, {}}};
    for (const auto& [row, track] : audio) EXPECT_EQ(audio_track_choice(row, ids), track) << row;

    // Two kinds of empty must stay apart: an empty SubtitleChoice is the "Off" of row 0, while
    // nullopt means there is no such row. Row 2 sends ids[1], which is 4, and row 4 is one past
    // the end.
    const std::pair<int, std::optional<SubtitleChoice>> subtitles[] = {
        {0, SubtitleChoice{}}, {2, SubtitleChoice{4}}, {3, SubtitleChoice{5}}, {4, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [row, choice] : subtitles) EXPECT_EQ(subtitle_track_choice(row, ids), choice) << row;
    EXPECT_EQ(subtitle_track_choice(0, {}), SubtitleChoice{});
}

EpisodeInfo listed(const char* series, std::uint32_t season, std::uint32_t number) {
    EpisodeInfo info;
    info.title = MediaId{MediaIdKind::Imdb, series};
    info.season = season;
    info.episode = number;
    return info;
}

TEST(NextEpisode, TheSmallestLaterEpisodeOfTheSameKindOfSeason) {
    const MediaId series{MediaIdKind::Imdb, "tt9"};
    // Listed out of order: the smallest later pair wins, not the first later in the list.
    std::vector<EpisodeInfo> episodes{listed("tt9", 2, 1), listed("tt9", 1, 10), listed("tt9", 1, 11),
                                      listed("tt9", 0, 1),  listed("tt8", 1, 11), listed("tt9", 0, 3)};
    struct Case {
        EpisodeRef current;
        std::optional<EpisodeRef> next;
    };
    // Season 0 is kept apart from the numbered seasons: 0x1 goes on to 0x3 over the gap, and 0x3
    // has no successor although season 1 is listed. Otherwise season and episode compare as a
    // pair, so 1x11 leads to 2x1. The 1x11 of tt8 must not count for tt9.
    const Case cases[] = {
        {{series, 1, 10}, EpisodeRef{series, 1, 11}},
        {{series, 1, 11}, EpisodeRef{series, 2, 1}},
        {{series, 2, 1}, std::nullopt},
        {{series, 0, 1}, EpisodeRef{series, 0, 3}},
        {{series, 0, 3}, std::nullopt},
        {{MediaId{MediaIdKind::Imdb, "tt7"}, 1, 1}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(episode_after(episodes, c.current), c.next) << c.current.season << "x" << c.current.episode;
}

TEST(NextEpisode, ItsNameFromTheSeriesList) {
    const MediaId series{MediaIdKind::Imdb, "tt9"};
    // Both series list a 1x11, so a lookup by season and number alone would return the wrong name.
    // An unnamed episode and an unlisted one both give an empty text, which a caller cannot tell
    // apart.
    std::vector<EpisodeInfo> episodes{listed("tt9", 1, 10), listed("tt9", 1, 11), listed("tt8", 1, 11)};
    episodes[1].name = "Lies";
    episodes[2].name = "Another series' episode";
    EXPECT_EQ(episode_name(episodes, {series, 1, 11}), "Lies");
    EXPECT_EQ(episode_name(episodes, {series, 1, 10}), "") << "listed without a name";
    EXPECT_EQ(episode_name(episodes, {series, 2, 1}), "") << "not listed";
    EXPECT_EQ(episode_name(episodes, {MediaId{MediaIdKind::Imdb, "tt8"}, 1, 11}), "Another series' episode");
}

} // namespace
} // namespace nortavine::desktop
