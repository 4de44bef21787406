// Entries from add-on streams, requests, subtitle thinning and the bounded reply readers.
#include "adapters/addon_replies.hpp"
#include "application/entries.hpp"
#include "nortavine/text/shown_text.hpp"
#include "nortavine/text/unicode.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace nortavine::sources {
namespace {

// An addon_request result is the type and id an add-on is asked with, as in
// /stream/movie/tt1.json. Without an episode, Movie gives "movie", while Series and Other both
// give "series". With an episode the type is "series" and the id is series id, season and number
// joined by colons without padding: season 2, episode 10 becomes tt0903747:2:10. Season 0 is
// passed through like any other.
TEST(AddonRequestOfATitle, TypeAndId) {
    const MediaRef film{MediaId{MediaIdKind::Imdb, "tt0133093"}, "Film", {}, {}, MediaKind::Movie};
    const MediaRef show{MediaId{MediaIdKind::Imdb, "tt0903747"}, "Show", {}, {}, MediaKind::Series};
    const MediaRef channel{MediaId{MediaIdKind::Channel, "ch1"}, "Channel", {}, {}, MediaKind::Other};
    EXPECT_EQ(addon_request(film, std::nullopt), (AddonRequest{"movie", "tt0133093"}));
    EXPECT_EQ(addon_request(show, std::nullopt), (AddonRequest{"series", "tt0903747"}));
    EXPECT_EQ(addon_request(channel, std::nullopt), (AddonRequest{"series", "ch1"}));
    EXPECT_EQ(addon_request(show, EpisodeRef{show.id, 2, 10}), (AddonRequest{"series", "tt0903747:2:10"}));
    // The episode's series names the request, whatever the title says.
    EXPECT_EQ(addon_request(film, EpisodeRef{show.id, 0, 1}), (AddonRequest{"series", "tt0903747:0:1"}));
}

TEST(WebAddresses, SchemeComparedWithoutCase) {
    for (std::string_view yes : {"http://a", "https://a", "HTTPS://A", "Http://", "https://"}) EXPECT_TRUE(is_http_url(yes)) << yes;
    // A leading blank is not skipped, and "https:" is refused because the prefix must be whole,
    // slashes included.
    for (std::string_view no : {"", "http:/a", "magnet:?xt=urn", "ftp://a", " https://a", "httpss://a", "https:"})
        EXPECT_FALSE(is_http_url(no)) << no;
}

// Passing {} leaves a field absent, while "" gives a field that is present but empty. The tests
// below depend on the difference.
Stream stream(std::optional<std::string> name, std::optional<std::string> title, std::optional<std::string> description,
              std::optional<std::string> url) {
    return Stream{std::move(name), std::move(title), std::move(description), std::move(url)};
}

TEST(SourceEntryFromStream, BuildsKeyNameTitleAndLabel) {
    const std::string addon = "https://addon.example/abc/manifest.json";
    // The index 2 becomes the "#2" of the key. The description is left out because a title is
    // present.
    auto entry = source_entry_from_stream(addon, "M", stream("X\nY", "P\nQ", "ignored", "https://cdn/v.mkv"), 2);
    ASSERT_TRUE(entry);
    // The bytes C2 B7 are the middle dot in UTF-8. A line feed turns into a space in the name, but
    // into " · " in the title.
    EXPECT_EQ(*entry, (SourceEntry{addon + "#2", "M", "M \xC2\xB7 X Y", "P \xC2\xB7 Q", "https://cdn/v.mkv", {}}));

    // The title is empty and the description absent, so the label "English dub" can come from the
    // name "Dual Audio" alone. The upper-case scheme is accepted and the address is passed on as
    // written.
    const auto labelled = source_entry_from_stream(addon, "M", stream("Dual Audio", "", {}, "HTTP://cdn/v"), 0);
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->labels, std::vector<std::string>{"English dub"});
    EXPECT_EQ(labelled->url, "HTTP://cdn/v");
}

TEST(SourceEntryFromStream, EdgeCases) {
    const std::string addon = "http://a/manifest.json";
    // A stream without an address, or with one that is not http or https, makes no entry at all.
    EXPECT_FALSE(source_entry_from_stream(addon, "M", stream("n", "t", {}, {}), 0));
    EXPECT_FALSE(source_entry_from_stream(addon, "M", stream("n", "t", {}, "magnet:?xt=urn:btih:abc"), 0));
    // An empty name counts like an absent one: the add-on's name stands alone, with no dangling
    // separator.
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("", "t", {}, "http://v"), 0)->name, "M");
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream({}, "t", {}, "http://v"), 0)->name, "M");
    // A lone line feed is not an empty name. The separator is added and the line feed becomes a
    // space, hence two blanks at the end.
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("\n", "t", {}, "http://v"), 0)->name, "M \xC2\xB7  ");
    // Just the line feed is replaced, so the carriage return of a Windows line end stays in the
    // name.
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("a\r\nb", "t", {}, "http://v"), 0)->name, "M \xC2\xB7 a\r b");
    // The description only stands in for an absent title.
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("n", "", "desc", "http://v"), 0)->title, "");
    // A description standing in for the title has its line feeds joined the same way.
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("n", {}, "d1\nd2", "http://v"), 0)->title, "d1 \xC2\xB7 d2");
    // Line feeds are replaced one by one and not collapsed, so a blank line leaves two separators
    // in a row.
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("n", "a\n\nb", {}, "http://v"), 0)->title,
              "a \xC2\xB7  \xC2\xB7 b");
    EXPECT_EQ(source_entry_from_stream(addon, "M", stream("n", {}, {}, "http://v"), 0)->title, "");
}

