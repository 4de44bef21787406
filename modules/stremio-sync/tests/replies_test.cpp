// The account API's replies read and classified, the request bodies, the errors the user sees,
// and where each add-on of a collection belongs.
#include "adapters/account_api.hpp"
#include "application/sync.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nortavine::stremio_sync {
namespace {

// "ok", "network", "bad credentials", "expired" or "remote: <text>".
template <class T>
std::string outcome(const std::expected<T, ApiError>& reply) {
    if (reply) return "ok";
    const auto& value = reply.error().value;
    // Only a failure to decode, known by the start of its message, counts as plain network. Any
    // other network error gets a text that no table row expects, so it cannot pass unnoticed.
    if (const auto* network = std::get_if<ApiError::Network>(&value))
        return network->error.message.starts_with("unexpected response: ") ? "network" : "network (not a decode error)";
    if (std::holds_alternative<ApiError::BadCredentials>(value)) return "bad credentials";
    if (std::holds_alternative<ApiError::SessionExpired>(value)) return "expired";
    return "remote: " + std::get<ApiError::Remote>(value).text;
}

enum class Call { Login, Collection, Logout };

// The three readers return different payload types. Turning each reply into text lets one table
// compare them all, at the price of not looking at the payload; PayloadsAreReadWhole does that.
std::string classify(Call call, std::string_view body) {
    switch (call) {
    case Call::Login: return outcome(login_reply(body));
    case Call::Collection: return outcome(collection_reply(body));
    default: return outcome(logout_reply(body));
    }
}

struct ReplyCase {
    Call call;
    std::string body;
    std::string expected;
};

// Codes must be JSON integers that fit in 64 signed bits, so "1", 1.0, 1e0 and 9223372036854775808
// (one past the maximum) all fail to read. A repeated result is refused in the reply itself, yet a
// repeated id is accepted inside a manifest, which is carried as text and parsed later by
// read_descriptor_manifest.
TEST(AccountApiReplies, ClassificationTable) {
    const std::string login = R"({"authKey":"k","user":{"email":"a@b.org"}})";
    // The result is looked at first, then the error. With {"result":{},"error":{"code":1}} a login
    // is a network failure, since the payload lacks authKey, and the error beside it does not turn
    // it into expired; the same body is a good collection, because addons may be absent. A null
    // result counts as no result, while false, 0 and [] satisfy a logout.
    const std::vector<ReplyCase> cases = {
        // A payload wins over an error beside it.
        {Call::Login, R"({"result":)" + login + R"(,"error":{"code":2}})", "ok"},
        {Call::Login, R"({"result":{},"error":{"code":1}})", "network"},
        {Call::Collection, R"({"result":{},"error":{"code":1}})", "ok"},
        // Neither payload nor error.
        {Call::Login, "{}", "remote: empty reply"},
        {Call::Login, R"({"result":null})", "remote: empty reply"},
        {Call::Collection, R"({"result":null,"error":null})", "remote: empty reply"},
        // Numbered errors; the message is used only for the others.
        {Call::Collection, R"({"error":{"code":1,"message":"gone"}})", "expired"},
        {Call::Login, R"({"error":{"code":1}})", "expired"},
        {Call::Login, R"({"error":{"code":2,"message":"wrong"}})", "bad credentials"},
        {Call::Login, R"({"error":{"code":3}})", "bad credentials"},
        {Call::Logout, R"({"error":{"code":2}})", "bad credentials"},
        {Call::Login, R"({"error":{"message":"down for maintenance"}})", "remote: down for maintenance"},
        {Call::Login, R"({"error":{}})", "remote: "},
        {Call::Login, R"({"error":{"code":-7,"message":"odd"}})", "remote: odd"},
        // Codes that do not read.
        {Call::Login, R"({"error":{"code":"1"}})", "network"},
        {Call::Login, R"({"error":{"code":1.0}})", "network"},
        {Call::Login, R"({"error":{"code":1e0}})", "network"},
        {Call::Login, R"({"error":{"code":9223372036854775808}})", "network"},
        {Call::Login, R"({"error":{"code":null}})", "network"},
        {Call::Login, R"({"error":"failed"})", "network"},
        {Call::Login, R"({"error":42})", "network"},
        {Call::Login, R"({"error":{"message":null}})", "network"},
        // The login payload.
        {Call::Login, R"({"result":{"authKey":"k","user":{}}})", "ok"},
        {Call::Login, R"({"result":{"authKey":"k"}})", "network"},
        {Call::Login, R"({"result":{"authKey":"k","user":null}})", "network"},
        {Call::Login, R"({"result":{"user":{}}})", "network"},
        {Call::Login, R"({"result":{"authKey":7,"user":{}}})", "network"},
        {Call::Login, R"({"result":{"authKey":"k","user":{"email":null}}})", "network"},
        // The collection payload.
        {Call::Collection, R"({"result":{}})", "ok"},
        {Call::Collection, R"({"result":{"addons":null}})", "network"},
        {Call::Collection, R"({"result":{"addons":[{"transportUrl":"https://a.org/manifest.json"}]}})", "ok"},
        {Call::Collection, R"({"result":{"addons":[{"transportUrl":"https://a.org","manifest":"text"}]}})", "ok"},
        {Call::Collection, R"({"result":{"addons":[{"transportUrl":"https://a.org","manifest":{"id":"x"}}]}})", "ok"},
        {Call::Collection, R"({"result":{"addons":[{"manifest":{}}]}})", "network"},
        {Call::Collection, R"({"result":{"addons":[{"transportUrl":5}]}})", "network"},
        {Call::Collection, R"({"result":{"addons":[{"transportUrl":"https://a.org"},{}]}})", "network"},
        {Call::Collection,
         R"({"result":{"addons":[{"transportUrl":"https://a.org","manifest":{"id":"a","id":"b","name":"n"}}]}})", "ok"},
        // Logout: any value is a payload.
        {Call::Logout, R"({"result":false})", "ok"},
        {Call::Logout, R"({"result":{}})", "ok"},
        {Call::Logout, R"({"result":[]})", "ok"},
        {Call::Logout, R"({"result":0})", "ok"},
        // The document itself.
        {Call::Login, R"({"result":)" + login + R"(,"result":)" + login + "}", "network"},
        {Call::Login, R"({"result":)" + login + R"(} {})", "network"},
        {Call::Login, " \t\r\n{\"result\":" + login + "} \n", "ok"},
        {Call::Login, R"({"result":)" + login + R"(,"extra":{"deep":[1,{"x":null}]},"more":null})", "ok"},
        {Call::Login, R"({"result":{"authKey":"k","user":{},"unknown":[true]}})", "ok"},
        {Call::Login, "[]", "network"},
        {Call::Login, "", "network"},
        {Call::Login, "{\"result\":", "network"},
        {Call::Logout, "not json", "network"},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(c.call, c.body), c.expected) << c.body;
}

TEST(AccountApiReplies, PayloadsAreReadWhole) {
    auto login = login_reply(R"({"result":{"authKey":"abc","user":{"email":"me@x.org","id":"u1"}}})");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->auth_key, "abc");
    EXPECT_EQ(login->email, "me@x.org");
    // A user without an email gives an empty string, not an error; link_account then falls back on
    // the email that was typed.
    EXPECT_EQ(login_reply(R"({"result":{"authKey":"abc","user":{}}})")->email, "");

    auto collection = collection_reply(
        R"({"result":{"addons":[{"transportUrl":"https://a.org/manifest.json","manifest":null},)"
        R"({"transportUrl":"stremio://b.org","manifest":{"id":"b","name":"B"},"flags":{}}]}})");
    ASSERT_TRUE(collection);
    ASSERT_EQ(collection->addons.size(), 2u);
    EXPECT_EQ(collection->addons[0].transport_url, "https://a.org/manifest.json");
    // A manifest of null reads the same as no manifest, so addon_targets offers such an add-on to
    // both lists.
    EXPECT_FALSE(collection->addons[0].manifest);
    EXPECT_EQ(collection->addons[1].transport_url, "stremio://b.org");
    ASSERT_TRUE(collection->addons[1].manifest);

    // A reading failure is the network layer's decode error, whose text says nothing of the body.
    auto broken = collection_reply(R"({"result":{"addons":[{"transportUrl":"https://secret.example/TOKEN"},7]}})");
    // The first add-on is well formed, but one bad element, here the 7, fails the whole
    // collection. A partial list would make the add-ons left out look dropped from the account,
    // and a sync would remove them.
    ASSERT_FALSE(broken);
    const auto error = service_error_from_api(broken.error());
    EXPECT_TRUE(error.message.starts_with("unexpected response: ")) << error.message;
    // A transport address can carry a personal token in its path, and this message reaches the
    // user and the log.
    EXPECT_EQ(error.message.find("secret.example"), std::string::npos);
    EXPECT_EQ(error.kind, ServiceErrorKind::Invalid);
}

// A manifest with an id but no name does not read. Null is treated differently by member: types
// may not be null, while idPrefixes may be and then reads as absent.
TEST(AccountApiReplies, DescriptorManifests) {
    auto manifest_of = [](std::string manifest) {
        Descriptor descriptor{"https://a.org/manifest.json", std::move(manifest)};
        return read_descriptor_manifest(descriptor);
    };
    EXPECT_FALSE(read_descriptor_manifest(Descriptor{"https://a.org", std::nullopt}));
    EXPECT_FALSE(manifest_of(R"("a string")"));
    EXPECT_FALSE(manifest_of(R"({"id":"x"})"));
    EXPECT_FALSE(manifest_of(R"({"id":"x","name":"n","types":null})"));
    // When a member is repeated the last value wins, at the top level and inside a catalogue: id
    // becomes second and the catalogue's type becomes movie.
    auto repeated = manifest_of(R"({"id":"first","name":"n","id":"second","catalogs":[{"type":"tv","id":"a","type":"movie"}]})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->id, "second");
    ASSERT_EQ(repeated->catalogs.size(), 1u);
    EXPECT_EQ(repeated->catalogs[0].type, "movie");
    auto full = manifest_of(R"({"id":"x","name":"n","idPrefixes":null,"resources":["stream"],"types":["movie"]})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->resources.size(), 1u);
    EXPECT_FALSE(full->id_prefixes);
}

TEST(AccountApiReplies, TargetsOfAnAddon) {
    struct Case {
        std::string manifest; // empty: none
        std::vector<Target> targets;
    };
    using enum Target;
    // Type and id prefix decide together. The resource meta with types series gives Catalog, but
    // idPrefixes kitsu on the same manifest gives nothing, as it does not cover IMDb ids, which
    // start with tt. Types are matched exactly, so Movie is not movie, and tv counts for neither
    // list. Subtitles lead to Source just as streams do. The vectors are compared in order, so
    // Catalog has to come before Source.
    const std::vector<Case> cases = {
        {"", {Catalog, Source}},
        {R"({"id":"x"})", {Catalog, Source}}, // unreadable counts as none
        {R"({"id":"x","name":"n","catalogs":[{"type":"series","id":"a"}]})", {Catalog}},
        {R"({"id":"x","name":"n","catalogs":[{"type":"Movie","id":"a"}]})", {}},
        {R"({"id":"x","name":"n","resources":["meta"],"types":["series"]})", {Catalog}},
        {R"({"id":"x","name":"n","resources":["meta"],"types":["series"],"idPrefixes":["kitsu"]})", {}},
        {R"({"id":"x","name":"n","resources":["stream"],"types":["movie"],"idPrefixes":["tt"]})", {Source}},
        {R"({"id":"x","name":"n","resources":[{"name":"subtitles","types":["series"]}]})", {Source}},
        {R"({"id":"x","name":"n","resources":[{"name":"stream","types":["series"],"idPrefixes":["tt"]}],)"
         R"("catalogs":[{"type":"movie","id":"a"}]})",
         {Catalog, Source}},
        {R"({"id":"x","name":"n","resources":["catalog","stream"],"types":["tv"],"catalogs":[{"type":"tv","id":"a"}]})",
         {}},
        {R"({"id":"x","name":"n"})", {}},
    };
    for (const auto& c : cases) {
        Descriptor descriptor{"https://a.org/manifest.json",
                              c.manifest.empty() ? std::nullopt : std::optional<std::string>(c.manifest)};
        EXPECT_EQ(addon_targets(descriptor), c.targets) << c.manifest;
    }
}

TEST(AccountApiRequests, BodiesAreCompactWithMembersInNameOrder) {
    // The comparison is on the exact text, so a changed member order or an added space fails. The
    // password keeps its outer spaces and only has its quote escaped; trimming it would lock out a
    // user whose password has them.
    EXPECT_EQ(login_body("me@x.org", " p\"w "),
              R"({"email":"me@x.org","facts":{},"password":" p\"w ","type":"Login"})");
    EXPECT_EQ(logout_body("KEY"), R"({"authKey":"KEY","type":"Logout"})");
    EXPECT_EQ(collection_body("KEY"), R"({"authKey":"KEY","type":"AddonCollectionGet","update":true})");
}

// The variable belongs to the whole process, so it is cleared before the first check and again at
// the end; a value left behind would change the base address in other tests.
TEST(AccountApiRequests, Address) {
    ::unsetenv("NORTAVINE_STREMIO_API");
    // With neither an argument nor the variable, the public address is used. The order is
    // argument, then variable, then this default, and an empty string counts as not given in both
    // places. A scheme left out becomes https, and a trailing slash is not doubled when /api/ is
    // added.
    EXPECT_EQ(account_api_base(std::nullopt), "https://api.strem.io/api/");
    EXPECT_EQ(account_api_base(std::string("http://127.0.0.1:9/")), "http://127.0.0.1:9/api/");
    EXPECT_EQ(account_api_base(std::string("api.example.org")), "https://api.example.org/api/");
    ::setenv("NORTAVINE_STREMIO_API", "http://127.0.0.1:8", 1);
    EXPECT_EQ(account_api_base(std::nullopt), "http://127.0.0.1:8/api/");
    EXPECT_EQ(account_api_base(std::string("")), "http://127.0.0.1:8/api/");
    EXPECT_EQ(account_api_base(std::string("http://given.example")), "http://given.example/api/");
    ::setenv("NORTAVINE_STREMIO_API", "", 1);
    EXPECT_EQ(account_api_base(std::nullopt), "https://api.strem.io/api/");
    ::unsetenv("NORTAVINE_STREMIO_API");
}

TEST(AccountApiErrors, WhatTheUserSees) {
    struct Case {
        ApiError error;
        std::string message;
        bool transient;
        ServiceErrorKind kind;
    };
    // A network error keeps its own message, transient flag and kind. The other three are not
    // transient: a refused login or session is Invalid, while a text from the service is Failed.
    const std::vector<Case> cases = {
        {ApiError{ApiError::BadCredentials{}}, "Stremio didn't accept that email and password.", false,
         ServiceErrorKind::Invalid},
        {ApiError{ApiError::SessionExpired{}}, "Your Stremio session expired. Link the account again.", false,
         ServiceErrorKind::Invalid},
        {ApiError{ApiError::Remote{"busy"}}, "Stremio returned an error: busy", false, ServiceErrorKind::Failed},
        {ApiError{ApiError::Network{ServiceError{"the server took too long to respond", true, ServiceErrorKind::TimedOut}}},
         "the server took too long to respond", true, ServiceErrorKind::TimedOut},
    };
    for (const auto& c : cases) {
        const auto error = service_error_from_api(c.error);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.transient, c.transient) << c.message;
        EXPECT_EQ(error.kind, c.kind) << c.message;
    }
    // A remote text that echoes the session or an address does not pass either on.
    const ApiError echoing{ApiError::Remote{"session sess-123456 refused by https://auth.example/v1?key=sess-123456"}};
    // The session is passed along so that it can be taken out of the service's text, where it
    // stands twice: once bare and once inside the address. The rest of the sentence must survive,
    // which the last check tests by its start.
    const auto error = service_error_from_api(echoing, "sess-123456");
    EXPECT_EQ(error.message.find("sess-123456"), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find("/v1"), std::string::npos) << error.message;
    EXPECT_TRUE(error.message.starts_with("Stremio returned an error: session ")) << error.message;
}

} // namespace
} // namespace nortavine::stremio_sync
