// The stream-text parser, tags, dub tier, label, score and order: pure rules, as tables.
#include "application/stream_ranking.hpp"
#include "application/stream_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::sources {
namespace {

using Strings = std::vector<std::string>;
using Views = std::vector<std::string_view>;

// Flags and signs are spelled as UTF-8 bytes, so the tests do not depend on the encoding the
// compiler assumes for this source. A flag is two four-byte characters in a row.
const std::string kBritish = "\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7";
const std::string kAmerican = "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8";
const std::string kFrench = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
const std::string kPerson = "\xF0\x9F\x91\xA4";
const std::string kFloppy = "\xF0\x9F\x92\xBE";
// The last three bytes are a variation selector that follows the sign itself, so the parser meets
// both when it reads a title.
const std::string kGear = "\xE2\x9A\x99\xEF\xB8\x8F";
// The separator between the parts of a name or title, with its spaces included.
const std::string kDot = " \xC2\xB7 ";

// A default-made StreamFeatures is the "nothing found" value: resolution 0, no flags, and the
// optional fields unset.
TEST(StreamFeatures, TwoEmptyTextsHaveNoFeatures) {
    EXPECT_EQ(parse_stream_features("", ""), StreamFeatures{});
}

TEST(StreamFeatures, ReadsAWholeRealisticStream) {
    // Both texts feed one result: the cached mark comes from the name, while size, seeders and
    // release group come from the title.
    const auto f = parse_stream_features(
        "Torrentio \xC2\xB7 [RD+] 4K HDR",
        "Dune.Part.Two.2024.2160p.UHD.BluRay.REMUX.DV.HDR10.HEVC.TrueHD.Atmos.7.1-FraMeSToR.mkv" + kDot + kPerson +
            " 152 " + kFloppy + " 61.42 GB " + kGear + " ThePirateBay" + kDot + "Multi Audio / " + kBritish + " / " +
            kFrench);
    EXPECT_EQ(f.resolution, 2160u);
    ASSERT_TRUE(f.size_gb);
    EXPECT_DOUBLE_EQ(*f.size_gb, 61.42);
    // "Multi Audio" gives "multi" and the British flag gives "en". The French flag adds nothing,
    // because other flags count only when no language has been found.
    EXPECT_EQ(f.languages.list(), (Views{"multi", "en"}));
    EXPECT_EQ(f.seeders, 152u);
    EXPECT_EQ(f.release_group, "FraMeSToR");
    EXPECT_EQ(f.codec, "hevc");
    // When several marks of one kind appear, a fixed preference decides: Atmos wins over TrueHD
    // here, and REMUX wins over BluRay below.
    EXPECT_EQ(f.audio, "atmos");
    EXPECT_EQ(f.source, "remux");
    EXPECT_TRUE(f.cached);
    EXPECT_FALSE(f.uncached);
    EXPECT_TRUE(f.hdr);
    EXPECT_TRUE(f.dolby_vision);
    EXPECT_FALSE(f.cam);
}

TEST(StreamFeatures, ResolutionTakesTheHighestNamed) {
    // The highest value wins wherever it stands in the text. A mark has to be a word of its own,
    // so "x1080p" and "2160px" give 0, which stands for no resolution named.
    const std::vector<std::pair<std::string, std::uint32_t>> cases{
        {"1080p then 2160p", 2160}, {"2160p then 1080p", 2160}, {"UHD", 2160}, {"4K", 2160},
        {"1080i", 1080},           {"720p 480p", 720},         {"SD", 480},   {"x1080p", 0},
        {"2160px", 0},             {"", 0},
    };
    for (const auto& [text, resolution] : cases) EXPECT_EQ(parse_stream_features(text, "").resolution, resolution) << text;
}

TEST(StreamFeatures, SizeIsTheFirstNumberWithAUnit) {
    // Sizes are kept in GB with steps of 1024: 700 MB is 700 / 1024 = 0.68359375. Number and unit
    // must be separate words, so "1.5GB" gives nothing. A comma is read as a decimal point: "1,4"
    // is 1.4, but "1,234.5" then has two points, is no number, and the search goes on to 3 GB.
    const std::vector<std::pair<std::string, std::optional<double>>> cases{
        {"700 MB", 0.68359375},
        {"2 TB", 2048.0},
        {"1.5 GiB", 1.5},
        {"size 1.5GB", std::nullopt},
        {"S01 4 GB", 4.0},
        {"1,4 GB", 1.4},
        {"1,234.5 MB 3 GB", 3.0},
        {"512 MiB", 0.5},
        {"1e1 gb", 10.0},
        {".5 GB", 0.5},
        {"5. GB", 5.0},
        {"- GB 2 GB", 2.0},
        {"-3 GB", -3.0},
        {"12 GB 1 TB", 12.0},
        {"GB 12", std::nullopt},
        {"12\xC2\xA0GB", 12.0}, // a no-break space separates words too
        {"inf GB", std::numeric_limits<double>::infinity()},
    };
    for (const auto& [text, size] : cases) {
        const auto f = parse_stream_features("", text);
        // Stops the test on a mismatch, since the comparison below reads the parsed value without
        // checking it again.
        ASSERT_EQ(f.size_gb.has_value(), size.has_value()) << text;
        if (size) {
            EXPECT_DOUBLE_EQ(*f.size_gb, *size) << text;
        }
    }
    // NaN is kept as a size, as infinity is. It has its own check because NaN is not equal to
    // itself, so a row in the table could never match.
    const auto nan = parse_stream_features("", "NaN gb");
    ASSERT_TRUE(nan.size_gb);
    EXPECT_TRUE(std::isnan(*nan.size_gb));
}

TEST(StreamFeatures, SizesOutOfRangeGoByTheirRealValue) {
    // 400 digits go well past the range of a double, which ends near 1.8e308, so the parser must
    // tell too large from too small by itself.
    const std::string zeros(400, '0');
    const double inf = std::numeric_limits<double>::infinity();
    // The digits and the exponent have to be added up before judging the range. In "0.", 400 zeros
    // and "1e500", the 1 stands at 10^-401, and 500 more gives 10^99, an ordinary number. A zero
    // stays zero under any exponent.
    const std::vector<std::pair<std::string, double>> cases{
        {"1" + zeros + " GB", inf},
        {"-1" + zeros + " GB", -inf},
        {"0." + zeros + "1 GB", 0.0},
        {"." + zeros + "1 MB", 0.0},
        {"1" + zeros + "e-10 GB", inf},     // huge, though its exponent is negative
        {"0." + zeros + "1e10 GB", 0.0},    // tiny, though its exponent is positive
        {"0." + zeros + "1e500 GB", 1e99},  // in range once both are counted
        {"1" + zeros + "e-500 GB", 1e-100},
        {zeros + "1" + zeros + " GB", inf}, // leading zeros add nothing
        {"1e400 GB", inf},
        {"1e-400 GB", 0.0},
        {"1e99999999999999999999 GB", inf},
        {"1e-99999999999999999999 GB", 0.0},
        {"0e99999999999999999999 GB", 0.0},
        {zeros + " GB", 0.0},
    };
    for (const auto& [text, size] : cases) {
        const auto f = parse_stream_features("", text);
        // Failure messages show the first 40 characters, as the texts run to hundreds of digits.
        ASSERT_TRUE(f.size_gb.has_value()) << text.substr(0, 40);
        EXPECT_DOUBLE_EQ(*f.size_gb, size) << text.substr(0, 40) << "... (" << text.size() << " bytes)";
    }
}

TEST(StreamFeatures, CacheStateUncachedWins) {
    struct Case {
        std::string text;
        bool cached;
        bool uncached;
    };
    // A stream can be cached, uncached or neither. "uncached" and "Not Cached" contain the word
    // "cached" but must not set that flag, and an uncached mark beats a cached sign in the same
    // text. A bracket counts with a known code: "[XX+]" says nothing, and neither does "[rd ]",
    // which has no plus or download mark.
    const std::vector<Case> cases{
        {"[RD+] Torrentio", true, false},
        {"[RD download] Torrentio", false, true},
        {"[AD\xE2\xAC\x87] x", false, true},
        {"uncached", false, true},
        {"Not Cached", false, true},
        {"\xE2\x8F\xB3 waiting", false, true},
        {"\xE2\x9A\xA1 instant", true, false},
        {"\xE2\x9A\xA1 [RD download]", false, true},
        {"Cached on PM", true, false},
        {"[XX+]", false, false},
        {"[OC+]", true, false},
        {"[rd ]", false, false},
    };
    for (const auto& c : cases) {
        const auto f = parse_stream_features(c.text, "");
        EXPECT_EQ(f.cached, c.cached) << c.text;
        EXPECT_EQ(f.uncached, c.uncached) << c.text;
    }
}

TEST(StreamFeatures, LanguagesInTheOrderOfTheRules) {
    // Words come out in the order of the rules, not of the text: "FRE ENG" gives en, fr. English
    // found through a flag is added after the words, so the American flag with "FRE" gives fr, en.
    // Another flag alone gives "other", and is dropped once a language is known, as in "Ger" with
    // the French flag.
    const std::vector<std::pair<std::string, Views>> cases{
        {"MULTi", {"multi"}},
        {"Multi ENG FRE", {"multi", "en", "fr"}},
        {"FRE ENG", {"en", "fr"}},
        {"multi-audio x", {"multi"}},
        {"Multilingual", {"multi"}},
        {"VOSTFR", {}},
        {"Latino Espanol ITA", {"es", "it"}},
        {"Deutsch Japanese Korean Hindi Portuguese", {"de", "pt", "ja", "ko", "hi"}},
        {kFrench, {"other"}},
        {kFrench + " ENG", {"en"}},
        {kBritish, {"en"}},
        {kAmerican + " FRE", {"fr", "en"}},
        {"Ger " + kFrench, {"de"}},
    };
    for (const auto& [text, languages] : cases)
        EXPECT_EQ(parse_stream_features("", text).languages.list(), languages) << text;
}

TEST(StreamFeatures, SeedersFollowThePersonEmoji) {
    // Zero seeders and no seeder count are different results, and the score treats them
    // differently. "1,234" gives none instead of 1, and 4294967296 gives none because it is one
    // more than 32 bits can hold.
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases{
        {kPerson + " 0", 0u},
        {kPerson + " 42 " + kFloppy, 42u},
        {kPerson + "7", 7u},
        {"\xF0\x9F\x91\xA5 +9", 9u},
        {kPerson + " 1,234", std::nullopt},
        {"x " + kPerson, std::nullopt},
        {kPerson + " 4294967296", std::nullopt},
        {kPerson + " 4294967295", 4294967295u},
        {"12 seeds", std::nullopt},
    };
    for (const auto& [text, seeders] : cases) EXPECT_EQ(parse_stream_features(text, "").seeders, seeders) << text;
}

TEST(StreamFeatures, FlagsCodecAudioAndSource) {
    struct Case {
        std::string text;
        // These views point at string literals, which live as long as the program, so the table
        // can hold them without copies.
        std::string_view codec, audio, source;
        bool hdr, dv, cam;
    };
    // Marks are mostly matched as whole words: "DD+ 5.1" is ddp, but "DDP5.1" and "DD+5.1" give no
    // audio, and "TS" means cam while "Stats" does not. With two codecs named, AV1 wins over x265.
    // AC3 is filed under "aac", and PDTV under "hdtv".
    const std::vector<Case> cases{
        {"DV HDR10", "", "", "", true, true, false},
        {"HDR10+", "", "", "", true, false, false},
        {"Dolby Vision", "", "", "", false, true, false},
        {"x265 AV1", "av1", "", "", false, false, false},
        {"H.265", "hevc", "", "", false, false, false},
        {"H.264 AAC", "avc", "aac", "", false, false, false},
        {"DTS-HD MA", "", "dts", "", false, false, false},
        {"TrueHD Atmos", "", "atmos", "", false, false, false},
        {"DD+ 5.1", "", "ddp", "", false, false, false},
        {"DDP5.1", "", "", "", false, false, false},
        {"DD+5.1", "", "", "", false, false, false},
        {"E-AC-3", "", "ddp", "", false, false, false},
        {"AC3", "", "aac", "", false, false, false},
        {"Blu-ray", "", "", "bluray", false, false, false},
        {"BDRip REMUX", "", "", "remux", false, false, false},
        {"WEB-DL", "", "", "webdl", false, false, false},
        {"web.dl", "", "", "webdl", false, false, false},
        {"WEBRip", "", "", "webrip", false, false, false},
        {"PDTV", "", "", "hdtv", false, false, false},
        {"HDCAM", "", "", "", false, false, true},
        {"TS", "", "", "", false, false, true},
        {"hdts screener", "", "dts", "", false, false, true}, // "hdts" contains "dts"
        {"Stats", "", "", "", false, false, false},
    };
    for (const auto& c : cases) {
        const auto f = parse_stream_features(c.text, "");
        EXPECT_EQ(f.codec, c.codec) << c.text;
        EXPECT_EQ(f.audio, c.audio) << c.text;
        EXPECT_EQ(f.source, c.source) << c.text;
        EXPECT_EQ(f.hdr, c.hdr) << c.text;
        EXPECT_EQ(f.dolby_vision, c.dv) << c.text;
        EXPECT_EQ(f.cam, c.cam) << c.text;
    }
}

TEST(StreamFeatures, ReleaseGroupFromTheTitlesFileName) {
    // The group is what follows the last hyphen, up to the first character that is not a letter or
    // digit, so "WEB-DL" earlier in the name does no harm. It must have 2 to 12 characters: "G" is
    // too short, the 13 letters ending in M are too long, the 12 ending in L just fit. In
    // "1080p-A.B" the dot leaves only "A".
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"Movie.2019.1080p.WEB-DL.x264-GRP.mkv" + kDot + kPerson + " 12 " + kFloppy + " 1.4 GB", "GRP"},
        {"Movie.2019.1080p-A.B", std::nullopt},
        {"Show.S01E02.720p.HDTV.x264-GRP", "GRP"},
        {"Movie-2019", "2019"},
        {"Movie.Name-Extended.Cut", "Extended"},
        {"  Movie-Grp  ", "Grp"},
        {"Movie-G", std::nullopt},
        {"Movie-ABCDEFGHIJKLM", std::nullopt},
        {"Movie-ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"Movie-Gr\xC3\xBC" "p", "Gr\xC3\xBCp"},
        {"Movie-GRP " + kGear + " Tracker", "GRP"},
        {"Movie-GRP" + kPerson + "5", "GRP"},
        {"No group here", std::nullopt},
        {"", std::nullopt},
    };
    // The name carries a group of its own, "NOT", in all rows. It must never show up, as the group
    // is read from the title alone.
    for (const auto& [title, group] : cases)
        EXPECT_EQ(parse_stream_features("Name-NOT", title).release_group, group) << title;
}

