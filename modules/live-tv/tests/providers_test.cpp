// The three provider protocols against local servers, through the connection card: the
// request shapes, the credentials on the wire, the answers and every failure's text.
#include "adapters/stalker.hpp"
#include "adapters/xtream.hpp"
#include "heap_count.hpp"
#include "nortavine/runtime/wait.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace nortavine::live_tv_testing {
namespace {


std::string add(Harness& harness, Fields fields, std::string* error = nullptr) {
    auto answer = harness.run(harness.connection()->submit(signed_in(), std::move(fields)));
    if (!answer) {
        if (error) *error = answer.error().message;
        return "error: " + answer.error().message;
    }
    return *answer;
}

void serve_xtream(FakeProvider& server) {
    const std::string base = "/player_api.php?username=a%20b&password=p%26%3Dw";
    server.serve(base, R"({"user_info":{"auth":1},"server_info":{"time_now":"2024-05-01 14:07:00","timestamp_now":1714564800}})");
    server.serve(base + "&action=get_live_categories", R"([{"category_id":"3","category_name":"News"}])");
    server.serve(base + "&action=get_live_streams",
                 R"([{"stream_id":7,"name":"CNN","category_id":3,"epg_channel_id":"cnn.us","tv_archive":1,
                      "tv_archive_duration":"3"},{"stream_id":8,"name":"BBC","category_id":"3"}])");
}

TEST(XtreamProtocolTest, CredentialsAreEncodedAndChannelsRead) {
    Harness harness;
    FakeProvider server;
    serve_xtream(server);
    EXPECT_EQ(add(harness, {{"server", server.address() + "/"}, {"username", "a b"}, {"password", "p&=w"}}),
              "Live TV connected: 2 channels.");
    const auto targets = server.targets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], "/player_api.php?username=a%20b&password=p%26%3Dw");
    EXPECT_EQ(targets[2], "/player_api.php?username=a%20b&password=p%26%3Dw&action=get_live_streams");
    const auto guide = harness.guide(signed_in());
    ASSERT_EQ(guide.channels.size(), 2u);
    EXPECT_EQ(guide.channels[0].channel.id.value, "x7");
    EXPECT_EQ(guide.channels[0].catch_up_days, 3u);
    // The provider guide was asked for with the same encoded credentials.
    EXPECT_EQ(server.hits("/xmltv.php"), 1);

    // Catch-up of the provider uses the server's clock (two hours ahead here).
    MediaRef past;
    past.id = MediaId{MediaIdKind::Channel, "x7_t1700000000_1700003600"};
    auto sources = harness.run(harness.sources()->sources(signed_in(), past, std::nullopt));
    ASSERT_TRUE(sources.is_ready());
    // The source carries a reference; the address with the credentials is made when it is used.
    EXPECT_EQ(sources.value()[0].url, "iptv://0/timeshift/60/2023-11-15:00-13/7.ts");
    auto resolved = harness.run(harness.addresses()->resolve(signed_in(), sources.value()[0].url));
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(*resolved, server.address() + "/timeshift/a%20b/p%26%3Dw/60/2023-11-15:00-13/7.ts");
    EXPECT_EQ(sources.value()[0].key, "live-tv#x7_t1700000000_1700003600");
    EXPECT_EQ(sources.value()[0].title, "Catch-up");
}

TEST(XtreamProtocolTest, RejectionsAndFailuresHaveTheirTexts) {
    struct Case {
        std::string what;
        int account, streams;
        std::string streams_body;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"account refused", 401, 200, "[]", "The provider rejected that username or password."},
        {"account forbidden", 403, 200, "[]", "The provider rejected that username or password."},
        {"streams forbidden", 200, 403, "[]", "the server answered with error 403"},
        {"streams not a list", 200, 200, R"({"user_info":{"auth":0}})", "The provider rejected that username or password."},
        {"streams not JSON", 200, 200, "<html>", "unexpected response: "},
        {"no streams", 200, 200, "[]", "Live TV connected: 0 channels."},
    };
    for (const auto& c : cases) {
        Harness harness;
        FakeProvider server;
        server.serve("/player_api.php?username=u&password=p", "{}", c.account);
        server.serve("/player_api.php?username=u&password=p&action=get_live_categories", "{}");
        server.serve("/player_api.php?username=u&password=p&action=get_live_streams", c.streams_body, c.streams);
        const std::string answer = add(harness, {{"server", server.address()}, {"username", "u"}, {"password", "p"}});
        EXPECT_TRUE(answer.find(c.expected) != std::string::npos) << c.what << ": " << answer;
    }
}

