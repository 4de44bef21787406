#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/ids.hpp"

#include <gtest/gtest.h>

using namespace nortavine;

namespace {

constexpr std::string_view kShape = "Name@major, e.g. LibraryActions@1";
constexpr std::string_view kRules = "PascalCase name and major version >= 1, e.g. LibraryActions@1";

struct KeyCase {
    std::string_view text;
    std::string_view error_input;    // empty: parses
    std::string_view error_expected;
};

} // namespace

TEST(CapabilityKey, ParsesAndRejectsAsDefined) {
    const KeyCase cases[] = {
        {"Library@1", "", ""},
        {"Library@01", "", ""},
        {"Library@+1", "", ""},
        {"CatalogSourceTmdb@65535", "", ""},
        {"Library@0", "Library@0", kRules},
        {"library@1", "library@1", kRules},
        {"Library-X@1", "Library-X@1", kRules},
        {"Lib_rary@1", "Lib_rary@1", kRules},
        {"@1", "@1", kRules},
        {"Foo_Bar@+01", "Foo_Bar@1", kRules}, // reported as re-assembled
        {"Library", "Library", kShape},
        {"Library@", "Library@", kShape},
        {"Library@+", "Library@+", kShape},
        {"Library@-1", "Library@-1", kShape},
        {"Library@1@2", "Library@1@2", kShape},
        {"Library@ 1", "Library@ 1", kShape},
        {"Library@70000", "Library@70000", kShape},
        {"", "", kShape},
    };
    for (const auto& c : cases) {
        auto parsed = parse_capability_key(c.text);
        if (c.error_expected.empty()) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->name, c.text.substr(0, c.text.find('@')));
            continue;
        }
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error().form, IdError::Form::Malformed);
        EXPECT_EQ(parsed.error().input, c.error_input) << c.text;
        EXPECT_EQ(parsed.error().expected, c.error_expected) << c.text;
        EXPECT_EQ(parsed.error().what, "capability");
    }
    EXPECT_EQ(parse_capability_key("Library@01"), parse_capability_key("Library@+1"));
    EXPECT_EQ(fmt_capability_key(*parse_capability_key("Library@007")), "Library@7");
}

TEST(CapabilityKey, FixedNamesAndFamilies) {
    EXPECT_EQ(fmt_capability_key(capability_for_you_page()), "ForYouPage@1");
    EXPECT_EQ(fmt_capability_key(capability_tmdb_discover()), "TmdbDiscover@1");
    EXPECT_EQ(fmt_capability_key(capability_video_surface()), "VideoSurface@1");
    EXPECT_TRUE(has_family_prefix(*parse_capability_key("ConnectionTrakt@1"), "Connection"));
    EXPECT_FALSE(has_family_prefix(*parse_capability_key("Connection@1"), "Connection"));
    EXPECT_FALSE(has_family_prefix(*parse_capability_key("EpisodeRatingsImdb@1"), "Ratings"));
    EXPECT_FALSE(has_family_prefix(*parse_capability_key("Connectiontrakt@1"), "ConnectionT"));
    auto made = make_capability_key("Catalog", 0);
    ASSERT_FALSE(made);
    EXPECT_EQ(fmt_id_error(made.error()),
              "invalid capability \"Catalog@0\": expected PascalCase name and major version >= 1, e.g. LibraryActions@1");
}

TEST(AccountId, RoundTripsAndRejectsOtherForms) {
    auto one = parse_account_id("00000000000000000000000000000001");
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (AccountId{0, 1}));
    EXPECT_EQ(fmt_account_id(AccountId{0, 1}), "00000000000000000000000000000001");
    const std::string text = "0123456789abcdeffedcba9876543210";
    EXPECT_EQ(fmt_account_id(*parse_profile_id(text)), text);
    for (std::string_view bad : {"0000000000000000000000000000001", "000000000000000000000000000000001",
                                 "0000000000000000000000000000000A", "0x000000000000000000000000000001", ""}) {
        auto parsed = parse_account_id(bad);
        ASSERT_FALSE(parsed) << bad;
        EXPECT_EQ(parsed.error().input, bad);
        EXPECT_EQ(parsed.error().expected, "32 lowercase hex digits");
    }
    EXPECT_EQ(parse_profile_id("x").error().what, "profile id");
}

TEST(MediaId, ParsesEachKindAndReportsTheValue) {
    struct Case {
        std::string_view text;
        std::string_view error_input; // "-" : parses
        std::string_view expected;
    };
    const std::string channel64(64, 'a');
    const std::string channel65(65, 'a');
    const std::string ch64 = "channel:" + channel64;
    const std::string ch65 = "channel:" + channel65;
    const Case cases[] = {
        {"imdb:tt0111161", "-", ""},
        {"tmdb:movie:603", "-", ""},
        {"tmdb:tv:1399", "-", ""},
        {"channel:bbc-one_HD", "-", ""},
        {"game:retro_1", "-", ""},
        {ch64, "-", ""},
        {"imdb:tt", "tt", "\"tt\" followed by digits"},
        {"imdb:0111161", "0111161", "\"tt\" followed by digits"},
        {"tmdb:movie:", "", "digits"},
        {"tmdb:tv:12a", "12a", "digits"},
        {ch65, channel65, "letters, digits, '-' or '_'"},
        {"channel:bbc one", "bbc one", "letters, digits, '-' or '_'"},
        {"IMDB:tt1", "IMDB:tt1", "imdb:tt…, tmdb:movie:… or tmdb:tv:…"},
        {"", "", "imdb:tt…, tmdb:movie:… or tmdb:tv:…"},
        {"tmdb:person:5", "tmdb:person:5", "imdb:tt…, tmdb:movie:… or tmdb:tv:…"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_media_id(c.text);
        if (c.error_input == "-") {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(fmt_media_id(*parsed), c.text);
            continue;
        }
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error().input, c.error_input) << c.text;
        EXPECT_EQ(parsed.error().expected, c.expected) << c.text;
        EXPECT_EQ(parsed.error().what, "media id");
    }
    EXPECT_EQ(parse_media_id("imdb:tt42")->value, "tt42");
    EXPECT_TRUE(make_media_id(MediaIdKind::Imdb, "tt1"));
    EXPECT_FALSE(make_media_id(MediaIdKind::Imdb, "1"));
}

TEST(IdError, EscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(fmt_id_error(id_error_new("media id", "a\"b\\c\nd", "digits")),
              "invalid media id \"a\\\"b\\\\c\\nd\": expected digits");
    EXPECT_EQ(fmt_id_error(IdError{}), "identifier is empty");
}
