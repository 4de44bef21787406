// Credentials stay in the module: sources, pages, favourites, the card and the files carry no
// user name, password or key; references resolve to the address the provider accepts, only for
// the account's own providers; the card masks credentials in extra guide links and reads a
// masked link sent back as the link it stands for.
#include "application/addresses.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

namespace nortavine::live_tv_testing {
namespace {

using live_tv::mask_address;
using live_tv::parse_reference;
using live_tv::write_reference;

// Texts no other part of the fixtures holds, so a find is a leak.
constexpr std::string_view kUser = "viewer-u7q";
constexpr std::string_view kPassword = "s3cr3t-pw9";
constexpr std::string_view kToken = "tok-k4z";

// Every text of what the services hand out, one after another.
struct Outgoing {
    std::string text;
    void add(const std::string& part) { (text += part) += '\n'; }
    void add(const std::optional<std::string>& part) {
        if (part) add(*part);
    }
    void add(const MediaRef& ref) {
        add(ref.id.value);
        add(ref.title);
        add(ref.poster);
    }
};

void serve_xtream_with_secrets(FakeProvider& server) {
    const std::string base = fmt::format("/player_api.php?username={}&password={}", kUser, kPassword);
    server.serve(base, R"({"server_info":{"time_now":"2023-11-14 22:13:20","timestamp_now":1700000000}})");
    server.serve(base + "&action=get_live_categories", R"([{"category_id":"3","category_name":"News"}])");
    server.serve(base + "&action=get_live_streams",
                 fmt::format(R"([{{"stream_id":7,"name":"CNN","category_id":3,"epg_channel_id":"cnn.us","tv_archive":1,
                      "tv_archive_duration":"3","stream_icon":"{0}/logo.png?password={1}"}},
                     {{"stream_id":8,"name":"BBC","category_id":"3","stream_icon":"{0}/bbc.png"}}])",
                             server.address(), kPassword));
    server.serve(fmt::format("/xmltv.php?username={}&password={}", kUser, kPassword),
                 fmt::format("<tv><programme start=\"{}\" stop=\"{}\" channel=\"cnn.us\"><title>News hour</title>"
                             "</programme></tv>",
                             stamp(kNow - 3600), stamp(kNow + 3600)),
                 200, "application/xml");
    server.serve(fmt::format("/live/{}/{}/7.ts", kUser, kPassword), "live stream bytes", 200, "video/mp2t");
}

// GET of an address the fake servers answer; the body, or the status when it is not 200.
std::string fetch(const std::string& address) {
    const auto path = address.find('/', address.find("://") + 3);
    httplib::Client client(address.substr(0, path));
    auto reply = client.Get(address.substr(path));
    if (!reply) return "no answer";
    return reply->status == 200 ? reply->body : "status " + std::to_string(reply->status);
}

