// The readers of outside input: M3U playlists, XMLTV guides (in memory and from files, plain
// and gzip), the Xtream and Stalker replies and the provider entry, with hostile input.
#include "adapters/m3u.hpp"
#include "adapters/providers.hpp"
#include "adapters/stalker.hpp"
#include "adapters/xmltv.hpp"
#include "adapters/xtream.hpp"
#include "application/guides.hpp"
#include "heap_count.hpp"
#include "log_capture.hpp"
#include "nortavine/text/shown_text.hpp"
#include "nortavine/text/unicode.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

namespace nortavine::live_tv {
namespace {

using live_tv_testing::gzip;
using live_tv_testing::TempDir;

std::vector<Programme> programmes_of(std::string_view document, KeySet wanted, std::int64_t now) {
    MemoryByteSource source(document);
    return read_guide_programmes(source, wanted, now);
}

std::vector<std::string> titles_in_order(const std::vector<Programme>& programmes) {
    std::vector<std::string> out;
    for (const auto& p : programmes) out.push_back(p.title);
    return out;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// ---------------------------------------------------------------- M3U

TEST(M3uTest, ReadsEntriesWithTheirAttributes) {
    const std::string playlist =
        "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://guide/a.xml,http://other\"\r\n"
        "#EXTINF:-1 tvg-id=\"cnn.us\" tvg-logo=\"https://logo/cnn.png\" group-title=\"News\" tvg-chno=\"+5\","
        "CNN, International\r\n"
        "#EXTVLCOPT:http-user-agent=x\r\n"
        "http://stream/cnn\r\n"
        "#EXTINF:-1 tvg-logo='http://single' tvg-chno=\"-5\" catchup-days=\"7\" catchup=\"Append\","
        "Shifted\n"
        "http://stream/shift?x=1\n"
        "#EXTINF:-1 catchup-days=\"3\" catchup-source=\"?s={utc}&amp;e={utcend}\",Template\n"
        "https://stream/tpl\n"
        "#EXTINF:-1 catchup-days=\"0\" catchup=\"shift\",No archive\n"
        "HTTP://STREAM/upper\n"
        "#EXTINF:-1 timeshift=\"2\" catchup=\"fs\" tvg-chno=\"4294967296\",Flussonic\n"
        "rtmp://other/scheme\n"
        "http://stream/orphan\n"
        "#EXTINF:-1,\n"
        "http://stream/unnamed\n"
        "#EXTINF:-1 catchup-days=\"1\",Default without source\n"
        "http://stream/cnn\n";
    const PlaylistContent content = read_m3u_playlist(playlist);
    EXPECT_EQ(content.guide_address, std::nullopt) << "a byte-order mark keeps the first line from being a header";
    ASSERT_EQ(content.channels.size(), 5u);
    const Channel& cnn = content.channels[0];
    EXPECT_EQ(cnn.id, m3u_channel_id("http://stream/cnn"));
    EXPECT_EQ(cnn.name, "International");
    EXPECT_EQ(cnn.group, "News");
    EXPECT_EQ(cnn.logo, "https://logo/cnn.png");
    EXPECT_EQ(cnn.guide_id, "cnn.us");
    EXPECT_EQ(cnn.country, "US");
    EXPECT_EQ(cnn.number, 5u);
    EXPECT_FALSE(cnn.catch_up);
    const Channel& shifted = content.channels[1];
    EXPECT_EQ(shifted.logo, std::nullopt);
    EXPECT_EQ(shifted.number, std::nullopt);
    EXPECT_EQ(shifted.catch_up, CatchUp(ShiftCatchUp{7}));
    EXPECT_EQ(content.channels[2].catch_up, CatchUp(TemplateCatchUp{"?s={utc}&e={utcend}", false, 3}));
    EXPECT_EQ(content.channels[3].name, "Channel");
    EXPECT_FALSE(content.channels[4].catch_up) << "the default mode needs a source";
    EXPECT_EQ(content.channels[4].id, cnn.id) << "the same address gives the same id; both are kept";
}

TEST(M3uTest, HeadersAndLineEndings) {
    EXPECT_EQ(read_m3u_playlist("#EXTM3U x-tvg-url=\"http://b\"\n#EXTM3U\n").guide_address, std::nullopt);
    EXPECT_EQ(read_m3u_playlist("#EXTM3U x-tvg-url=\"http://b\"\n").guide_address, "http://b");
    EXPECT_EQ(read_m3u_playlist("#EXTM3U url-tvg=\"ftp://a\" x-tvg-url=\"http://b\"\n").guide_address, std::nullopt);
    EXPECT_TRUE(read_m3u_playlist("#EXTM3U\r#EXTINF:-1,A\rhttp://a\r").channels.empty())
        << "a carriage return alone does not end a line";
    EXPECT_EQ(read_m3u_playlist("#EXTINF:-1,A\r\nhttp://a").channels.size(), 1u);
    EXPECT_EQ(m3u_attribute("a=\"1\" ba=\"2\"", "a"), "1");
    EXPECT_EQ(m3u_attribute("x=\"\"", "x"), std::nullopt);
    EXPECT_EQ(m3u_attribute("x=\"open", "x"), std::nullopt);
}

TEST(M3uTest, PiecesOfAnySizeReadLikeTheWholeText) {
    const std::string playlist =
        "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://guide/a.xml\"\r\n"
        "#EXTINF:-1 tvg-id=\"cnn.us\" tvg-logo=\"https://logo/cnn.png\" group-title=\"Caf\xC3\xA9 News\","
        "CNN \xFF\xC3 Intl\r\n"
        "#EXTVLCOPT:x\r\n"
        "http://stream/cnn\r\n"
        "#EXTM3U x-tvg-url=\"http://guide/b.xml\"\n"
        "#EXTINF:-1 catchup-days=\"3\" catchup-source=\"?s={utc}&amp;e={utcend}\" tvg-chno=\"12\",Template\n"
        "https://stream/tpl\n"
        "#EXTINF:-1,Last without line feed\n"
        "http://stream/last";
    const PlaylistContent whole = read_m3u_playlist(playlist);
    ASSERT_EQ(whole.channels.size(), 3u);
    EXPECT_EQ(whole.guide_address, "http://guide/b.xml");
    EXPECT_EQ(whole.channels[0].name, "CNN \uFFFD\uFFFD Intl") << "bytes that are not UTF-8 read as U+FFFD";
    EXPECT_EQ(whole.channels[0].group, "Caf\u00e9 News");
    EXPECT_EQ(whole.channels[1].catch_up, CatchUp(TemplateCatchUp{"?s={utc}&e={utcend}", false, 3}));
    EXPECT_EQ(whole.channels[1].number, 12u);
    EXPECT_EQ(whole.channels[2].url, "http://stream/last");
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}}) {
        M3uReader reader;
        for (std::size_t at = 0; at < playlist.size(); at += step)
            reader.feed(std::string_view(playlist).substr(at, step));
        const PlaylistContent pieces = reader.finish();
        EXPECT_EQ(pieces.guide_address, whole.guide_address) << step;
        EXPECT_EQ(pieces.channels.to_vector(), whole.channels.to_vector()) << step;
    }
}