TEST(StreamFeatures, LowerCasesBeyondAscii) {
    // Capital letters outside ASCII are lowered before the words are matched.
    EXPECT_EQ(parse_stream_features("", "ESPA\xC3\x91OL ENGLISH").languages.list(), (Views{"en"}));
    // The capital É becomes a letter that joins "eng" into one longer word, so English is not
    // found. The literal is split because E is a hex digit and would otherwise be read as part of
    // the escape before it; the F in the next check needs the same.
    EXPECT_EQ(parse_stream_features("", "\xC3\x89" "ENG").languages.list(), (Views{}));
    EXPECT_EQ(parse_stream_features("", "VFF\xE3\x80\x80" "FRE").languages.list(), (Views{"fr"}));
}

TEST(StreamTags, InTagOrder) {
    EXPECT_TRUE(stream_tags(StreamFeatures{}).empty());
    // The text names HDR10 before DV, yet DV comes first in the result: the order is fixed by kind
    // of tag. It matters to code that handles tags one after another, such as the remembering of a
    // pick.
    EXPECT_EQ(stream_tags(parse_stream_features("2160p HDR10 DV x265 Atmos REMUX [RD+]", "")),
              (Strings{"4K", "DV", "HDR", "HEVC", "ATMOS", "REMUX", "CACHED"}));
    // BluRay yields no tag, and WEB-DL below yields none either, although both are parsed as a
    // source; REMUX above does yield one.
    EXPECT_EQ(stream_tags(parse_stream_features("720p BluRay AAC", "")), (Strings{"720p", "AAC"}));
    EXPECT_EQ(stream_tags(parse_stream_features("480p WEB-DL H.264 DTS", "")), (Strings{"480p", "AVC", "DTS"}));
    EXPECT_EQ(stream_tags(parse_stream_features("1080p AV1 DDP", "")), (Strings{"1080p", "AV1", "DDP"}));
    // The uncached mark overrides "[RD+]" in the parser, so no CACHED tag appears.
    EXPECT_EQ(stream_tags(parse_stream_features("TrueHD uncached [RD+]", "")), (Strings{"TRUEHD"}));
}