TEST(ReferencesTest, NothingThatLeavesTheModuleCarriesTheCredentials) {
    Harness harness;
    harness.now = kNow;
    FakeProvider server;
    serve_xtream_with_secrets(server);
    ASSERT_EQ(submit(harness, {{"server", server.address()}, {"username", std::string(kUser)},
                               {"password", std::string(kPassword)}}),
              "Live TV connected: 2 channels.");
    const std::string guide_link = fmt::format("http://{}:{}@{}/epg.xml?token={}", kUser, kPassword,
                                               server.address().substr(7), kToken);
    ASSERT_EQ(submit(harness, {{"guides", guide_link}}),
              "1 extra guide(s) will load in the background when you open Live TV.");

    Outgoing out;
    PageRequest request;
    request.identity = signed_in();
    ASSERT_TRUE(harness.run(harness.page()->page_action(request, "fav:x7")));
    const GuideRegion region = harness.guide(signed_in());
    ASSERT_EQ(region.channels.size(), 2u);
    for (const auto& row : region.channels) {
        out.add(row.channel);
        out.add(row.logo);
        for (const auto& cell : row.programmes)
            if (cell.replay) out.add(*cell.replay);
    }
    EXPECT_FALSE(region.channels[0].channel.poster) << "a logo whose address holds the password is dropped";
    EXPECT_EQ(region.channels[1].channel.poster, server.address() + "/bbc.png");
    auto favourites = harness.run(harness.favourites()->favorite_channels(signed_in()));
    ASSERT_TRUE(favourites.is_ready());
    for (const auto& item : favourites.value()) out.add(item.title);

    std::vector<std::string> handed_out;
    for (const std::string value : {"x7", "x8", "x7_t1699996400_1699998200"}) {
        MediaRef title;
        title.id = MediaId{MediaIdKind::Channel, value};
        auto sources = harness.run(harness.sources()->sources(signed_in(), title, std::nullopt));
        ASSERT_TRUE(sources.is_ready()) << value;
        for (const auto& entry : sources.value()) {
            for (const auto& part : {entry.key, entry.provider, entry.name, entry.title, entry.url}) out.add(part);
            handed_out.push_back(entry.url);
        }
    }
    EXPECT_EQ(handed_out, (std::vector<std::string>{"iptv://0/live/7.ts", "iptv://0/live/8.ts",
                                                     "iptv://0/timeshift/30/2023-11-14:21-13/7.ts"}));
    auto card = harness.run(harness.connection()->card(signed_in()));
    ASSERT_TRUE(card);
    out.add(card->status);
    for (const auto& field : card->fields) out.add(field.value);
    for (const auto& action : card->actions) out.add(action.label);

    for (std::string_view secret : {kUser, kPassword, kToken})
        EXPECT_EQ(out.text.find(secret), std::string::npos) << secret << " in:\n" << out.text;
    harness.settle();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(harness.data_folder())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        for (std::string_view secret : {kUser, kPassword, kToken})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path();
    }

    // The reference resolves to the address the provider accepts.
    auto live = harness.run(harness.addresses()->resolve(signed_in(), handed_out[0]));
    ASSERT_TRUE(live) << live.error().message;
    EXPECT_EQ(*live, fmt::format("{}/live/{}/{}/7.ts", server.address(), kUser, kPassword));
    EXPECT_EQ(fetch(*live), "live stream bytes");
    auto past = harness.run(harness.addresses()->resolve(signed_in(), "IPTV://0/timeshift/30/2023-11-14:21-13/7.ts"));
    ASSERT_TRUE(past) << past.error().message;
    EXPECT_EQ(*past, fmt::format("{}/timeshift/{}/{}/30/2023-11-14:21-13/7.ts", server.address(), kUser, kPassword));
}

TEST(ReferencesTest, AnM3uPlaylistsCredentialsStayInTheModuleToo) {
    Harness harness;
    harness.now = kNow;
    FakeProvider server;
    const std::string query = fmt::format("?username={}&password={}&type=m3u", kUser, kPassword);
    const std::string own = fmt::format("{}/{}/{}/9", server.address(), kUser, kPassword);
    server.serve("/get.php" + query,
                 "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.us\" catchup-days=\"2\" catchup=\"shift\",Own\n" + own +
                     "\n#EXTINF:-1 tvg-id=\"b.us\",Plain\nhttp://stream/plain\n",
                 200, "text/plain");
    ASSERT_EQ(submit(harness, {{"m3u", server.address() + "/get.php" + query}}), "Live TV connected: 2 channels.");
    const std::string own_id = live_tv::m3u_channel_id(own);
    auto source = [&](std::string value) {
        MediaRef title;
        title.id = MediaId{MediaIdKind::Channel, std::move(value)};
        auto sources = harness.run(harness.sources()->sources(signed_in(), title, std::nullopt));
        return sources.is_ready() ? sources.value().at(0).url : std::string("(none)");
    };
    EXPECT_EQ(source(own_id), "iptv://0/channel/" + own_id);
    EXPECT_EQ(source(live_tv::m3u_channel_id("http://stream/plain")), "http://stream/plain");
    const std::string past = source(own_id + "_t1699990000_1699993600");
    EXPECT_EQ(past, "iptv://0/catch-up/" + own_id + "/1699990000/1699993600");

    EXPECT_EQ(harness.run(harness.addresses()->resolve(signed_in(), "iptv://0/channel/" + own_id)).value_or(""), own);
    harness.now = kNow + 5;
    EXPECT_EQ(harness.run(harness.addresses()->resolve(signed_in(), past)).value_or(""),
              own + fmt::format("?utc=1699990000&lutc={}", kNow + 5));
}