TEST(M3uTest, FileReadInPiecesMatchesTheWholeText) {
    TempDir dir;
    std::string playlist = "#EXTM3U\n";
    // Well past one read piece, with entries cut across the piece boundaries.
    for (int i = 0; i < 6000; ++i)
        playlist += fmt::format("#EXTINF:-1 tvg-id=\"c{0}\" group-title=\"US | News\",Channel {0}\nhttp://stream/{0}\n", i);
    write_file(dir.path() / "list.m3u", playlist);
    const auto read = read_m3u_file(dir.path() / "list.m3u");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->channels.to_vector(), read_m3u_playlist(playlist).channels.to_vector());
    EXPECT_EQ(read->channels.size(), 6000u);
    EXPECT_FALSE(read_m3u_file(dir.path() / "missing.m3u"));
}

TEST(M3uTest, BinaryNoiseYieldsNoChannels) {
    std::string noise;
    for (int i = 0; i < 100'000; ++i) noise.push_back(static_cast<char>((i * 7919) % 256));
    EXPECT_TRUE(read_m3u_playlist(noise).channels.empty());
}

// A hostile playlist, read in pieces as its file is: a line is kept only up to its bound, and a
// name, group or attribute is cut or left out as the line is read, so nothing long reaches the
// list, the lineup or the database, and the reader holds little more than one line's bound.
TEST(HostileProviderTest, PlaylistLinesNamesAndAttributesAreCutWhereTheyAreRead) {
    const std::string huge(std::size_t{16} << 20, 'n');
    const std::string long_text(9 * 1024, 'l'); // over every bound of a field, six within a line's
    const std::string title_cut = std::string(kShownTitleLength - 1, 'n') + "\u2026";
    std::string many = "#EXTM3U\n";
    for (std::size_t i = 1; i <= kMaxProviderChannels + 10; ++i)
        many += fmt::format("#EXTINF:-1,C{0}\nhttp://s/{0}\n", i);
    struct Case {
        const char* what;
        std::string playlist;
        std::size_t channels;
        std::function<void(const PlaylistContent&)> check;
    };
    const Case cases[] = {
        {"a 16 MiB line without a line feed", "#EXTINF:-1," + huge, 0, nullptr},
        {"a 16 MiB name", "#EXTINF:-1 tvg-id=\"a.us\" group-title=\"News\"," + huge + "\nhttp://s/a\n", 1,
         [&](const PlaylistContent& content) {
             EXPECT_EQ(content.channels[0].name, title_cut);
             EXPECT_EQ(content.channels[0].guide_id, "a.us");
             EXPECT_EQ(content.channels[0].group, "News");
         }},
        {"a 16 MiB address", "#EXTINF:-1,A\nhttp://s/" + huge + "\n#EXTINF:-1,B\nhttp://s/b\n", 1,
         [](const PlaylistContent& content) { EXPECT_EQ(content.channels[0].name, "B"); }},
        {"a 9 KiB name, group, logo, guide id, country and catch-up source",
         "#EXTINF:-1 tvg-logo=\"http://" + long_text + "\" tvg-id=\"" + long_text + "\" group-title=\"" + long_text +
             "\" tvg-country=\"" + long_text + "\" catchup-days=\"3\" catchup-source=\"http://" + long_text + "\"," +
             long_text + "\nhttp://s/a\n",
         1,
         [&](const PlaylistContent& content) {
             const Channel& channel = content.channels[0];
             EXPECT_EQ(scalar_count(channel.name), kShownTitleLength);
             EXPECT_TRUE(channel.name.ends_with("\u2026"));
             EXPECT_EQ(scalar_count(channel.group), kShownTitleLength);
             EXPECT_FALSE(channel.logo);
             EXPECT_FALSE(channel.guide_id);
             EXPECT_FALSE(channel.catch_up);
         }},
        {"a 16 MiB header", "#EXTM3U url-tvg=\"http://guide/a.xml\" x=\"" + huge + "\"\n#EXTINF:-1,A\nhttp://s/a\n", 1,
         [](const PlaylistContent& content) { EXPECT_EQ(content.guide_address, "http://guide/a.xml"); }},
        {"more channels than a provider may bring", many, kMaxProviderChannels,
         [](const PlaylistContent& content) {
             EXPECT_EQ(content.channels[kMaxProviderChannels - 1].name, fmt::format("C{}", kMaxProviderChannels));
         }},
    };
    for (const Case& c : cases) {
        std::optional<PlaylistContent> content;
        std::size_t most = 0;
        {
            testing_support::HeapCount heap(testing_support::HeapBytes::asked);
            M3uReader reader;
            for (std::size_t at = 0; at < c.playlist.size(); at += 256 * 1024)
                reader.feed(std::string_view(c.playlist).substr(at, 256 * 1024));
            content = reader.finish();
            most = heap.most_bytes();
        }
        ASSERT_EQ(content->channels.size(), c.channels) << c.what;
        if (c.check) c.check(*content);
        // A line's bound and the copies a line is read through, the list and its last record.
        EXPECT_LE(most, 8 * kM3uLineBytes + 3 * content->channels.held_bytes()) << c.what << ": held " << most;
    }
}

// ---------------------------------------------------------------- XMLTV

constexpr std::int64_t kNow = 1'700'000'000;

std::string programme(std::string_view channel, std::int64_t start, std::int64_t stop, std::string_view inner) {
    auto stamp = [](std::int64_t t) {
        const CivilTime c = civil_from_unix(t);
        return fmt::format("{:04}{:02}{:02}{:02}{:02}{:02} +0000", c.year, c.month, c.day, c.hour, c.minute, c.second);
    };
    return fmt::format("<programme start=\"{}\" stop=\"{}\" channel=\"{}\">{}</programme>\n", stamp(start), stamp(stop),
                       channel, inner);
}

TEST(XmltvTest, ProgrammePassKeepsWantedChannelsInTheWindow) {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n";
    doc += programme("a", kNow - 172800 - 100, kNow - 172800, "<title>stops at the low bound</title>");
    doc += programme("a", kNow - 172800 - 100, kNow - 172800 + 1, "<title>one second later</title>");
    doc += programme("a", kNow + 172800, kNow + 172900, "<title>starts at the high bound</title>");
    doc += programme("b", kNow, kNow + 60, "<title>unwanted</title>");
    doc += programme("a", kNow + 60, kNow, "<title>stop before start</title>");
    doc += programme("a", kNow, kNow + 60,
                     "<title> Tom &amp; Jerry &#233;t&#xE9; &nbsp;x &#x2019; </title><desc>  </desc>"
                     "<category>Sports</category><category>Other</category>");
    doc += programme("a", kNow, kNow + 60, "<title>  </title><title>second</title>");
    doc += programme("a", kNow, kNow + 60, "<title><![CDATA[hidden]]></title>");
    doc += programme("a", kNow, kNow + 60, "<title>Two <b>parts</b> text</title>");
    doc += "<programme start=\"20231114221320 +0000\" stop=\"20231114231320 +0000\" channel=\"a\"/>\n";
    doc += "</tv>\n";
    const auto found = programmes_of(doc, {"a"}, kNow);
    EXPECT_EQ(titles_in_order(found), (std::vector<std::string>{"one second later", "stop before start",
                                                       "Tom & Jerry été x \u2019", "Two"}));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[2].category, "Sports");
    EXPECT_EQ(found[2].description, std::nullopt);
    EXPECT_EQ(found[2].start, kNow);
    EXPECT_TRUE(programmes_of(doc, {}, kNow).empty());
}