TEST(StreamDubTier, TiersAndLabels) {
    struct Case {
        std::string name;
        std::string title;
        DubTier tier;
        // The label is finer than the tier: Subtitled can read "Subs" or "English subs". An
        // unmarked stream has no label.
        std::optional<std::string_view> label;
    };
    // "Spanish Dub" lands in the English dub tier, since the word for a dub is enough, but "Multi"
    // is looked at before it, as "Multi Dubbed" shows. Language codes need three in a row: "ENG
    // JPN" and the interrupted "ENG x JPN GER" stay unmarked. Two different flags side by side
    // mean multi audio, the same flag twice does not. A British flag makes the label "English
    // subs" when it is in the title, not in the name.
    const std::vector<Case> cases{
        {"Eng Dub", "", DubTier::EnglishDub, "English dub"},
        {"English-Dubbed", "", DubTier::EnglishDub, "English dub"},
        {"Dual Audio", "", DubTier::EnglishDub, "English dub"},
        {"Dual-Audio", "", DubTier::EnglishDub, "English dub"},
        {"EngDub", "", DubTier::EnglishDub, "English dub"},
        {"Multi Dubbed", "", DubTier::MultiAudio, "Multi audio"},
        {"Multi-Subs", "", DubTier::Subtitled, "Subs"},
        {"Show multi", "", DubTier::MultiAudio, "Multi audio"},
        {"MultiAudio", "", DubTier::MultiAudio, "Multi audio"},
        {"ENG JPN GER", "", DubTier::MultiAudio, "Multi audio"},
        {"ENG JPN", "", DubTier::Unmarked, std::nullopt},
        {"ENG x JPN GER", "", DubTier::Unmarked, std::nullopt},
        {"Spanish Dub", "", DubTier::EnglishDub, "English dub"},
        {"[Erai-raws] Show - 01 [1080p]", "", DubTier::Subtitled, "English subs"},
        {"[SubsPlease] Show - 01", "", DubTier::Subtitled, "English subs"},
        {"Show ESub", "", DubTier::Subtitled, "English subs"},
        {"Show English Subtitles", "", DubTier::Subtitled, "English subs"},
        {"Show Subbed", "", DubTier::Subtitled, "Subs"},
        {"Show subbed", kBritish, DubTier::Subtitled, "English subs"},
        {"Show subbed " + kBritish, "", DubTier::Subtitled, "Subs"},
        {"", kBritish + kAmerican, DubTier::MultiAudio, "Multi audio"},
        {"", kBritish + " " + kBritish, DubTier::Unmarked, std::nullopt},
        {"", kBritish + kFrench, DubTier::MultiAudio, "Multi audio"},
        {"", "", DubTier::Unmarked, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stream_dub_tier(c.name, c.title), c.tier) << c.name << " | " << c.title;
        EXPECT_EQ(stream_labels(c.name, c.title), c.label) << c.name << " | " << c.title;
    }
}