TEST(StalkerProtocolTest, FindsThePortalLogsInAndReadsEveryPage) {
    Harness harness;
    FakeProvider server;
    server.route("/c/server/load.php", [](const auto&) { return Reply{404, "{}"}; });
    server.route("/server/load.php", [](const std::map<std::string, std::string>& params) {
        const std::string action = params.count("action") ? params.at("action") : "";
        if (action == "handshake") return Reply{200, R"({"js":{"token":"T0K"}})"};
        if (action == "get_profile") return Reply{200, R"({"js":{"status":"1","blocked":"0"}})"};
        if (action == "get_genres") return Reply{200, R"({"js":[{"id":3,"title":"Sport"}]})"};
        if (action == "get_all_channels") {
            const std::string page = params.at("p");
            if (page == "1")
                return Reply{200, R"({"js":{"total_items":3,"data":[{"id":"12:5","name":" One ","cmd":"ffmpeg http://s/1 x",
                    "tv_genre_id":3,"number":"4"},{"id":"9","name":"No command"}]}})"};
            return Reply{200, R"({"js":{"total_items":3,"data":[{"id":"12:5","name":"Again","cmd":"x"},
                    {"id":"13","cmd":"ffmpeg http://s/2"},{"id":"14","name":"Three","cmd":"http://s/3"}]}})"};
        }
        if (action == "create_link") return Reply{200, R"({"js":{"cmd":"ffmpeg http://play/1?t=1 extra"}})"};
        if (action == "get_epg_info") return Reply{200, R"({"js":{"data":{"125":[{"start_timestamp":1700000000,
                    "stop_timestamp":1700001800,"name":"Match","category":"Sports"}]}}})"};
        return Reply{404, "{}"};
    });
    EXPECT_EQ(add(harness, {{"portal", server.address() + "/c/"}, {"mac", "00-1a-79-12-34-56"}}),
              "Live TV connected: 3 channels.");
    const auto targets = server.targets();
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/c/server/load.php?type=stb&action=handshake&token=&JsHttpRequest=1-xml");
    EXPECT_EQ(targets[1], "/server/load.php?type=stb&action=handshake&token=&JsHttpRequest=1-xml");
    const auto headers = server.headers();
    // The server decodes the cookie's value; on the wire each ':' travels as %3A (see the readers' test).
    EXPECT_EQ(headers[1].at("Cookie"), "mac=00:1A:79:12:34:56; stb_lang=en; timezone=UTC");
    EXPECT_EQ(headers[1].count("Authorization"), 0u);
    EXPECT_EQ(headers[2].at("Authorization"), "Bearer T0K");
    EXPECT_EQ(headers[2].at("X-User-Agent"), "Model: MAG250; Link: WiFi");
    EXPECT_TRUE(headers[2].at("User-Agent").find("MAG200 stbapp") != std::string::npos);

    const auto guide = harness.guide(signed_in());
    ASSERT_EQ(guide.channels.size(), 3u);
    EXPECT_EQ(guide.channels[0].channel.id.value, "s125");
    EXPECT_EQ(guide.channels[0].channel.title, "One");
    EXPECT_EQ(guide.channels[0].number, 4u);
    ASSERT_EQ(guide.channels[0].programmes.size(), 1u);
    EXPECT_EQ(guide.channels[0].programmes[0].title, "Match");
    EXPECT_EQ(guide.channels[1].channel.title, "Channel");

    MediaRef live;
    live.id = MediaId{MediaIdKind::Channel, "s125"};
    auto sources = harness.run(harness.sources()->sources(signed_in(), live, std::nullopt));
    ASSERT_TRUE(sources.is_ready());
    EXPECT_EQ(sources.value()[0].url, "iptv://0/channel/s125");
    EXPECT_EQ(sources.value()[0].title, "Sport");
    // The portal makes the link when the reference is used.
    auto resolved = harness.run(harness.addresses()->resolve(signed_in(), sources.value()[0].url));
    ASSERT_TRUE(resolved) << resolved.error().message;
    EXPECT_EQ(*resolved, "http://play/1?t=1");
}

TEST(StalkerProtocolTest, RefusedMacAndUnreachablePortal) {
    Harness harness;
    FakeProvider server;
    server.route("/server/load.php", [](const std::map<std::string, std::string>& params) {
        if (params.at("action") == "handshake") return Reply{200, R"({"js":{"token":""}})"};
        return Reply{200, R"({"js":{"status":2}})"};
    });
    std::string error;
    add(harness, {{"portal", server.address()}, {"mac", "001a79123456"}}, &error);
    EXPECT_EQ(error, "The portal didn't accept this MAC address. Check it's registered with your provider.");
    add(harness, {{"portal", unreachable_address()}, {"mac", "001a79123456"}}, &error);
    EXPECT_EQ(error, "Couldn't reach a Stalker portal at that address. Check the portal URL.");
}