TEST(ReferencesTest, ResolvingRefusesWhatIsNotTheAccountsOwn) {
    Harness harness;
    FakeProvider server;
    serve_xtream_with_secrets(server);
    ASSERT_EQ(submit(harness, {{"server", server.address()}, {"username", std::string(kUser)},
                               {"password", std::string(kPassword)}}),
              "Live TV connected: 2 channels.");
    struct Case {
        IdentityState identity;
        std::string reference;
        ServiceErrorKind kind;
    };
    const std::string reference = "iptv://0/live/7.ts";
    ASSERT_TRUE(harness.run(harness.addresses()->resolve(signed_in(), reference)));
    const std::vector<Case> cases{
        {IdentityState::anonymous(), "iptv://0/live/7.ts", ServiceErrorKind::NotFound},
        {signed_in(), "iptv://4/live/7.ts", ServiceErrorKind::NotFound},           // no provider in slot 4
        {signed_in(), "iptv://0/channel/x99", ServiceErrorKind::NotFound},         // no such channel
        {signed_in(), "iptv://0/channel/p3x7", ServiceErrorKind::Invalid},         // a channel of another slot
        {signed_in(), "iptv://x/live/7.ts", ServiceErrorKind::Invalid},
        {signed_in(), "iptv://+0/live/7.ts", ServiceErrorKind::Invalid},
        {signed_in(), "iptv://0/other/7.ts", ServiceErrorKind::Invalid},
        {signed_in(), "iptv://0/live/", ServiceErrorKind::Invalid},
        {signed_in(), "iptv://0/channel/x7/../x8", ServiceErrorKind::Invalid},
        {signed_in(), "iptv://0/catch-up/x7/1/two", ServiceErrorKind::Invalid},
        {signed_in(), "iptv://0/live/7.ts\n", ServiceErrorKind::Invalid},
        {signed_in(), "plex://0/live/7.ts", ServiceErrorKind::Invalid},
        {signed_in(), "http://127.0.0.1/live/7.ts", ServiceErrorKind::Invalid},
    };
    for (const auto& c : cases) {
        auto answer = harness.run(harness.addresses()->resolve(c.identity, c.reference));
        ASSERT_FALSE(answer) << c.reference;
        EXPECT_EQ(answer.error().kind, c.kind) << c.reference;
        EXPECT_EQ(answer.error().message.find(kPassword), std::string::npos);
    }
    // Once the provider is removed its references lead nowhere.
    ASSERT_EQ(harness.run(harness.connection()->action(signed_in(), "remove:0")).value_or(""),
              "Removed Xtream Codes on " + server.address().substr(7) + ".");
    auto gone = harness.run(harness.addresses()->resolve(signed_in(), reference));
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, ServiceErrorKind::NotFound);
    EXPECT_EQ(gone.error().message, "That IPTV provider is no longer connected.");
}