SubtitleEntry sub(std::string url, std::string lang) { return SubtitleEntry{std::move(url), std::move(lang), "", {}}; }

TEST(SubtitleThinning, ThreePerLanguageSixtyInAll) {
    // Counting by language, "eng" keeps 1, 2 and 4 and loses 5 and 7, and "fre" keeps 3 and 8.
    // "ENG" is compared as written and so has a count of its own, which lets 6 stay. The survivors
    // keep their order.
    std::vector<SubtitleEntry> entries{sub("1", "eng"), sub("2", "eng"), sub("3", "fre"), sub("4", "eng"),
                                       sub("5", "eng"), sub("6", "ENG"), sub("7", "eng"), sub("8", "fre")};
    thin_subtitles(entries);
    std::vector<std::string> urls;
    for (const auto& e : entries) urls.push_back(e.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"1", "2", "3", "4", "6", "8"}));

    std::vector<SubtitleEntry> many;
    // With 70 different languages the limit of three is never reached, so what cuts here is the
    // total alone: 0 to 59 stay.
    for (int i = 0; i < 70; ++i) many.push_back(sub(std::to_string(i), "lang" + std::to_string(i)));
    thin_subtitles(many);
    ASSERT_EQ(many.size(), 60u);
    EXPECT_EQ(many.back().url, "59");
}

TEST(SubtitleEntryOfAnAddon, LabelNamesTheAddon) {
    // The two types order their fields differently: Subtitle is id, address, language, and
    // SubtitleEntry is address, language, label, id. All are strings, so a mix-up would compile.
    const auto entry = subtitle_entry(Subtitle{"id7", "https://s/1.srt", "pob"}, "Open Subs");
    EXPECT_EQ(entry, (SubtitleEntry{"https://s/1.srt", "pob", "pob (Open Subs)", "id7"}));
}

// The bounded readers accept and refuse exactly what the protocol's own readers do.
TEST(BoundedReplyReaders, AgreeWithTheProtocolReaders) {
    // No outcome is written beside a body, because the protocol's reader is the measure. The list
    // covers streams given as arrays instead of objects, null and wrong types, a repeated member,
    // too many positions, trailing text and unknown members.
    const std::vector<std::string> streams{
        R"({"streams":[{"name":"a","url":"http://x"},{"title":null,"description":"d"}]})",
        R"({"streams":[["n","t","d","http://u"]]})",
        R"({"other":1})",
        R"(["streams-as-positional"])",
        R"([[{"url":"http://x"}]])",
        R"({"streams":null})",
        R"({"streams":[{"name":5}]})",
        R"({"streams":[{"name":"a","name":"b"}]})",
        R"({"streams":[["a","b","c","d","e"]]})",
        R"({"streams":[1]})",
        R"({"streams":[]} x)",
        R"({"streams":[{"url":"http://x","behaviorHints":{"bingeGroup":"g"},"infoHash":"abc"}]})",
        R"(not json)",
        "",
    };
    for (const auto& body : streams) {
        // These bodies stay far below the cap, so it cannot cause a difference between the two
        // readers.
        auto ours = read_stream_reply(body, kMaxStreamsPerReply);
        auto theirs = read_stream_response(body);
        // This must stay an ASSERT: once both sides agree, checking ours is enough to dereference
        // theirs as well.
        ASSERT_EQ(ours.has_value(), theirs.has_value()) << body;
        if (ours) {
            EXPECT_EQ(*ours, *theirs) << body;
        }
    }

    // No body holds more than two subtitles, so the thinning inside read_subtitle_reply has
    // nothing to remove and the lists can be compared whole.
    const std::vector<std::string> subtitles{
        R"({"subtitles":[{"id":"1","url":"http://s/1","lang":"eng"},{"url":"https://s/2"}]})",
        R"({"subtitles":[["9","http://s/3","fre"]]})",
        R"({"subtitles":[{"lang":"eng"}]})",
        R"({"subtitles":[{"url":"http://s","lang":null}]})",
        R"({"subtitles":[{"url":null}]})",
        R"({"subtitles":[{"url":"http://s","id":3}]})",
        R"({"subtitles":null})",
        R"({})",
    };
    for (const auto& body : subtitles) {
        auto ours = read_subtitle_reply(body);
        auto theirs = read_subtitles_response(body);
        ASSERT_EQ(ours.has_value(), theirs.has_value()) << body;
        if (ours) {
            EXPECT_EQ(*ours, *theirs) << body;
        }
    }
}