TEST(M3uProtocolTest, PlaylistFailures) {
    Harness harness;
    FakeProvider server;
    server.serve("/gone.m3u", "", 404, "text/plain");
    server.serve("/broken.m3u", "", 500, "text/plain");
    server.serve("/empty.m3u", "#EXTM3U\n", 200, "text/plain");
    std::string binary;
    for (int i = 0; i < 70'000; ++i) binary.push_back(static_cast<char>((i * 131) % 256));
    server.serve("/binary.m3u", binary, 200, "application/octet-stream");
    struct Case {
        std::string address, message;
        ServiceErrorKind kind;
        bool transient;
    };
    for (const Case& c : {Case{server.address() + "/gone.m3u", "the server answered with error 404", ServiceErrorKind::NotFound, false},
                          Case{server.address() + "/broken.m3u", "the server answered with error 500", ServiceErrorKind::Unavailable, true},
                          Case{server.address() + "/empty.m3u", "That playlist has no channels.", ServiceErrorKind::Invalid, false},
                          Case{server.address() + "/binary.m3u", "That playlist has no channels.", ServiceErrorKind::Invalid, false},
                          Case{unreachable_address() + "/x.m3u", "could not connect: ", ServiceErrorKind::Unavailable, true}}) {
        auto answer = harness.run(harness.connection()->submit(signed_in(), {{"m3u", c.address}}));
        ASSERT_FALSE(answer) << c.address;
        EXPECT_TRUE(answer.error().message.starts_with(c.message)) << answer.error().message;
        EXPECT_EQ(answer.error().kind, c.kind) << c.address;
        EXPECT_EQ(answer.error().transient, c.transient) << c.address;
        EXPECT_EQ(answer.error().message.find("127.0.0.1"), std::string::npos);
    }
    EXPECT_FALSE(harness.credentials->peek("live-tv:" + fmt_account_id(account())));
}

// ---------------------------------------------------------------- hostile providers

using live_tv::kMaxProviderChannels;

// `head`, then item(1), item(2), ... joined by commas while the text stays under `bytes`, then `tail`.
template <class Item>
std::string generated(std::string_view head, Item item, std::string_view tail, std::size_t bytes) {
    std::string text(head);
    text.reserve(bytes + 64);
    for (std::uint64_t n = 1; text.size() + tail.size() < bytes; ++n) {
        if (n > 1) text += ',';
        text += item(n);
    }
    return text + std::string(tail);
}

std::unique_ptr<Runtime> start_runtime() { return std::move(*Runtime::start(RuntimeOptions{2, 2})); }

void serve_portal_login(FakeProvider& portal, std::function<Reply(const std::string& page)> pages) {
    portal.route("/server/load.php", [pages](const std::map<std::string, std::string>& params) {
        const std::string action = params.count("action") ? params.at("action") : "";
        if (action == "handshake") return Reply{200, R"({"js":{"token":"t"}})"};
        if (action == "get_profile") return Reply{200, R"({"js":{"status":1}})"};
        if (action == "get_genres") return Reply{200, R"({"js":[]})"};
        if (action == "get_all_channels") return pages(params.at("p"));
        return Reply{404, "{}"};
    });
}

// A page or a streams reply of 4 MiB holding some 150,000 of the least channels: they go into
// the compact list as the reply is read, up to the bound, and the fetch holds little more than
// the reply itself (the HTTP client's body, read into room of the length the reply gives, and
// the reading's own copy of a piece) and what it keeps.
// Full records of every channel, as gathered before, held over 40 MiB.
TEST(HostileProviderTest, RepliesOfMillionsOfChannelsKeepTheBoundAndLittleMore) {
    constexpr std::size_t kReply = std::size_t{4} << 20;
    const std::string page = generated(R"({"js":{"total_items":1000000000,"data":[)",
                                       [](std::uint64_t n) { return fmt::format(R"({{"id":"{}","cmd":"x"}})", n); },
                                       "]}}", kReply);
    const std::string streams = generated(
        "[", [](std::uint64_t n) { return fmt::format(R"({{"stream_id":{},"name":""}})", n); }, "]", kReply);
    struct Case {
        const char* what;
        const std::string& body;
        std::string tail; // replaces the body's last byte
        bool stalker;
        std::string error; // the start of the fetch's error; none: it keeps the bound
    };
    const Case cases[] = {
        {"a Stalker page", page, "}", true, ""},
        {"an Xtream streams reply", streams, "]", false, ""},
        {"a Stalker page broken after the bound", page, "", true, "unexpected response: "},
        {"an Xtream reply broken after the bound", streams, ",{]", false, "unexpected response: "},
    };
    const auto runtime = start_runtime();
    for (const Case& c : cases) {
        FakeProvider server;
        const std::string body = c.body.substr(0, c.body.size() - 1) + c.tail;
        // (Sent as bytes of no known type, which the local server does not compress.)
        serve_portal_login(server, [&](const std::string& number) {
            if (number == "1") return Reply{200, body, "application/octet-stream"};
            return Reply{200, R"({"js":{"total_items":1000000000,"data":[]}})"};
        });
        server.serve("/player_api.php?username=u&password=p", R"({"user_info":{"auth":1}})");
        server.serve("/player_api.php?username=u&password=p&action=get_live_categories", "[]");
        server.serve("/player_api.php?username=u&password=p&action=get_live_streams", body, 200,
                     "application/octet-stream");
        ServiceResult<live_tv::PlaylistContent> content = std::unexpected(ServiceError{});
        std::size_t most = 0;
        {
            testing_support::HeapCount heap(testing_support::HeapBytes::asked);
            if (c.stalker)
                content = wait_for_task(runtime->handle(),
                                        live_tv::fetch_stalker(live_tv::StalkerProvider{server.address(), "00:1A:79:12:34:56"}),
                                        std::chrono::minutes(5));
            else
                content = wait_for_task(runtime->handle(),
                                        live_tv::fetch_xtream(live_tv::XtreamProvider{server.address(), "u", "p"}),
                                        std::chrono::minutes(5));
            most = heap.most_bytes();
        }
        if (!c.error.empty()) {
            ASSERT_FALSE(content) << c.what;
            EXPECT_TRUE(content.error().message.starts_with(c.error)) << c.what << ": " << content.error().message;
            continue;
        }
        ASSERT_TRUE(content) << c.what << ": " << content.error().message;
        EXPECT_LE(most, 2 * body.size() + 3 * content->channels.held_bytes() + (std::size_t{1} << 20))
            << c.what << ": the fetch held " << most << " bytes at most";
        EXPECT_EQ(content->channels.size(), kMaxProviderChannels) << c.what;
        if (content->channels.size() < kMaxProviderChannels) continue;
        const std::string prefix = c.stalker ? "s" : "x";
        EXPECT_EQ(content->channels[0].id, prefix + "1") << c.what;
        EXPECT_EQ(content->channels[kMaxProviderChannels - 1].id, prefix + std::to_string(kMaxProviderChannels)) << c.what;
        if (c.stalker) {
            EXPECT_EQ(server.hits("/server/load.php"), 4) << "the walk ends at the bound, after one page";
        }
    }
}

// All the pages of a portal together are read up to a bound in bytes: a page past it ends the
// walk with the channels of the pages before, and a first page past it fails as too large.
TEST(HostileProviderTest, StalkerPagesEndAtTheirBoundInBytes) {
    FakeProvider server;
    serve_portal_login(server, [](const std::string& number) {
        const int first = std::stoi(number) * 100;
        std::string data;
        for (int n = first; n < first + 40; ++n)
            data += fmt::format(R"({}{{"id":"{}","name":"Channel {}","cmd":"http://s/{}"}})", data.empty() ? "" : ",", n, n, n);
        return Reply{200, R"({"js":{"total_items":1000000000,"data":[)" + data + "]}}"};
    });
    constexpr std::size_t kPage = 2 * 1024; // about the bytes of one page
    const auto runtime = start_runtime();
    const live_tv::StalkerProvider portal{server.address(), "00:1A:79:12:34:56"};
    auto content = wait_for_task(runtime->handle(), live_tv::fetch_stalker(portal, {}, 10 * kPage));
    ASSERT_TRUE(content) << content.error().message;
    const std::size_t pages = content->channels.size() / 40;
    EXPECT_EQ(content->channels.size() % 40, 0u);
    EXPECT_GE(pages, 5u);
    EXPECT_LT(pages, 20u);
    EXPECT_EQ(content->channels[content->channels.size() - 1].id, fmt::format("s{}", pages * 100 + 39));
    EXPECT_EQ(server.hits("/server/load.php"), static_cast<int>(3 + pages + 1)) << "and the page past the bound";
    auto refused = wait_for_task(runtime->handle(), live_tv::fetch_stalker(portal, {}, 100));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "unexpected response: the reply is too large");
}

} // namespace
} // namespace nortavine::live_tv_testing
