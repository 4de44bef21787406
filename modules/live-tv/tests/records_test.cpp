// The module's text rules, as tables: channel keys and slots, ids, guide times, catch-up
// addresses, name keys and call signs, countries and languages, pinned games.
#include "adapters/providers.hpp"
#include "adapters/requests.hpp"
#include "adapters/xmltv.hpp"
#include "application/countries.hpp"
#include "application/matching.hpp"
#include "application/pins.hpp"
#include "application/streams.hpp"
#include "heap_count.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace nortavine::live_tv {
namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

Channel make_channel(std::string id, std::string name, std::string group, std::string url) {
    Channel channel;
    channel.id = std::move(id);
    channel.name = std::move(name);
    channel.group = std::move(group);
    channel.url = std::move(url);
    return channel;
}

TEST(ChannelListTest, EveryKindOfChannelReadsBackAsItWasAdded) {
    std::vector<Channel> channels;
    Channel full = make_channel("", "Full", "US | News", "http://s.example:8080/live/u/p/1.ts");
    full.id = m3u_channel_id(full.url);
    full.logo = "http://logos.example/1.png";
    full.guide_id = "full.us";
    full.country = "US";
    full.number = 4294967295u;
    full.catch_up = TemplateCatchUp{"?s={utc}&e={utcend}", true, 7};
    channels.push_back(full);
    Channel xtream = make_channel("x1234", "Xtream", "", "http://x/live/a%20b/p/1234.ts");
    xtream.catch_up = XtreamCatchUp{"1234", 3};
    xtream.number = 0;
    channels.push_back(xtream);
    Channel stalker = make_channel("s15", "", "Sports", "ffmpeg http://portal/ch/15");
    stalker.catch_up = ShiftCatchUp{1};
    stalker.country = "Atlantis"; // not a pooled value yet; pooled the second time
    channels.push_back(stalker);
    channels.push_back(stalker);
    Channel flussonic = make_channel("m-not-the-hash", "F", "G", "no-slash");
    flussonic.catch_up = FlussonicCatchUp{4294967295u};
    flussonic.logo = "https:";
    channels.push_back(flussonic);
    Channel plain = make_channel("", std::string(300 * 1024, 'n'), "US | News", "https://s.example:8080/live/u/p/2.ts");
    plain.id = m3u_channel_id(plain.url);
    plain.catch_up = TemplateCatchUp{"", false, 1};
    channels.push_back(plain); // larger than a block: a block of its own
    channels.push_back(full);
    // More folders than the pool keeps: the rest are kept inline.
    for (int i = 0; i < 5000; ++i) {
        Channel many = make_channel("", "C" + std::to_string(i), "Group " + std::to_string(i),
                                    "http://host" + std::to_string(i) + ".example/live/" + std::to_string(i) + ".ts");
        many.id = m3u_channel_id(many.url);
        many.logo = "http://logo" + std::to_string(i) + ".example/x/";
        channels.push_back(std::move(many));
    }
    const ChannelList list(channels);
    ASSERT_EQ(list.size(), channels.size());
    EXPECT_EQ(list.to_vector(), channels);
    EXPECT_EQ(list[1].id, "x1234");
    EXPECT_EQ(list[4].id, "m-not-the-hash");
    EXPECT_LT(list.held_bytes(), 4u * 1024 * 1024);
    EXPECT_TRUE(ChannelList().empty());
}