TEST(XmltvTest, ChannelPassReadsChannelsWhereverTheyStand) {
    const std::string doc =
        "<tv><channel id=\" CNN.us \"><display-name>CNN</display-name><display-name> </display-name></channel>"
        + programme("x", kNow, kNow + 1, "<title>t</title>") +
        "<channel id=\"late.uk\"><display-name>Late &amp; Live</display-name></channel>"
        "<channel><display-name>no id</display-name></channel><channel id=\"   \"/><channel id=\"empty\"/></tv>";
    MemoryByteSource source(doc);
    const auto channels = read_guide_channels(source);
    EXPECT_EQ(channels, (std::vector<XmltvChannel>{{"CNN.us", {"CNN"}}, {"late.uk", {"Late & Live"}}}));
}

TEST(XmltvTest, Latin1GuidesAndBrokenBytes) {
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv>" +
                               programme("a", kNow, kNow + 60, "<title>caf\xE9</title>") + "</tv>";
    EXPECT_EQ(titles_in_order(programmes_of(latin1, {"a"}, kNow)), std::vector<std::string>{"café"});
    const std::string broken = "<tv>" + programme("a", kNow, kNow + 60, "<title>a\xFF\x01z</title>") +
                               programme("a", kNow, kNow + 60, "<title>next</title>") + "</tv>";
    EXPECT_EQ(titles_in_order(programmes_of(broken, {"a"}, kNow)), (std::vector<std::string>{"a\uFFFD\uFFFDz", "next"}));
}

TEST(XmltvTest, ReferencesAndCharactersAcrossChunkBoundariesReadWhole) {
    // Big enough for several of the reader's chunks, so that some references and some
    // two-byte characters are cut by a chunk's end.
    std::string doc = "<tv>";
    for (int i = 0; i < 6000; ++i)
        doc += programme("a", kNow + i, kNow + i + 1, fmt::format("<title>caf\u00e9 &amp; th\u00e9&nbsp;{}</title>", i % 10));
    doc += "</tv>";
    const auto found = programmes_of(doc, {"a"}, kNow);
    ASSERT_EQ(found.size(), 6000u);
    for (std::size_t i = 0; i < found.size(); ++i)
        ASSERT_EQ(found[i].title, fmt::format("caf\u00e9 & th\u00e9{}", i % 10)) << i;
}

