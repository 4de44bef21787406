// What leaves the module carries references, never the token or the server's address, and
// AddressAccessJellyfin@1 turns them into addresses the server accepts.
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace nortavine::media_server_testing {
namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Connect on the card, browse a library, fetch the poster and play the file through
// AddressAccessJellyfin@1, and watch it to the end, all through the host's registry and event
// bus. Nothing that leaves the module carries the token or the password; the resolved addresses
// carry the token to the server and nowhere else.
TEST(RunningHost, RecordsCarryReferencesThatResolveToAddressesTheServerAccepts) {
    using Fake = FakeJellyfinServer;
    Fake server;
    Harness harness;
    LogCapture log;
    std::vector<std::string> texts; // every record and text that left the module

    auto connected = harness.submit(first(), form(server.address(), std::string(Fake::kUserName),
                                                  std::string(Fake::kPassword)));
    ASSERT_TRUE(connected) << connected.error().message;
    EXPECT_EQ(*connected, "Connected to Den.");
    texts.push_back(*connected);
    EXPECT_EQ(nlohmann::json::parse(server.requests_to("/Users/AuthenticateByName").at(0).body)["Pw"],
              Fake::kPassword);

    auto listed = harness.run(harness.catalogs()->list(first_profile()));
    ASSERT_TRUE(listed.is_ready());
    EXPECT_EQ(listed.value().at(0).name, "Den: Films");
    CatalogPageRequest request{listed.value()[0].key, std::nullopt, 0};
    auto page = harness.run(harness.catalogs()->page(first_profile(), request));
    ASSERT_TRUE(page.is_ready());
    ASSERT_EQ(page.value().items.size(), 2u);
    const MediaRef heat = page.value().items[0];
    const std::string base = media_server::server_reference(server.address(), "");
    EXPECT_EQ(heat.poster, base + std::string(Fake::kPosterPath));
    for (const auto& item : page.value().items) texts.push_back(record_text(item));

    auto film = harness.run(harness.sources()->sources(first_profile(), heat, std::nullopt));
    ASSERT_TRUE(film.is_ready());
    EXPECT_EQ(film.value().at(0).url, base + std::string(Fake::kMovieStream));
    const MediaRef show = page.value().items[1];
    auto episode = harness.run(harness.sources()->sources(first_profile(), show, EpisodeRef{show.id, 2, 5}));
    ASSERT_TRUE(episode.is_ready());
    EXPECT_EQ(episode.value().at(0).url, base + std::string(Fake::kEpisodeStream));
    texts.push_back(record_text(film.value().at(0)));
    texts.push_back(record_text(episode.value().at(0)));

    // The picture and the files, fetched as the picture loader, the player and the downloads
    // worker would: the server sees its token, and answers nothing without it.
    const std::vector<std::pair<std::string, std::string_view>> wanted = {
        {*heat.poster, Fake::kPictureBytes},
        {film.value().at(0).url, Fake::kFileBytes},
        {episode.value().at(0).url, Fake::kFileBytes}};
    for (const auto& [reference, bytes] : wanted) {
        auto address = harness.resolve(first_profile(2), reference);
        ASSERT_TRUE(address) << address.error().message;
        EXPECT_TRUE(address->starts_with(server.address() + "/")) << *address;
        EXPECT_EQ(harness.fetch(*address), std::string(bytes));
        EXPECT_FALSE(harness.fetch(server.address() + reference.substr(base.size())))
            << "the fake must refuse an address without the token";
    }
    const auto streams = server.requests_to("/Videos/m1/stream");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].target, std::string(Fake::kMovieStream) + "&api_key=" + std::string(Fake::kToken));

    harness.publish(PlaybackFinished{first_profile(), heat, std::nullopt});
    ASSERT_TRUE(server.wait_for("/Users/u1/PlayedItems/m1"));

    // Only references of this server, only paths on it, only while connected.
    auto other = harness.resolve(first(), "jellyfin://0123456789abcdef" + std::string(Fake::kMovieStream));
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error(), make_service_error(ServiceErrorKind::NotFound, "That media server isn't connected."));
    for (const std::string& odd :
         {base, base + "@127.0.0.1:1/x", base + "//127.0.0.1:1/x", server.address() + std::string(Fake::kMovieStream)}) {
        auto refused = harness.resolve(first(), odd);
        ASSERT_FALSE(refused) << odd;
        EXPECT_EQ(refused.error(), make_request_error("Unknown media server address.")) << odd;
    }
    for (const auto& who : {IdentityState::anonymous(), second()}) {
        auto nobody = harness.resolve(who, film.value().at(0).url);
        ASSERT_FALSE(nobody);
        EXPECT_EQ(nobody.error(), make_service_error(ServiceErrorKind::NotFound, "The media server isn't connected."));
    }
    EXPECT_EQ(harness.action(first_profile(), "disconnect"), "Media server disconnected.");
    auto gone = harness.resolve(first_profile(), film.value().at(0).url);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, ServiceErrorKind::NotFound);

    const auto lines = log.lines();
    texts.insert(texts.end(), lines.begin(), lines.end());
    for (const auto& text : texts) EXPECT_EQ(secrets_in(text, Fake::secrets()), std::vector<std::string>()) << text;
}

// The token is added only when a reference is resolved, after the right separator, and a token
// with characters that mean something in an address stays one query value.
TEST(References, ResolveAddsTheServerAndItsTokenOnlyToOurOwnReferences) {
    auto session = session_for("http://nas:8096/jf");
    session.token = "a&b#c+d=e";
    const std::string key = media_server::server_key(session.server);
    struct Case {
        std::string reference;
        std::optional<std::string> address; // none: refused with `kind`
        ServiceErrorKind kind = ServiceErrorKind::Invalid;
    };
    const std::vector<Case> cases = {
        {"jellyfin://" + key + "/Videos/x/stream?static=true",
         "http://nas:8096/jf/Videos/x/stream?static=true&api_key=a%26b%23c%2Bd%3De"},
        {"JellyFin://" + upper(key) + "/Items/x/Images/Primary",
         "http://nas:8096/jf/Items/x/Images/Primary?api_key=a%26b%23c%2Bd%3De"},
        {"jellyfin://" + media_server::server_key("http://nas:8097/jf") + "/Videos/x/stream", std::nullopt,
         ServiceErrorKind::NotFound},
        {"jellyfin://" + key, std::nullopt},
        {"jellyfin://" + key + "?a=1", std::nullopt},
        {"jellyfin://" + key + "//evil.example/x", std::nullopt},
        {"jellyfin://" + key + "@evil.example/x", std::nullopt},
        {"jellyfin://evil.example/x", std::nullopt},
        {"jellyfin:///Videos/x/stream", std::nullopt},
        {"jellyfin://" + key + "/a b", std::nullopt},
        {"jellyfin://" + key + "/a\\b", std::nullopt},
        {"jellyfin://" + key + "/a#b", std::nullopt},
        {"jellyfin://" + key + "/a\x7f" "b", std::nullopt},
        {"plex://" + key + "/a", std::nullopt},
        {"http://nas:8096/jf/Videos/x/stream", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto resolved = media_server::resolved_address(session, c.reference);
        if (c.address) {
            EXPECT_EQ(resolved, *c.address) << c.reference;
            continue;
        }
        ASSERT_FALSE(resolved) << c.reference;
        EXPECT_EQ(resolved.error().kind, c.kind) << c.reference;
        EXPECT_FALSE(resolved.error().transient) << c.reference;
    }
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find("nas"), std::string::npos);
}

} // namespace
} // namespace nortavine::media_server_testing