TEST(ReferencesTest, ReferencesReadBackAsWritten) {
    for (const std::string text : {"iptv://0/live/7.ts", "iptv://12/movie/a b/c?.mkv", "iptv://1/series/9.mp4",
                                   "iptv://0/timeshift/60/2023-11-15:00-13/7.ts", "iptv://3/channel/p3m0123abcd",
                                   "iptv://0/catch-up/x7/-5/1700000000"}) {
        auto parsed = parse_reference(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(write_reference(*parsed), text);
    }
    EXPECT_FALSE(parse_reference("iptv://4294967296/live/1.ts"));
    EXPECT_FALSE(parse_reference("iptv:///live/1.ts"));
    EXPECT_FALSE(parse_reference("iptv://0"));
}

TEST(GuideLinkMaskTest, CredentialsInLinksAreMasked) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://guides.example/epg.xml.gz", "https://guides.example/epg.xml.gz"},
        {"http://me:pa ss@host:8080/epg.xml", "http://****:****@host:8080/epg.xml"},
        {"http://me@host/epg.xml", "http://****@host/epg.xml"},
        {"http://a:b:c@d@host/x", "http://****:****@host/x"},
        {"http://host/xmltv.php?username=me&password=p%26w&x=1",
         "http://host/xmltv.php?username=****&password=****&x=1"},
        {"http://host/e?USER=me;Pass=pw;token=t&key=k&mac=00:1A&api_key=z&other=v",
         "http://host/e?USER=****;Pass=****;token=****&key=****&mac=****&api_key=****&other=v"},
        {"http://host/e?token=&keyword=news&monkey=1", "http://host/e?token=&keyword=news&monkey=1"},
        {"http://host/p@th?x=1#password=frag", "http://host/p@th?x=1#password=frag"},
        {"http://host/e?a=1&pass%77ord=pw", "http://host/e?a=1&pass%77ord=****"},
    };
    for (const auto& [link, masked] : cases) EXPECT_EQ(mask_address(link), masked) << link;
}

TEST(GuideLinkMaskTest, TheCardShowsMaskedLinksAndKeepsThemWhenSentBack) {
    Harness harness;
    FakeProvider server;
    server.serve("/a.m3u", "#EXTM3U\n#EXTINF:-1,A\nhttp://stream/a\n", 200, "text/plain");
    ASSERT_EQ(submit(harness, {{"m3u", server.address() + "/a.m3u"}}), "Live TV connected: 1 channels.");
    const std::string first = fmt::format("http://{}:{}@guides.example/epg.xml?token={}", kUser, kPassword, kToken);
    const std::string second = fmt::format("https://guides.example/xmltv.php?username={}&password={}", kUser, kPassword);
    ASSERT_EQ(submit(harness, {{"guides", first + ", " + second}}),
              "2 extra guide(s) will load in the background when you open Live TV.");
    auto guides_field = [&] {
        auto card = harness.run(harness.connection()->card(signed_in()));
        for (const auto& field : card->fields)
            if (field.id == "guides") return field;
        return CardField{};
    };
    const CardField shown = guides_field();
    EXPECT_EQ(shown.value, "http://****:****@guides.example/epg.xml?token=****, "
                           "https://guides.example/xmltv.php?username=****&password=****");
    EXPECT_FALSE(shown.secret) << "the masked links are shown, and only they reach a phone";
    const std::string entry = "live-tv:" + fmt_account_id(account());
    auto stored = [&] { return harness.credentials->peek(entry).value_or(""); };
    const std::string before = stored();

    // The form sent back as it was shown keeps the stored links; a link added goes with them.
    EXPECT_EQ(submit(harness, {{"guides", shown.value}}),
              "2 extra guide(s) will load in the background when you open Live TV.");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(submit(harness, {{"guides", shown.value + "\nhttps://other.example/g.xml"}}),
              "3 extra guide(s) will load in the background when you open Live TV.");
    EXPECT_NE(stored().find(first), std::string::npos);
    EXPECT_NE(stored().find(second), std::string::npos);
    EXPECT_NE(stored().find("https://other.example/g.xml"), std::string::npos);
    // A masked link that was changed stands for nothing: refused, and nothing stored is lost.
    const std::string kept = stored();
    EXPECT_EQ(submit(harness, {{"guides", "http://****:****@elsewhere.example/epg.xml?token=****"}}),
              "error: Type the changed guide link in full: the parts shown as **** are kept only for links left as "
              "they were.");
    EXPECT_EQ(stored(), kept);
}

} // namespace
} // namespace nortavine::live_tv_testing