TEST(XmltvTest, FaultsEndThePassWithWhatWasRead) {
    const std::string bare = "<tv>" + programme("a", kNow, kNow + 60, "<title>first</title>") +
                             programme("a", kNow, kNow + 60, "<title>Tom & Jerry</title>") +
                             programme("a", kNow, kNow + 60, "<title>never</title>") + "</tv>";
    EXPECT_EQ(titles_in_order(programmes_of(bare, {"a"}, kNow)), std::vector<std::string>{"first"});

    std::string nested = "<tv>" + programme("a", kNow, kNow + 60, "<title>before</title>");
    for (int i = 0; i < 100'000; ++i) nested += "<x>";
    EXPECT_EQ(titles_in_order(programmes_of(nested, {"a"}, kNow)), std::vector<std::string>{"before"});

    // Entities are never expanded: the references inside the declarations and in the text are
    // dropped, so the bomb costs nothing.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'k'; ++c)
        bomb += fmt::format("<!ENTITY {0} \"&{1};&{1};&{1};&{1};&{1};&{1};&{1};&{1};&{1};&{1};\">", c,
                            static_cast<char>(c - 1));
    bomb += "]><tv>" + programme("a", kNow, kNow + 60, "<title>x&k;y</title>") + "</tv>";
    EXPECT_EQ(titles_in_order(programmes_of(bomb, {"a"}, kNow)), std::vector<std::string>{"xy"});
}

// Hands the document out a few bytes at a time, so that every token is cut by a read.
class TrickleByteSource final : public ByteSource {
public:
    TrickleByteSource(std::string_view data, std::size_t step) : data_(data), step_(step) {}
    std::expected<std::size_t, std::string> read(char* buffer, std::size_t capacity) override {
        const std::size_t n = std::min({capacity, step_, data_.size() - at_});
        std::memcpy(buffer, data_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string_view data_;
    std::size_t step_;
    std::size_t at_ = 0;
};

TEST(XmltvTest, MarkupReadsAlikeWhateverPiecesTheSourceGives) {
    const std::string doc =
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n"
        "<!DOCTYPE tv [ <!ENTITY x \"]>&y;\"> <!-- ]> ' --> <!ATTLIST tv a CDATA '>]'> ]>\r\n"
        "<tv><!-- <programme> --><?pi <title> ?>\r\n"
        "<channel id='a&amp;b' ><display-name>A<!-- c -->&#x2019;B</display-name ></channel>\r\n" +
        programme("a&amp;b", kNow, kNow + 60,
                  "<title lang='en' note=\"1 > 0\">one\r\ntwo\rthree <![CDATA[<skipped>]]>&lt;&#233;&#0;&bogus;</title>"
                  "<desc>d&quot;&apos;&gt;</desc><category>\tc\t</category>") +
        "<programme channel=\"a&amp;b\" start='20231114221320 +0000' stop=\"20231114231320\n+0000\">"
        "<title>second</title></programme></tv>\r\n";
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{7}, doc.size()}) {
        TrickleByteSource source(doc, step);
        std::string fault;
        const auto found = read_guide_programmes(source, {"a&b"}, kNow, &fault);
        EXPECT_EQ(fault, "") << step;
        ASSERT_EQ(found.size(), 2u) << step;
        EXPECT_EQ(found[0], (Programme{"a&b", kNow, kNow + 60, "one\ntwo\nthree <\u00e9", "d\"'>", "c"})) << step;
        EXPECT_EQ(found[1].title, "second");
        TrickleByteSource again(doc, step);
        EXPECT_EQ(read_guide_channels(again), (std::vector<XmltvChannel>{{"a&b", {"A\u2019B"}}})) << step;
    }
}

TEST(XmltvTest, MalformedDocumentsStopWithTheirFaultAndKeepWhatCameBefore) {
    const std::string before = programme("a", kNow, kNow + 60, "<title>kept</title>");
    const std::string after = programme("a", kNow, kNow + 60, "<title>lost</title>");
    const struct {
        std::string middle;
        std::string fault;
    } cases[] = {
        {"<x></y>", "mismatched end tag"},
        {"<x a=\"<\"/>", "malformed tag"},
        {"<x a=\"1\" a=\"2\"/>", "a repeated attribute"},
        {"<x a=\"1\"b=\"2\"/>", "malformed tag"},
        {"<x a=1/>", "malformed tag"},
        {"<x a=\"&#x2019\"/>", "an '&' that does not start a reference"},
        {"<x>&" + std::string(41, 'n') + ";</x>", "an '&' that does not start a reference"},
        {"<!bogus>", "malformed markup"},
        {"<!DOCTYPE tv>", "a document type in the wrong place"},
        {"</tv><tv>", "an element after the document element"},
        {"</tv>text", "text outside the document element"},
    };
    for (const auto& c : cases) {
        const std::string doc = "<tv>" + before + c.middle + after + "</tv>";
        std::string fault;
        MemoryByteSource source(doc);
        EXPECT_EQ(titles_in_order(read_guide_programmes(source, {"a"}, kNow, &fault)), std::vector<std::string>{"kept"}) << c.middle;
        EXPECT_EQ(fault, c.fault) << c.middle;
    }
    const std::string whole = "<tv>" + before + after + "</tv>";
    for (std::size_t cut : {whole.find("lost") + 2, whole.rfind("<programme") + 5, whole.rfind("</programme>") + 4}) {
        std::string fault;
        MemoryByteSource source(std::string_view(whole).substr(0, cut));
        EXPECT_EQ(titles_in_order(read_guide_programmes(source, {"a"}, kNow, &fault)), std::vector<std::string>{"kept"}) << cut;
        EXPECT_FALSE(fault.empty()) << cut;
    }
    std::string unclosed = "<tv>" + before + "<!-- never closed";
    std::string fault;
    MemoryByteSource source(unclosed);
    EXPECT_EQ(titles_in_order(read_guide_programmes(source, {"a"}, kNow, &fault)), std::vector<std::string>{"kept"});
    EXPECT_EQ(fault, "the document ends inside a comment");
}

TEST(XmltvTest, FilesPlainAndGzipReadAlike) {
    TempDir dir;
    std::string doc = "<tv><channel id=\"a\"><display-name>A</display-name></channel>";
    for (int i = 0; i < 3000; ++i) doc += programme("a", kNow + i * 60, kNow + i * 60 + 60, fmt::format("<title>p{}</title>", i));
    doc += "</tv>";
    write_file(dir.path() / "plain.xml", doc);
    write_file(dir.path() / "packed.xml.gz", gzip(doc) + gzip("")); // two members
    auto plain = open_guide_file(dir.path() / "plain.xml");
    auto packed = open_guide_file(dir.path() / "packed.xml.gz");
    ASSERT_TRUE(plain && packed);
    const auto from_plain = read_guide_programmes(**plain, {"a"}, kNow);
    EXPECT_EQ(from_plain.size(), 2880u); // the ones inside two days
    EXPECT_EQ(read_guide_programmes(**packed, {"a"}, kNow), from_plain);

    const std::string whole = gzip(doc);
    write_file(dir.path() / "cut.xml.gz", whole.substr(0, whole.size() / 2));
    auto cut = open_guide_file(dir.path() / "cut.xml.gz");
    ASSERT_TRUE(cut);
    std::string fault;
    const auto partial = read_guide_programmes(**cut, {"a"}, kNow, &fault);
    EXPECT_EQ(fault, "incomplete deflate stream");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), from_plain.size());

    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv>" +
                               programme("a", kNow, kNow + 60, "<title>caf\xE9</title>") + "</tv>";
    write_file(dir.path() / "latin1.xml.gz", gzip(latin1));
    write_file(dir.path() / "latin1.xml", latin1);
    for (const char* name : {"latin1.xml", "latin1.xml.gz"}) {
        auto file = open_guide_file(dir.path() / name);
        ASSERT_TRUE(file);
        EXPECT_EQ(titles_in_order(read_guide_programmes(**file, {"a"}, kNow)), std::vector<std::string>{"caf\u00e9"}) << name;
    }

    std::string garbage = "\x1F\x8B";
    for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>(i * 31));
    write_file(dir.path() / "garbage.gz", garbage);
    auto broken = open_guide_file(dir.path() / "garbage.gz");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(read_guide_programmes(**broken, {"a"}, kNow).empty());
    EXPECT_FALSE(open_guide_file(dir.path() / "missing.xml"));
}