// held_bytes is the figure the bounds of a provider are judged by, so it counts every buffer the
// list holds: a long name is in its block, in the record written last and in the fields of the
// record before, and the pool of groups has its index beside it.
TEST(ChannelListTest, HeldBytesCountEveryBufferTheListHolds) {
    struct Case {
        const char* what;
        std::size_t channels;
        std::size_t name_bytes;
        bool own_groups; // each channel in a group of its own
    };
    const Case cases[] = {
        {"one channel with a 1 MiB name", 1, std::size_t{1} << 20, false},
        {"a few channels with 100 KiB names", 40, 100 * 1024, false},
        {"5,000 channels in as many groups", 5000, 12, true},
        {"an empty list", 0, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<Channel> channels;
        for (std::size_t i = 0; i < c.channels; ++i) {
            Channel channel = make_channel("s" + std::to_string(i), std::string(c.name_bytes, 'n'),
                                           c.own_groups ? "Group " + std::to_string(i) : "News",
                                           "http://streams.example/live/" + std::to_string(i) + ".ts");
            channel.logo = "http://logos.example/" + std::to_string(i) + ".png";
            channels.push_back(std::move(channel));
        }
        std::optional<ChannelList> list;
        std::size_t counted = 0;
        {
            testing_support::HeapCount heap(testing_support::HeapBytes::asked);
            list.emplace(channels);
            counted = heap.held_bytes();
        }
        EXPECT_GE(list->held_bytes(), counted) << c.what;
        EXPECT_LE(list->held_bytes(), counted + counted / 16 + 4096) << c.what;
    }
}

TEST(ChannelKeyTest, SplitsProgrammesAndSlots) {
    struct Case {
        std::string_view value;
        std::string channel;
        std::optional<Span> programme;
    };
    for (const Case& c : {Case{"a_tb_1", "a", std::nullopt}, Case{"a_t+5_-7", "a", Span{5, -7}},
                          Case{"x123_t1700000000_1700003600", "x123", Span{1700000000, 1700003600}},
                          Case{"x5", "x5", std::nullopt}, Case{"x5_t1_", "x5", std::nullopt},
                          Case{"x5_t99999999999999999999_1", "x5", std::nullopt}}) {
        const ChannelKey key = split_channel_key(c.value);
        EXPECT_EQ(key.channel, c.channel) << c.value;
        EXPECT_EQ(key.programme, c.programme) << c.value;
    }
    struct Slot {
        std::string_view id;
        std::uint32_t slot;
        std::string own;
    };
    for (const Slot& c : {Slot{"p12x9", 12, "x9"}, Slot{"pabc", 0, "pabc"}, Slot{"p99999999999x", 0, "p99999999999x"},
                          Slot{"m0123", 0, "m0123"}, Slot{"p3m01", 3, "m01"}}) {
        const ChannelSlot slot = channel_slot(c.id);
        EXPECT_EQ(slot.slot, c.slot) << c.id;
        EXPECT_EQ(slot.own_id, c.own) << c.id;
    }
    EXPECT_EQ(slotted_channel_id(0, "x1"), "x1");
    EXPECT_EQ(slotted_channel_id(12, "m0123456789abcdef"), "p12m0123456789abcdef");
    EXPECT_EQ(channel_slot(slotted_channel_id(12, "x9")).own_id, "x9");
}

TEST(ChannelKeyTest, IdsFromProviderTexts) {
    EXPECT_EQ(m3u_channel_id("abc"), "me71fa2190541574b");
    EXPECT_EQ("x" + alphanumeric_only("ab-12"), "xab12");
    EXPECT_EQ("s" + alphanumeric_only("7:9"), "s79");
    EXPECT_EQ(alphanumeric_only("ch-1_HD"), "ch1HD");
    EXPECT_EQ(alphanumeric_only("Ünï"), "n");
    EXPECT_EQ(percent_encode("a b/c~d"), "a%20b%2Fc~d");
    EXPECT_EQ(percent_encode("00:1A:79:00:00:00"), "00%3A1A%3A79%3A00%3A00%3A00");
    EXPECT_EQ(percent_encode("é"), "%C3%A9");
}

TEST(ChannelKeyTest, TitleReferences) {
    Channel channel;
    channel.id = "p2x5";
    channel.name = "News";
    channel.logo = "http://logo";
    auto ref = channel_title_ref(channel);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->id, (MediaId{MediaIdKind::Channel, "p2x5"}));
    EXPECT_EQ(ref->kind, MediaKind::Other);
    EXPECT_EQ(ref->poster, "http://logo");
    Programme programme{"k", 10, 20, "Late Show", {}, {}};
    auto past = programme_title_ref(channel, programme);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->id.value, "p2x5_t10_20");
    EXPECT_EQ(past->title, "Late Show \u00B7 News");
    channel.id = "bad id";
    EXPECT_FALSE(channel_title_ref(channel));
}

TEST(GuideTimeTest, Examples) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    for (const Case& c : {Case{"20240301120000 +0100", 1709290800}, Case{"20240301120000", 1709294400},
                          Case{"20240301120000 Z", 1709294400}, Case{"20240301120000 -0530", 1709314200},
                          Case{"20240301120000 +01:00", std::nullopt}, Case{"202403011200", std::nullopt},
                          Case{" 20240301120000 ", 1709294400}, Case{"20241301000000", 1735689600},
                          Case{"2024030112000x", std::nullopt}, Case{"19691231235900", -60}}) {
        EXPECT_EQ(parse_guide_time(c.text), c.value) << c.text;
    }
}