TEST(BoundedReplyReaders, KeepAtMostTheCapButCheckEverything) {
    std::string body = R"({"streams":[)";
    // The array is left open, so that one call below can close it at once and the other can first
    // append a malformed stream.
    for (int i = 0; i < 1500; ++i) body += std::string(i > 0 ? "," : "") + R"({"url":"http://v/)" + std::to_string(i) + "\"}";
    auto kept = read_stream_reply(body + "]}", kMaxStreamsPerReply);
    ASSERT_TRUE(kept);
    // The literal pins the value of kMaxStreamsPerReply: of the addresses 0 to 1499, those up to
    // 999 are kept.
    ASSERT_EQ(kept->size(), 1000u);
    EXPECT_EQ(kept->back().url, "http://v/999");
    // A malformed stream after the cap still fails the reply, as it fails the protocol's reader.
    EXPECT_FALSE(read_stream_reply(body + R"(,{"url":7}]})", kMaxStreamsPerReply));
}

// A hostile add-on's stream texts, as long as a reply may carry: they are cut as the reply is
// read on the worker, before the entry, its ranking texts or the picker's row work on them word by
// word or line by line.
TEST(BoundedReplyReaders, HostileStreamTextsAreCutWhileRead) {
    // Made by doubling: "a a a …" of 16 MiB, and 8 million line feeds as JSON writes them.
    std::string words = "a ";
    while (words.size() < (std::size_t{16} << 20)) words += words;
    // A backslash and an n, two characters, since a raw line feed is not allowed inside a JSON
    // string. Doubling ends at 16,777,216 bytes, which decode to 8,388,608 line feeds.
    std::string lines = "\\n";
    while (lines.size() < 16'000'000) lines += lines;
    // One word without a blank or line end, so the cut has to work inside a word too.
    const std::string big(std::size_t{1} << 20, 't');
    struct Case {
        const char* what;
        std::string fields; // JSON members of the stream beside its url
        std::function<std::string(const Stream&)> text;
        // Counted in Unicode scalars, not bytes.
        std::size_t limit;
    };
    const Case cases[] = {
        {"a 16 MiB name of one-letter words", R"("name":")" + words + '"',
         [](const Stream& s) { return s.name.value(); }, kShownTitleLength},
        {"an 8-million-line description", R"("description":")" + lines + '"',
         [](const Stream& s) { return s.description.value(); }, kShownOverviewLength},
        {"a 1 MiB title", R"("title":")" + big + '"', [](const Stream& s) { return s.title.value(); },
         kShownOverviewLength},
    };
    for (const Case& c : cases) {
        const auto kept = read_stream_reply(R"({"streams":[{"url":"https://v/1",)" + c.fields + "}]}", 1);
        ASSERT_TRUE(kept) << c.what;
        ASSERT_EQ(kept->size(), 1u) << c.what;
        const std::string text = c.text(kept->front());
        // The ellipsis is part of the limit: a cut text is limit minus one scalars and then "…".
        EXPECT_EQ(scalar_count(text), c.limit) << c.what;
        EXPECT_TRUE(text.ends_with("\u2026")) << c.what;
        // The entry made of it stays as small: the add-on's name, its name, its title with each
        // line end made " · ".
        const auto entry = source_entry_from_stream("https://a/manifest.json", "Add-on", kept->front(), 0);
        ASSERT_TRUE(entry) << c.what;
        // A scalar takes at most four bytes in UTF-8. The 16 leave room for "Add-on" and the
        // separator, ten bytes together.
        EXPECT_LE(entry->name.size(), 4 * kShownTitleLength + 16) << c.what;
        // The bound also holds for the text of line feeds, because the " · " that replaces one is
        // four bytes long.
        EXPECT_LE(entry->title.size(), 4 * kShownOverviewLength) << c.what;
    }
}

TEST(BoundedReplyReaders, SubtitlesAreThinnedWhileRead) {
    // The magnet address comes first to show that a dropped subtitle does not use up one of the
    // three "eng" places.
    std::string body = R"({"subtitles":[{"url":"magnet:x","lang":"eng"})";
    for (int i = 0; i < 5; ++i) body += R"(,{"url":"http://s/e)" + std::to_string(i) + R"(","lang":"eng"})";
    // A language for every subtitle, so that from here on the total of sixty is what stops the
    // list.
    for (int i = 0; i < 100; ++i) body += R"(,{"url":"http://s/l)" + std::to_string(i) + R"(","lang":"l)" + std::to_string(i) + "\"}";
    // A malformed subtitle after the sixtieth still fails the reply.
    EXPECT_FALSE(read_subtitle_reply(body + R"(,{"url":"http://s/late","lang":7}]})"));
    auto kept = read_subtitle_reply(body + "]}");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 60u);
    EXPECT_EQ((*kept)[0].url, "http://s/e0");
    EXPECT_EQ((*kept)[2].url, "http://s/e2");
    EXPECT_EQ((*kept)[3].url, "http://s/l0");
    // Three "eng" subtitles leave 57 places, filled by l0 to l56.
    EXPECT_EQ(kept->back().url, "http://s/l56");
}

} // namespace
} // namespace nortavine::sources