// A guide's texts are cut to the lengths the guide shows them as they are read: a gzip guide
// that inflates to 48 MiB of programmes whose title, description and category are 64 KiB each
// keeps a few KiB a programme, and the reader holds little more than that; the portal's guide
// the same. Before, each text was kept up to 64 KiB.
TEST(HostileProviderTest, GuideTextsAreCutToTheirShownLengthsAsTheyAreRead) {
    TempDir dir;
    const std::string text(64 * 1024, 'w');
    const std::string title = std::string(kShownTitleLength - 1, 'w') + "\u2026";
    const std::string description = std::string(kShownOverviewLength - 1, 'w') + "\u2026";
    std::string xml = "<tv>";
    std::string json = R"({"data":{"15":[)";
    std::size_t written = 0;
    for (int i = 0; xml.size() < (std::size_t{48} << 20); ++i, ++written) {
        xml += programme("a", kNow + i, kNow + i + 60,
                         "<title>" + text + "</title><desc>" + text + "</desc><category>" + text + "</category>");
        if (i < 40)
            json += fmt::format(R"({}{{"start_timestamp":{},"stop_timestamp":{},"name":"{}","descr":"{}","category":"{}"}})",
                                i == 0 ? "" : ",", kNow + i, kNow + i + 60, text, text, text);
    }
    xml += "</tv>";
    json += "]}}";
    write_file(dir.path() / "bomb.xml.gz", gzip(xml));
    const std::string spaced = "<tv>" + programme("a", kNow, kNow + 60, "<title>" + std::string(100 * 1024, ' ') +
                                                                        "\n Title </title>") + "</tv>";
    struct Case {
        const char* what;
        std::function<std::vector<Programme>()> read;
        std::size_t programmes;
    };
    const Case cases[] = {
        {"a gzip guide of 48 MiB",
         [&] {
             auto source = open_guide_file(dir.path() / "bomb.xml.gz");
             return source ? read_guide_programmes(**source, {"a"}, kNow) : std::vector<Programme>();
         },
         written},
        {"a portal's guide", [&] { return read_stalker_guide(json); }, 40},
    };
    for (const Case& c : cases) {
        std::vector<Programme> found;
        std::size_t most = 0;
        {
            testing_support::HeapCount heap(testing_support::HeapBytes::asked);
            found = c.read();
            most = heap.most_bytes();
        }
        ASSERT_EQ(found.size(), c.programmes) << c.what;
        std::size_t kept = 0;
        for (const Programme& p : found) {
            ASSERT_EQ(p.title, title) << c.what;
            ASSERT_EQ(p.description, description) << c.what;
            ASSERT_EQ(p.category, title) << c.what;
            kept += held_bytes(p);
        }
        EXPECT_LE(kept, found.size() * 3000) << c.what;
        // The reader's buffers (its piece, a text run, the decompressor's), and what it keeps.
        EXPECT_LE(most, (std::size_t{2} << 20) + 3 * kept) << c.what << ": held " << most;
    }
    // White space before a text takes none of its room.
    EXPECT_EQ(titles_in_order(programmes_of(spaced, {"a"}, kNow)), std::vector<std::string>{"Title"});
}