// ---------------------------------------------------------------------------------------
// Scoring and ordering

TEST(StreamScore, WorkedValuesAndTerms) {
    const ChoiceHistory none;
    // The text serves as both the stream's name and the parsed name, with an empty title. The
    // limit is in GB here, while the stored preference is in MB.
    const auto score = [&](const std::string& text, const ChoiceHistory& history = {}, double limit = 5.0,
                           bool english = true) {
        return score_stream(text, parse_stream_features(text, ""), history, limit, english);
    };
    // 70 for 1080p plus 5 for WEB-DL; x264 adds nothing. A bare "1080p" has 70 + 3 for an unnamed
    // source, the 73 that many checks below start from.
    EXPECT_EQ(score("1080p WEB-DL x264"), 75);
    EXPECT_EQ(score("[RD+] 2160p REMUX DV Atmos HEVC " + kPerson + " 100"), 152);
    EXPECT_EQ(score(""), 43); // no resolution 40, no source 3
    // 35 for the resolution and 3 for no source. A stream that names no resolution gets 43, so it
    // ranks above a plain 720p one.
    EXPECT_EQ(score("720p"), 38);
    EXPECT_EQ(score("480p HDTV"), 10);
    EXPECT_EQ(score("1080p BluRay HDR DTS"), 70 + 8 + 6 + 4);
    EXPECT_EQ(score("1080p WEBRip AAC"), 70 + 2 + 1);
    // Uncached costs 120, more than the 73 points a plain 1080p stream has, so the score goes
    // below zero. Negative scores are normal and must sort correctly.
    EXPECT_EQ(score("1080p uncached"), 73 - 120);
    EXPECT_EQ(score("1080p CAM"), 73 - 60);
    // Zero seeders cost 20. From one upwards the points match 2 plus the base-2 logarithm rounded
    // up, with 20 as the ceiling: 100 gives 2 + 7 = 9, 131072 is 2^17 and gives 19, and one seeder
    // more reaches 20.
    const std::vector<std::pair<std::string, double>> seeders{
        {"0", -20}, {"1", 2}, {"2", 3}, {"3", 4}, {"100", 9}, {"1000", 12}, {"131072", 19}, {"131073", 20}, {"4000000000", 20}};
    for (const auto& [count, points] : seeders) EXPECT_EQ(score("1080p " + kPerson + " " + count), 73 + points) << count;
    // The size limit: equal costs nothing, above costs 200.
    EXPECT_EQ(score("1080p 5 GB"), 73);
    // The cost is flat, so 5.01 GB loses as much as 40 GB would. It outweighs the other points,
    // which pushes streams over the limit behind comparable ones that fit.
    EXPECT_EQ(score("1080p 5.01 GB"), 73 - 200);
    EXPECT_EQ(score("1080p 5.01 GB", none, 6.0), 73);
    // Language points only under English first and with languages named.
    EXPECT_EQ(score("1080p ENG"), 81);
    // "MULTi" earns the same 8 points as ENG, even next to FRE. Without a sign of English, as in
    // the next check, a named language costs 15.
    EXPECT_EQ(score("1080p MULTi FRE"), 81);
    EXPECT_EQ(score("1080p FRE"), 58);
    EXPECT_EQ(score("1080p FRE", none, 5.0, false), 73);
}