TEST(CatchUpTest, TemplatesAndAddresses) {
    EXPECT_EQ(expand_catch_up_template("?utc={utc}&d={duration}&x=${offset}", 1000, 4600, 5000), "?utc=1000&d=60&x=4000");
    EXPECT_EQ(expand_catch_up_template("${lutc}", 1, 2, 77), "77");
    EXPECT_EQ(expand_catch_up_template("{duration}|{duration_sec}", 0, 30, 0), "1|60");
    EXPECT_EQ(expand_catch_up_template("{Y}-{m}-{d}T{H}:{M}:{S}/{endY}{endm}{endd}{endH}{endM}{endS}", 0, 3661, 0),
              "1970-01-01T00:00:00/19700101010101");

    Channel channel;
    channel.url = "http://h/live/ch/mono.m3u8?q=1";
    const Provider m3u = M3uProvider{"http://h/list.m3u"};
    const XtreamProvider server{"http://x:8080", "a b", "p&=w"};
    struct Case {
        std::string name;
        CatchUp catch_up;
        std::string url;
        Provider provider;
        std::int64_t offset, start, stop, now;
        std::optional<std::string> address;
    };
    const std::vector<Case> cases{
        {"flussonic hls", FlussonicCatchUp{1}, "http://h/live/ch/mono.m3u8?q=1", m3u, 0, 100, 200, 300,
         "http://h/live/ch/index-100-100.m3u8?q=1"},
        {"flussonic ts", FlussonicCatchUp{1}, "http://h/live/ch/video.ts", m3u, 0, 100, 200, 300,
         "http://h/live/ch/timeshift_abs-100.ts"},
        {"flussonic without a slash", FlussonicCatchUp{1}, "abc?q=1", m3u, 0, 100, 200, 300, std::nullopt},
        {"shift with a query", ShiftCatchUp{1}, "http://h/s?a=1", m3u, 0, 10, 20, 30, "http://h/s?a=1&utc=10&lutc=30"},
        {"shift without one", ShiftCatchUp{1}, "http://h/s", m3u, 0, 10, 20, 30, "http://h/s?utc=10&lutc=30"},
        {"appended template", TemplateCatchUp{"?from={utc}", true, 1}, "http://h/s", m3u, 0, 10, 20, 30,
         "http://h/s?from=10"},
        {"template alone", TemplateCatchUp{"http://a/{start}-{end}", false, 1}, "http://h/s", m3u, 0, 10, 20, 30,
         "http://a/10-20"},
        {"xtream with an offset", XtreamCatchUp{"55", 7}, "", server, 3600, 0, 30, 100,
         "http://x:8080/timeshift/a%20b/p%26%3Dw/1/1970-01-01:01-00/55.ts"},
        {"xtream before 1970", XtreamCatchUp{"55", 7}, "", server, 0, -60, 1, 100,
         "http://x:8080/timeshift/a%20b/p%26%3Dw/2/1969-12-31:23-59/55.ts"},
        {"xtream on another provider", XtreamCatchUp{"55", 7}, "", m3u, 0, 0, 10, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        channel.url = c.url;
        channel.catch_up = c.catch_up;
        EXPECT_EQ(catch_up_address(channel, c.provider, c.offset, c.start, c.stop, c.now), c.address) << c.name;
    }
    channel.catch_up.reset();
    EXPECT_FALSE(catch_up_address(channel, m3u, 0, 1, 2, 3));
}

TEST(NameKeyTest, Examples) {
    struct Case {
        std::string_view name, key;
    };
    for (const Case& c : {Case{"BBC One HD", "bbcone"}, Case{"UK: BBC One", "bbcone"}, Case{"US| CNN (East)", "cnn"},
                          Case{"Fox & Friends", "foxandfriends"}, Case{"Sky Sports+ [Backup]", "skysportsplus"},
                          Case{"The History Channel", "history"}, Case{"TV5 Monde", "tv5monde"},
                          Case{"4K UHD Nature", "nature"}, Case{"Déjà Vu", "djvu"}, Case{"A&E: Live", "live"},
                          Case{"USA Network", ""}})
        EXPECT_EQ(name_key(c.name), c.key) << c.name;
    for (const Case& c : {Case{"CNN.us", "cnn"}, Case{"BBC.One.uk", "bbcone"}, Case{"Das.Erste.de", "daserste"},
                          Case{"WABC-DT.us", "wabcdt"}, Case{"Channel.1234", "1234"}})
        EXPECT_EQ(guide_id_key(c.name), c.key) << c.name;
    EXPECT_EQ(guide_id_country("CNN.us"), "US");
    EXPECT_EQ(guide_id_country("BBCOne.uk"), "UK");
    EXPECT_EQ(guide_id_country("ESPN.com"), "CO");
    EXPECT_EQ(guide_id_country("Channel.1234"), std::nullopt);
    EXPECT_EQ(call_signs("ABC 7 (WABC) New York KTLA wxyz KIDS5"), (std::vector<std::string>{"WABC", "KTLA", "KIDS"}));
    EXPECT_EQ(bracketed_call_signs("a (WABC) (x (KTLA) (KOMO"), (std::vector<std::string>{"WABC", "KTLA"}));
    EXPECT_EQ(parse_guide_links("http://a, nonsense\nhttps://b https://b HTTP://c ftp://d http://a"),
              (std::vector<std::string>{"http://a", "https://b", "http://a"}));
}

TEST(MatchingTest, ChannelsFindTheirGuideChannel) {
    const GuideIndex index = build_guide_index({{"cnn.us", {"CNN lower"}}, {"CNN.us", {"CNN"}},
                                                {"WABC.us", {"ABC Seven"}}, {"WABC-DT.us", {"WABC"}},
                                                {"KIDS-DT.us", {"Kids Five"}}, {"BBCOne.uk", {"BBC One"}}});
    auto channel = [](std::string name, std::optional<std::string> country, std::optional<std::string> guide) {
        Channel c;
        c.id = "x";
        c.name = std::move(name);
        c.country = std::move(country);
        c.guide_id = std::move(guide);
        return c;
    };
    struct Case {
        std::string what;
        Channel channel;
        std::optional<std::string> found;
    };
    const std::vector<Case> cases{
        {"name with its country", channel("US: CNN HD", "US", {}), "cnn.us"},
        {"name without a country scans every qualifier", channel("CNN", {}, {}), "cnn.us"},
        {"another country is not matched by name", channel("CNN", "CA", {}), std::nullopt},
        {"bracketed call sign prefers the digital id", channel("ABC 7 (WABC) New York", {}, {}), "WABC-DT.us"},
        {"a common word is no call sign", channel("KIDS 5", {}, {}), std::nullopt},
        {"a bracketed common word is", channel("Toons 5 (KIDS)", {}, {}), "KIDS-DT.us"},
        {"the guide id, whatever its case", channel("Other", {}, "Cnn.Us"), "cnn.us"},
        {"the empty name key matches nothing", channel("USA Network", {}, {}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(match_guide_channel(index, c.channel), c.found) << c.what;
}

TEST(CountryTest, Detection) {
    struct Case {
        std::string_view text;
        bool prefix;
        std::optional<std::string> code;
    };
    for (const Case& c : {Case{"US: CNN", false, "US"}, Case{"US CNN", false, "US"}, Case{"IN: Zee TV", false, "IN"},
                          Case{"IN THE NEWS", false, std::nullopt}, Case{"4K UHD NBC", true, std::nullopt},
                          Case{"VIP | FR | Cinema", true, "FR"}, Case{"EX-YU: Pink", true, "EXYU"},
                          Case{"CNN US", true, "US"}, Case{"SPORTS TV", true, std::nullopt},
                          Case{"UNITED STATES News", false, "US"}, Case{"españa | Cine", true, "ES"},
                          // Short prefixes that are no country code or alias name no country.
                          Case{"NEWS | Live", true, std::nullopt}, Case{"KIDS", true, std::nullopt},
                          Case{"NHL", true, std::nullopt}, Case{"PPV: Fight", true, std::nullopt},
                          Case{"UKR: Kanal", true, std::nullopt}, Case{"UK | Movies", true, "GB"}})
        EXPECT_EQ(country_from_text(c.text, c.prefix), c.code) << c.text;
    EXPECT_EQ(detect_country(std::nullopt, "cnn.us", "News", "CNN"), "US");
    EXPECT_EQ(detect_country(std::nullopt, "a.b.fr", "News", "Thing"), "FR");
    EXPECT_EQ(detect_country(std::nullopt, "x.1a", "Movies", "Thing"), std::nullopt);
    EXPECT_EQ(detect_country("ca;us", std::nullopt, "", ""), "CA");
    EXPECT_EQ(detect_country("xx", std::nullopt, "FR | Films", ""), "FR");
    // The detector remembers answers; texts that look alike at a glance (same length, same
    // first and last letters) keep their own.
    CountryDetector detector;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(detector.detect(std::nullopt, std::nullopt, "US | Movies", "A"), "US");
        EXPECT_EQ(detector.detect(std::nullopt, std::nullopt, "UK | Movies", "A"), "GB");
        EXPECT_EQ(detector.detect("ca", std::nullopt, "UK | Movies", "A"), "CA");
        EXPECT_EQ(detector.detect("fa", std::nullopt, "UK | Movies", "A"), "GB");
        EXPECT_EQ(detector.detect(std::nullopt, "x.fr", "Kids", "A"), "FR");
        EXPECT_EQ(detector.detect(std::nullopt, "x.de", "Kids", "A"), "DE");
    }
    EXPECT_EQ(parse_countries(""), std::vector<std::string>{});
    EXPECT_EQ(parse_countries("US, CA"), (std::vector<std::string>{"US", "CA"}));
    EXPECT_EQ(parse_countries("usa;canada,us us"), (std::vector<std::string>{"US", "CA", "US"}));
    EXPECT_EQ(parse_countries("UNITED STATES"), std::vector<std::string>{});
}

TEST(LanguageTest, SettingsAndDetection) {
    EXPECT_EQ(parse_hidden_languages("French"), std::vector<std::string>{"FRENCH"});
    EXPECT_EQ(parse_hidden_languages("fr, es"), (std::vector<std::string>{"FRENCH", "SPANISH"}));
    EXPECT_EQ(format_languages({"FRENCH", "SPANISH"}), "French, Spanish");
    EXPECT_EQ(detect_language("FR | Movies", "Film"), "FRENCH");
    EXPECT_EQ(detect_language("Movies", "TVA Nouvelles"), "FRENCH");
    EXPECT_EQ(detect_language("Sports", "RDS 2"), "FRENCH");
    EXPECT_EQ(detect_language("Movies", "TVAX"), std::nullopt);
    EXPECT_EQ(detect_language("News", "ICI RDI"), "FRENCH");
    EXPECT_EQ(detect_language("News", "CNN"), std::nullopt);
}

TEST(PinsTest, GamesOfPinnedTeamsAndLeagues) {
    const std::vector<std::string> pins = parse_pins("Maple Leafs, NHL");
    ASSERT_EQ(pins, (std::vector<std::string>{"Maple Leafs", "NHL"}));
    EXPECT_EQ(parse_pins(" , ,"), std::vector<std::string>{});
    struct Case {
        std::string_view title;
        std::optional<std::string> description, category;
        PinMatch match;
    };
    for (const Case& c : {Case{"NHL Hockey: Maple Leafs at Bruins", {}, "Sports", {true, 0}},
                          Case{"Maple Leafs Today", {}, "News", {false, 2}},
                          Case{"NHL: Bruins - Leafs", {}, {}, {true, 1}}, Case{"Leafs vs Bruins", {}, {}, {false, 2}},
                          Case{"Maple Leafs vs Bruins", {}, {}, {true, 0}},
                          Case{"Big game", "the Maple Leafs play", "Ice Hockey", {true, 0}}})
        EXPECT_EQ(match_pins(c.title, c.description, c.category, pins), c.match) << c.title;
    EXPECT_TRUE(match_pins("Hockey Night", {}, {}, {"night"}).matched);
    EXPECT_FALSE(is_sport(std::nullopt));
    EXPECT_TRUE(is_sport(std::string("DEPORTES")));
    EXPECT_TRUE(is_sport(std::string("Fútbol")));
    EXPECT_FALSE(is_sport(std::string("Drama")));
}

} // namespace
} // namespace nortavine::live_tv