// What one guide keeps is bounded in bytes too: the pass ends with what it kept before the bound.
TEST(HostileProviderTest, AGuideKeepsNoMoreThanItsBound) {
    const std::string description(kShownOverviewLength, 'd');
    std::string xml = "<tv>";
    std::string json = R"({"data":{"15":[)";
    for (int i = 0; i < 1000; ++i) {
        xml += fmt::format("<channel id=\"c{}\"><display-name>{}</display-name></channel>", i, description);
        xml += programme("a", kNow + i, kNow + i + 60, "<title>Title</title><desc>" + description + "</desc>");
        json += fmt::format(R"({}{{"start_timestamp":{},"stop_timestamp":{},"name":"Title","descr":"{}"}})",
                            i == 0 ? "" : ",", kNow + i, kNow + i + 60, description);
    }
    xml += "</tv>";
    json += "]}}";
    constexpr std::size_t kBound = 256 * 1024;
    MemoryByteSource source(xml);
    std::string fault;
    const auto programmes = read_guide_programmes(source, {"a"}, kNow, &fault, kBound);
    MemoryByteSource again(xml);
    const auto channels = read_guide_channels(again, &fault, kBound);
    const auto portal = read_stalker_guide(json, kBound);
    EXPECT_EQ(fault, "") << "a bound is no fault";
    for (const auto* list : {&programmes, &portal}) {
        std::size_t kept = 0;
        for (const Programme& p : *list) kept += held_bytes(p);
        EXPECT_LE(kept, kBound);
        EXPECT_GT(kept, kBound - 3 * kShownOverviewLength);
        EXPECT_EQ(list->back().start, kNow + static_cast<std::int64_t>(list->size()) - 1) << "in document order";
    }
    std::size_t kept = 0;
    for (const XmltvChannel& channel : channels) {
        kept += sizeof channel + heap_bytes(channel.id);
        for (const std::string& name : channel.names) kept += sizeof name + heap_bytes(name);
    }
    EXPECT_LE(kept, kBound);
    EXPECT_GT(kept, kBound - 2 * kShownTitleLength * 4);
    EXPECT_LT(channels.size(), 1000u);
}

TEST(XmltvTest, ExtraGuideMatchesCandidatesAndDeletesItsFile) {
    TempDir dir;
    const std::string doc = "<tv><channel id=\"CNN.us\"><display-name>CNN</display-name></channel>"
                            "<channel id=\"BBC1.uk\"><display-name>BBC One</display-name></channel>" +
                            programme("CNN.us", kNow, kNow + 60, "<title>News</title>") +
                            programme("BBC1.uk", kNow, kNow + 60, "<title>Drama</title>") + "</tv>";
    const auto file = dir.path() / "live-tv-guide-0.download";
    write_file(file, gzip(doc));
    Channel cnn, bbc;
    cnn.id = "m1";
    cnn.name = "US: CNN";
    cnn.country = "US";
    bbc.id = "m2";
    bbc.name = "BBC One";
    bbc.guide_id = "bbc1.uk";
    const auto guide = read_extra_guide(file, {cnn, bbc}, KeySet{"m1"}, kNow);
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->aliases.size(), 1u);
    EXPECT_EQ(guide->aliases.at("m1"), "CNN.us");
    EXPECT_EQ(titles_in_order(guide->programmes), std::vector<std::string>{"News"});
    EXPECT_FALSE(std::filesystem::exists(file));
}

// ---------------------------------------------------------------- Xtream and Stalker replies