TEST(StreamScore, LastPickAndTagAffinity) {
    ChoiceHistory history;
    history.last_source = LastPick{"Addon \xC2\xB7 1080p", "GRP", 1080};
    const auto f = parse_stream_features("Addon \xC2\xB7 1080p", "Movie.1080p.x265-GRP");
    // 75 is 70 for 1080p, 3 for no source and 2 for x265. The last pick then adds 12 for the same
    // name, 15 for the same release group and 6 for the same resolution, 108 in all.
    EXPECT_EQ(score_stream("Addon \xC2\xB7 1080p", f, history, 5.0, true), 75 + 12 + 15 + 6);
    EXPECT_EQ(score_stream("Other", f, history, 5.0, true), 75 + 15 + 6); // group but not name
    // Two streams without a resolution match a pick without one.
    history.last_source = LastPick{"x", std::nullopt, 0};
    // Resolution 0 equals 0, so the 6 points are given. A missing group on both sides is not a
    // match and earns nothing.
    EXPECT_EQ(score_stream("y", parse_stream_features("", ""), history, 5.0, true), 43 + 6);
    EXPECT_EQ(score_stream("y", parse_stream_features("", "Movie-GRP"), history, 5.0, true), 43 + 6);

    ChoiceHistory tags;
    // The tag 1080p is listed twice and "unknown" matches no stream, to show how such rows count:
    // the first entry for a tag is used, while the total takes in all of them, 3 + 1 + 50 + 0 =
    // 54.
    tags.tag_picks = {{"1080p", 3}, {"HEVC", 1}, {"1080p", 50}, {"unknown", 0}};
    const auto tagged = parse_stream_features("1080p x265", "");
    // Each tag the stream has earns its share of 6 points: 3 * 6 / 54 and 1 * 6 / 54, about 0.44
    // together. The score is a fraction here, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(score_stream("n", tagged, tags, 5.0, true), 75 + 3.0 * 6 / 54 + 1.0 * 6 / 54);
    tags.tag_picks = {{"1080p", 3}, {"HEVC", 1}};
    // The total is now 4, so the shares are 4.5 and 1.5. A stream carrying all the picked tags
    // gets the full 6.
    EXPECT_EQ(score_stream("n", tagged, tags, 5.0, true), 75 + 6);
    // All counts are zero, so the total is too. The score must leave the tag part out instead of
    // dividing by it.
    tags.tag_picks = {{"1080p", 0}, {"HEVC", 0}};
    EXPECT_EQ(score_stream("n", tagged, tags, 5.0, true), 75);
    tags.tag_picks.clear();
    EXPECT_EQ(score_stream("n", tagged, tags, 5.0, true), 75);
}