TEST(XtreamReplyTest, StreamsCategoriesAndClock) {
    const XtreamProvider provider{"http://x:8080", "a b", "p&=w"};
    const auto categories = read_xtream_categories(R"([{"category_id":3,"category_name":"News"},
        {"category_id":"4","category_name":5},{"category_name":"none"},{"category_id":"3","category_name":"Info"}])");
    EXPECT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories.at("3"), "Info");
    const auto streams = read_xtream_streams(R"([
        {"stream_id":1234,"name":"  BBC One  ","category_id":"3","tv_archive":1,"tv_archive_duration":"7",
         "epg_channel_id":"bbc1.uk","stream_icon":"https://i/logo.png","num":"+5"},
        {"stream_id":"ab-12","name":"Two","category_id":3,"tv_archive":"1","tv_archive_duration":"7.5",
         "epg_channel_id":"","stream_icon":"HTTP://I/X","num":"5.0"},
        {"stream_id":"9","name":7},{"name":"no id"},
        {"stream_id":"8","name":"Three","tv_archive":"true","tv_archive_duration":3,"num":"4294967296"}])",
                                             categories, provider);
    ASSERT_TRUE(streams && *streams);
    const auto& channels = **streams;
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].id, "x1234");
    EXPECT_EQ(channels[0].name, "BBC One");
    EXPECT_EQ(channels[0].group, "Info");
    EXPECT_EQ(channels[0].url, "http://x:8080/live/a%20b/p%26%3Dw/1234.ts");
    EXPECT_EQ(channels[0].logo, "https://i/logo.png");
    EXPECT_EQ(channels[0].guide_id, "bbc1.uk");
    EXPECT_EQ(channels[0].country, "GB");
    EXPECT_EQ(channels[0].catch_up, CatchUp(XtreamCatchUp{"1234", 7}));
    EXPECT_EQ(channels[0].number, 5u);
    EXPECT_EQ(channels[1].id, "xab12");
    EXPECT_EQ(channels[1].url, "http://x:8080/live/a%20b/p%26%3Dw/ab-12.ts");
    EXPECT_FALSE(channels[1].catch_up);
    EXPECT_FALSE(channels[1].logo);
    EXPECT_FALSE(channels[1].guide_id);
    EXPECT_FALSE(channels[1].number);
    EXPECT_FALSE(channels[2].catch_up);
    EXPECT_FALSE(channels[2].number);
    auto not_array = read_xtream_streams(R"({"user_info":{"auth":0}})", categories, provider);
    ASSERT_TRUE(not_array);
    EXPECT_FALSE(*not_array);
    EXPECT_FALSE(read_xtream_streams("[{", categories, provider));

    auto offset = [](std::string time_now, std::string stamp) {
        return server_clock_offset(R"({"server_info":{"time_now":)" + time_now + R"(,"timestamp_now":)" + stamp + "}}");
    };
    const std::int64_t noon = 1714564800; // 2024-05-01 12:00:00 UTC
    EXPECT_EQ(offset("\"2024-05-01 14:07:00\"", std::to_string(noon)), 7200);
    EXPECT_EQ(offset("\"2024-05-01 12:07:30\"", std::to_string(noon)), 900);
    EXPECT_EQ(offset("\"2024-05-01 11:52:30\"", std::to_string(noon)), -900);
    EXPECT_EQ(offset("\"2024-05-01 12:07:29\"", std::to_string(noon)), 0);
    EXPECT_EQ(offset("20240501140700", std::to_string(noon)), 0);
    EXPECT_EQ(offset("\"2024-05-01 14:07\"", std::to_string(noon)), 0);
    EXPECT_EQ(server_clock_offset("[]"), 0);
}

TEST(StalkerReplyTest, PortalAddressesCommandsAndGuide) {
    EXPECT_EQ(stalker_portal_candidates(" http://p:80/c/ "),
              (std::vector<std::string>{"http://p:80/c", "http://p:80", "http://p:80/stalker_portal",
                                        "http://p:80/portal", "http://p:80/ministra"}));
    EXPECT_EQ(stalker_portal_candidates("http://p").size(), 4u);
    const auto headers = stalker_headers(StalkerSession{"http://p", "00:1A:79:12:34:56", "", {}});
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[2].second, "mac=00%3A1A%3A79%3A12%3A34%3A56; stb_lang=en; timezone=UTC");
    EXPECT_EQ(stalker_headers(StalkerSession{"http://p", "m", "tok", {}}).back().second, "Bearer tok");
    EXPECT_EQ(stream_address_from_command("ffmpeg https://a/b c"), "https://a/b");
    EXPECT_EQ(stream_address_from_command("rtmp://a/b"), std::nullopt);
    EXPECT_EQ(stream_address_from_command("x https://a y http://b z"), "http://b");
    const auto guide = read_stalker_guide(R"({"data":{"15":[
        {"start_timestamp":"1700000000","stop_timestamp":1700003600,"name":" News ","descr":"  ","category":" Sport "},
        {"start_timestamp":"1.5e9","stop_timestamp":1,"name":"skipped"},
        {"start_timestamp":1,"stop_timestamp":2,"name":"  "}], "x":"not a list"}})");
    ASSERT_EQ(guide.size(), 1u);
    EXPECT_EQ(guide[0], (Programme{"s15", 1700000000, 1700003600, "News", std::nullopt, " Sport "}));
    EXPECT_TRUE(read_stalker_guide(R"({"data":[]})").empty());
}

// A portal's pages list a channel again; such a repeat is dropped, while another id that only
// shares the kept hash of an earlier one is a channel of its own, kept with a word in the log.
TEST(StalkerReplyTest, ChannelsWhoseIdsShareAHashAreKeptAndRepeatsDropped) {
    const auto page = [](std::initializer_list<const char*> ids) {
        std::string data;
        for (const char* id : ids) {
            if (!data.empty()) data += ',';
            data += fmt::format(R"({{"id":"{}","name":"Channel {}","cmd":"ffrt http://tv.example/{}"}})", id, id, id);
        }
        return R"({"total_items":9,"data":[)" + data + "]}";
    };
    struct Case {
        const char* what;
        std::uint64_t (*hash)(std::string_view);
        std::vector<std::string> kept;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"the kept hash", &stalker_id_hash, {"s1", "s2", "s3"}, 0},
        {"every id sharing one hash", [](std::string_view) -> std::uint64_t { return 7; }, {"s1", "s2", "s3"}, 2},
    };
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        StalkerChannels read;
        read.id_hash = c.hash;
        EXPECT_EQ(read_stalker_channel_page(page({"1", "2", "1"}), read).added, 2u) << c.what;
        EXPECT_EQ(read_stalker_channel_page(page({"2", "3", "3"}), read).added, 1u) << c.what;
        std::vector<std::string> ids;
        for (const Channel& channel : read.channels.to_vector()) ids.push_back(channel.id);
        EXPECT_EQ(ids, c.kept) << c.what;
        const auto lines = log.lines();
        EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(
                      lines, std::string("[live-tv] two channel ids of the portal share a hash; both channels are kept"))),
                  c.warnings)
            << c.what;
    }
}