TEST(StreamSizeLimit, ParsesOnlyWholeNumbersInRange) {
    // Whole numbers from 100 to 1048576 are accepted, and both ends are tried along with their
    // outer neighbours. Anything else, a missing value included, gives 5120. One plus sign may
    // lead, but not two, and a space in front is refused. "99999999999" does not fit in 32 bits
    // and must not wrap round into the range.
    const std::vector<std::pair<std::optional<std::string>, std::uint32_t>> cases{
        {std::nullopt, 5120}, {"99", 5120},   {"1048577", 5120}, {"5 GB", 5120},      {"", 5120},
        {"+200", 200},        {"100", 100},   {"1048576", 1048576}, {" 200", 5120},  {"2048", 2048},
        {"-200", 5120},       {"++200", 5120}, {"99999999999", 5120}, {"2048.0", 5120},
    };
    for (const auto& [stored, limit] : cases) EXPECT_EQ(parse_size_limit_mb(stored), limit) << stored.value_or("(none)");
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Order = std::vector<std::size_t>;

TEST(StreamOrder, ScoreThenPositionForEqualStreams) {
    const Pairs streams{{"A", "1080p"}, {"B", "2160p"}, {"C", "720p"}, {"D", "2160p"}, {"E", "1080p"}};
    // B and D tie, as do A and E, and position in the list settles both. The empty arguments mean
    // no history and the default options, English first with a 5120 MB limit; no language or size
    // is named here, so neither has an effect.
    EXPECT_EQ(order_streams(streams, {}, {}), (Order{1, 3, 0, 4, 2}));
    const Pairs same{{"X", "t"}, {"X", "t"}, {"X", "t"}};
    EXPECT_EQ(order_streams(same, {}, {}), (Order{0, 1, 2}));
    EXPECT_TRUE(order_streams(Pairs{}, {}, {}).empty());
}

TEST(StreamOrder, LanguageBeforeScoreUnderEnglishFirst) {
    const Pairs streams{{"A", "2160p REMUX FRE"}, {"B", "720p"}, {"C", "1080p ENG"}, {"D", "480p ITA"}};
    RankOptions english;
    // A has by far the better picture than B, but French alone puts it behind both C and B. Among
    // the two streams without English, A and D, the score decides again.
    EXPECT_EQ(order_streams(streams, {}, english), (Order{2, 1, 0, 3}));
    RankOptions any;
    // With the preference off, language neither groups the streams nor changes their scores, so
    // the order follows the resolution.
    any.prefer_english = false;
    EXPECT_EQ(order_streams(streams, {}, any), (Order{0, 2, 1, 3}));
}

TEST(StreamOrder, DubsFirstOnlyWhenAsked) {
    const Pairs streams{{"A", "2160p Subbed"}, {"B", "720p Multi"}, {"C", "480p Eng Dub"}, {"D", "1080p"}};
    RankOptions dubs;
    dubs.dub_first = true;
    // The dub tier is compared before the score, so the 480p English dub leads and the 720p multi
    // audio stream follows, ahead of both higher resolutions.
    EXPECT_EQ(order_streams(streams, {}, dubs), (Order{2, 1, 0, 3}));
    RankOptions plain;
    // Dubs first is off unless asked for, and the same streams then fall back to score order.
    EXPECT_EQ(order_streams(streams, {}, plain), (Order{0, 3, 1, 2}));
}

TEST(StreamOrder, SizeLimitAndHistoryMoveStreams) {
    const Pairs streams{{"Big", "2160p 40 GB"}, {"Small", "1080p 3 GB"}};
    // 40 GB is over the default 5 GB, and the 200 points lost outweigh the lead of 2160p.
    EXPECT_EQ(order_streams(streams, {}, {}), (Order{1, 0}));
    RankOptions roomy;
    // The option is in MB while sizes are parsed in GB: 65536 / 1024 = 64 GB, which leaves room
    // for the 40 GB stream.
    roomy.size_limit_mb = 65536;
    EXPECT_EQ(order_streams(streams, {}, roomy), (Order{0, 1}));

    const Pairs close{{"Addon \xC2\xB7 one", "1080p x264-AAA"}, {"Addon \xC2\xB7 two", "1080p x264-BBB"}};
    ChoiceHistory history;
    // Name and resolution of this pick match neither stream, so the group BBB alone, worth 15
    // points, breaks what would be a tie won by the first.
    history.last_source = LastPick{"other", "BBB", 720};
    EXPECT_EQ(order_streams(close, history, {}), (Order{1, 0}));
}

} // namespace
} // namespace nortavine::sources