// The groups a provider names are bounded as its channels are: past the bound a category or
// genre only renames one already known, names are cut to the length the guide shows, and an id
// longer than a channel's may be names nothing.
TEST(HostileProviderTest, CategoriesAndGenresKeepTheirBound) {
    const std::string long_name(9 * 1024, 'g');
    const std::string long_id(kMaxChannelKey + 1, '7');
    struct Case {
        const char* what;
        const char *id, *name;
        std::function<KeyMap<std::string>(std::string_view)> read;
    };
    const Case cases[] = {
        {"Xtream categories", "category_id", "category_name", [](std::string_view r) { return read_xtream_categories(r); }},
        {"Stalker genres", "id", "title", [](std::string_view r) { return read_stalker_genres(r); }},
    };
    for (const Case& c : cases) {
        // An id too long to name anything, the bound and five more, and a long new name of the first.
        std::string reply = fmt::format(R"([{{"{}":"{}","{}":"x"}})", c.id, long_id, c.name);
        for (std::size_t i = 1; i <= kMaxProviderGroups + 5; ++i)
            reply += fmt::format(R"(,{{"{}":{},"{}":"Group {}"}})", c.id, i, c.name, i);
        reply += fmt::format(R"(,{{"{}":"1","{}":"{}"}}])", c.id, c.name, long_name);
        const KeyMap<std::string> groups = c.read(reply);
        EXPECT_EQ(groups.size(), kMaxProviderGroups) << c.what;
        EXPECT_EQ(groups.count(std::to_string(kMaxProviderGroups + 1)), 0u) << c.what;
        ASSERT_EQ(groups.count("1"), 1u) << c.what;
        EXPECT_EQ(groups.at("1"), std::string(kShownTitleLength - 1, 'g') + "\u2026") << c.what;
        EXPECT_EQ(groups.at(std::to_string(kMaxProviderGroups)), fmt::format("Group {}", kMaxProviderGroups)) << c.what;
    }
}

// ---------------------------------------------------------------- the provider entry

TEST(ProviderEntryTest, StoredTextRoundTripsAndOldFormsLoad) {
    ProviderList list{{Saved{0, M3uProvider{"http://a/\"q\""}}, Saved{3, XtreamProvider{"http://x", "u", "p"}},
                       Saved{4, StalkerProvider{"http://p/c", "00:1A:79:12:34:56"}}},
                      {}};
    const std::string text = write_provider_list(list);
    EXPECT_TRUE(text.starts_with(R"([{"slot":0,"provider":{"type":"m3u","url":"http://a/\"q\""}},{"slot":3,)")) << text;
    EXPECT_EQ(read_provider_list(text), list);
    list.guides = "http://user:pass@g/epg.xml";
    EXPECT_EQ(read_provider_list(write_provider_list(list)), list);
    EXPECT_EQ(read_provider_list(R"({"url":"http://old","type":"m3u"})"),
              (ProviderList{{Saved{0, M3uProvider{"http://old"}}}, {}}));
    EXPECT_EQ(read_provider_list(R"([{"provider":{"type":"m3u","url":"u","extra":[1]},"slot":2,"x":{}}])"),
              (ProviderList{{Saved{2, M3uProvider{"u"}}}, {}}));
    for (std::string_view bad : {R"([{"slot":-1,"provider":{"type":"m3u","url":"u"}}])",
                                 R"([{"slot":1.5,"provider":{"type":"m3u","url":"u"}}])",
                                 R"([{"slot":1,"provider":{"type":"M3U","url":"u"}}])",
                                 R"([{"slot":1,"provider":{"type":"m3u","url":"u"}})", R"([] x)", "garbage"})
        EXPECT_EQ(read_provider_list(bad), ProviderList{}) << bad;
}

TEST(ProviderEntryTest, FormFields) {
    auto provider = [](FormFields fields) { return provider_from_fields(fields); };
    EXPECT_EQ(provider({{"m3u", " HTTPS://Host/list/// "}, {"server", "x"}, {"username", "u"}, {"password", "p"}}),
              Provider(M3uProvider{"https://Host/list"}));
    EXPECT_EQ(provider({{"m3u", "a b"}, {"server", "x"}, {"username", "u"}, {"password", "p"}}).error().message,
              "That playlist address isn't valid.");
    EXPECT_EQ(provider({{"m3u", "   "}}).error().message,
              "Enter a playlist URL, the Xtream server, username and password, or a Stalker portal and MAC address.");
    EXPECT_EQ(provider({{"portal", "p/c/"}}).error().message,
              "Enter the MAC address registered with your portal, e.g. 00:1A:79:12:34:56.");
    for (std::string_view mac : {"00-1a-79-12-34-56", "001a79123456", "00 1A 79 12 34 56"})
        EXPECT_EQ(provider({{"portal", "p/c/"}, {"mac", std::string(mac)}}),
                  Provider(StalkerProvider{"http://p/c", "00:1A:79:12:34:56"}));
    EXPECT_FALSE(provider({{"portal", "p"}, {"mac", "001a7912345"}}));
    EXPECT_EQ(provider({{"server", "x:8080/"}, {"username", " u "}, {"password", " p w "}}),
              Provider(XtreamProvider{"http://x:8080", "u", "p w"}));
    EXPECT_EQ(provider({{"server", "///"}, {"username", "u"}, {"password", "p"}}).error().message,
              "That server address isn't valid.");
    EXPECT_EQ(normalize_address("ftp://host/list"), std::nullopt);
    EXPECT_EQ(normalize_address("Http://h"), "http://h");
    EXPECT_EQ(provider_label(M3uProvider{"http://user:secret@host:81/x"}), "M3U playlist on host:81");
    EXPECT_EQ(provider_label(XtreamProvider{"plain/x", "u", "p"}), "Xtream Codes on plain");
    EXPECT_EQ(provider_label(StalkerProvider{"http://portal/c", "m"}), "Stalker portal on portal");
}

} // namespace
} // namespace nortavine::live_tv
