// The update feed: which documents are compatible, which release entries may be offered, and
// the order of versions.
#include "release/feed.hpp"
#include "release/semver.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace nortavine::about {
namespace {

// 64 hexadecimal digits in lower case, the form a release keeps its digest in.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Dereferenced without a check: the address is a constant which the UpdateSite test below covers
// in a similar form.
UpdateSite public_site() { return *update_site("https://nortavine.app"); }

// A compatible feed around one entry. The key is written out while offered() asks for
// kPlatformKey, so the entry is found only in a build whose key is linux-x86_64.
nlohmann::json feed_with(nlohmann::json entry) {
    return nlohmann::json{{"schema", 1}, {"product", "nortavine2"}, {"releases", {{"linux-x86_64", std::move(entry)}}}};
}

// Passes every rule against the default running version 0.1.6. Tests change one member at a time,
// so a refusal has one possible cause.
nlohmann::json good_entry() {
    return {{"version", "0.2.0"},
            {"url", "https://nortavine.app/Updates/nortavine2/Nortavine-0.2.0.deb"},
            {"sha256", kDigest},
            {"size", 1234}};
}

// The running version is passed in rather than taken from the build, which keeps the expected
// results the same when the project's version changes.
std::optional<UpdateRelease> offered(const nlohmann::json& feed, std::string_view running = "0.1.6") {
    return validate_release(feed, kPlatformKey, running, public_site());
}

// Only scheme, host and port survive: the path and query are dropped and the host is put in lower
// case. Port 443 is filled in for https but not written into the feed address, while 8123 is.
TEST(UpdateSite, ReadsTheOriginAndPlacesTheFeedUnderIt) {
    const auto site = update_site("HTTPS://Nortavine.App/ignored?x=1");
    ASSERT_TRUE(site);
    EXPECT_EQ(site->scheme, "https");
    EXPECT_EQ(site->host, "nortavine.app");
    EXPECT_EQ(site->port, 443U);
    EXPECT_EQ(site->feed_url, "https://nortavine.app/Updates/nortavine2/latest.php");
    const auto local = update_site("http://127.0.0.1:8123");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->port, 8123U);
    EXPECT_EQ(local->feed_url, "http://127.0.0.1:8123/Updates/nortavine2/latest.php");
    EXPECT_FALSE(update_site("ftp://nortavine.app"));
    EXPECT_FALSE(update_site("not an address"));
}

// The schema must be the JSON integer 1. The parser stores 1.0 and 1e0 as floating-point numbers,
// so they are refused although they equal 1. The product is compared exactly, so a capital letter
// or a trailing blank is enough to refuse it. Unknown members do no harm.
TEST(UpdateFeed, SchemaAndProductDecideCompatibility) {
    struct Case {
        const char* document;
        bool compatible;
    };
    const Case cases[] = {
        {R"({"schema":1,"product":"nortavine2"})", true},
        {R"({"schema":1,"product":"nortavine2","extra":{"deep":[1,2]},"releases":{"x":{"y":1}}})", true},
        {R"({"schema":1.0,"product":"nortavine2"})", false},
        {R"({"schema":1e0,"product":"nortavine2"})", false},
        {R"({"schema":"1","product":"nortavine2"})", false},
        {R"({"schema":2,"product":"nortavine2"})", false},
        {R"({"schema":-1,"product":"nortavine2"})", false},
        {R"({"schema":1,"product":"Nortavine2"})", false},
        {R"({"schema":1,"product":"nortavine2 "})", false},
        {R"({"product":"nortavine2"})", false},
        {R"({"schema":1})", false},
        {R"([1,"nortavine2"])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(feed_compatible(nlohmann::json::parse(c.document)), c.compatible);
    }
}

// The feed may write the digest in mixed case. It has to be stored in lower case because
// verify_update_file compares it as text with the digits it produces itself. The unknown member
// must not get the entry refused.
TEST(UpdateFeed, AGoodEntryIsRememberedWithItsDigestInLowerCase) {
    auto entry = good_entry();
    entry["sha256"] = "0123456789ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef";
    entry["unknown"] = {{"anything", true}};
    const auto release = offered(feed_with(entry));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "0.2.0");
    EXPECT_EQ(release->url, "https://nortavine.app/Updates/nortavine2/Nortavine-0.2.0.deb");
    EXPECT_EQ(release->sha256, kDigest);
    EXPECT_EQ(release->size, 1234U);
}

// Each case replaces or removes one member of the good entry and states whether the result may
// still be offered.
TEST(UpdateFeed, EveryRuleOfTheEntryMustHold) {
    struct Case {
        const char* what;
        const char* member;
        nlohmann::json value; // null removes the member
        bool offered;
    };
    const std::string base = "https://nortavine.app/Updates/nortavine2/";
    // Some results are less obvious. 0.1.6+2 counts as newer than 0.1.6 because build metadata
    // takes part in the order, yet 0.2.0-rc.1 is refused although it sorts above 0.1.6.
    // "../../N.deb" resolves to /N.deb, outside the folder. A file called just ".deb" passes,
    // since it lies in the folder and has the suffix. The largest size is 1 GiB itself: 1073741824
    // passes and one byte more does not.
    const Case cases[] = {
        {"same version", "version", "0.1.6", false},
        {"older version", "version", "0.1.5", false},
        {"next patch", "version", "0.1.7", true},
        {"build metadata after the running version", "version", "0.1.6+2", true},
        {"pre-release", "version", "0.2.0-rc.1", false},
        {"leading v", "version", "v0.2.0", false},
        {"missing part", "version", "0.2", false},
        {"leading zero", "version", "0.02.0", false},
        {"version not a string", "version", 2, false},
        {"version missing", "version", nullptr, false},
        {"explicit port 443", "url", "https://nortavine.app:443/Updates/nortavine2/N.deb", true},
        {"upper-case host", "url", "https://NORTAVINE.app/Updates/nortavine2/N.deb", true},
        {"port 8443", "url", "https://nortavine.app:8443/Updates/nortavine2/N.deb", false},
        {"query", "url", base + "N.deb?x=1", false},
        {"empty query", "url", base + "N.deb?", false},
        {"fragment", "url", base + "N.deb#x", false},
        {"user name", "url", "https://someone@nortavine.app/Updates/nortavine2/N.deb", false},
        {"user and password", "url", "https://a:b@nortavine.app/Updates/nortavine2/N.deb", false},
        {"plain http", "url", "http://nortavine.app/Updates/nortavine2/N.deb", false},
        {"another host", "url", "https://elsewhere.example/Updates/nortavine2/N.deb", false},
        {"look-alike host", "url", "https://nortavine.app.example/Updates/nortavine2/N.deb", false},
        {"outside the folder", "url", "https://nortavine.app/Updates/other/N.deb", false},
        {"climbs out of the folder", "url", base + "../../N.deb", false},
        {"windows installer", "url", base + "N.exe", false},
        {"android package", "url", base + "N.apk", false},
        {"folder itself", "url", base + ".deb", true},
        {"relative address", "url", "/Updates/nortavine2/N.deb", false},
        {"url not a string", "url", 5, false},
        {"digest of 63", "sha256", kDigest.substr(1), false},
        {"digest of 65", "sha256", kDigest + "0", false},
        {"digest with g", "sha256", "g" + kDigest.substr(1), false},
        {"digest missing", "sha256", nullptr, false},
        {"size 0", "size", 0, false},
        {"size -5", "size", -5, false},
        {"size 1.5", "size", 1.5, false},
        {"size 1 GiB", "size", 1073741824, true},
        {"size above 1 GiB", "size", 1073741825, false},
        {"size as text", "size", "1234", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that one case's change does not leak into the next.
        auto entry = good_entry();
        if (c.value.is_null()) entry.erase(c.member);
        else entry[c.member] = c.value;
        EXPECT_EQ(offered(feed_with(entry)).has_value(), c.offered);
    }
}

// The entry itself is good in each step; what changes is where it stands. It is not found under
// another platform's key, in an array instead of an object, or without any releases, and each of
// these gives no offer rather than an exception. A wrong product refuses the feed even with the
// right entry in it.
TEST(UpdateFeed, OnlyThisPlatformsEntryCounts) {
    auto feed = nlohmann::json{{"schema", 1}, {"product", "nortavine2"}, {"releases", {{"windows-x86_64", good_entry()}}}};
    EXPECT_FALSE(offered(feed));
    feed["releases"] = nlohmann::json::array({good_entry()});
    EXPECT_FALSE(offered(feed));
    feed.erase("releases");
    EXPECT_FALSE(offered(feed));
    auto wrong_product = feed_with(good_entry());
    wrong_product["product"] = "nortavine";
    EXPECT_FALSE(offered(wrong_product));
}

// The bare word "windows" gets .apk and not .exe: without an architecture after it the key is not
// taken for Windows. The last two checks show that the suffix follows the key passed in, not the
// platform the test runs on.
TEST(UpdateFeed, TheSuffixFollowsThePlatformKey) {
    EXPECT_EQ(package_suffix("linux-x86_64"), ".deb");
    EXPECT_EQ(package_suffix("linux-aarch64"), ".deb");
    EXPECT_EQ(package_suffix("windows-x86_64"), ".exe");
    EXPECT_EQ(package_suffix("windows"), ".apk");
    EXPECT_EQ(package_suffix("android-arm64"), ".apk");
    const auto site = public_site();
    EXPECT_TRUE(download_address_allowed("https://nortavine.app/Updates/nortavine2/N.exe", "windows-x86_64", site));
    EXPECT_FALSE(download_address_allowed("https://nortavine.app/Updates/nortavine2/N.deb", "windows-x86_64", site));
}

TEST(UpdateFeed, ALocalSiteAllowsItsOwnSchemeAndPort) {
    const auto site = *update_site("http://127.0.0.1:8123");
    EXPECT_TRUE(download_address_allowed("http://127.0.0.1:8123/Updates/nortavine2/N.deb", kPlatformKey, site));
    EXPECT_FALSE(download_address_allowed("http://127.0.0.1/Updates/nortavine2/N.deb", kPlatformKey, site));
    EXPECT_FALSE(download_address_allowed("https://127.0.0.1:8123/Updates/nortavine2/N.deb", kPlatformKey, site));
    EXPECT_TRUE(on_update_site("http://127.0.0.1:8123/anything?x", site));
    EXPECT_FALSE(on_update_site("http://127.0.0.1:8124/anything", site));
    EXPECT_FALSE(on_update_site("http://localhost:8123/anything", site));
}

// A leading zero is refused in "1.0.0-01", where the identifier is a number, but allowed in "0A",
// which is not one, and in build metadata such as "+001". Hyphens may stand inside an identifier,
// as in "x-y". 18446744073709551616 is 2 to the 64th, one more than a std::uint64_t holds, and
// must be refused rather than wrap to 0.
TEST(SemanticVersions, StrictFormOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"0.1.6", true},          {"10.20.30", true},      {"1.0.0-alpha.1", true}, {"1.0.0-0A.is.legal", true},
        {"1.0.0+001", true},      {"1.0.0-rc.1+b.2", true}, {"1.0.0-x-y", true},     {"1.0", false},
        {"1.0.0.0", false},       {"01.0.0", false},        {"1.0.0-01", false},     {"v1.0.0", false},
        {"1.0.0-", false},        {"1.0.0+", false},        {"1.0.0-a..b", false},   {"1.0.0-a_b", false},
        {" 1.0.0", false},        {"", false},              {"1.0.0+a+b", false},    {"18446744073709551616.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_semantic_version(c.text).has_value(), c.valid);
    }
}

// Numeric parts compare as numbers: beta.2 is below beta.11, 0.2.0 below 0.10.0 and +2 below +10,
// where text order would say the opposite. A pre-release comes before its release, and build
// metadata after it.
TEST(SemanticVersions, Order) {
    // Each is below the next.
    const char* ascending[] = {"0.1.6-alpha",   "0.1.6-alpha.1", "0.1.6-alpha.beta", "0.1.6-beta.2", "0.1.6-beta.11",
                               "0.1.6-rc.1",    "0.1.6",         "0.1.6+2",          "0.1.6+10",     "0.1.6+a",
                               "0.1.7",         "0.2.0",         "0.10.0",           "1.0.0",        "2.0.0"};
    // Compares neighbours only, so the 15 versions give 14 pairs.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
        const auto lower = parse_semantic_version(ascending[i]);
        const auto higher = parse_semantic_version(ascending[i + 1]);
        // Must stop the test here, because the comparisons below dereference both.
        ASSERT_TRUE(lower && higher);
        EXPECT_LT(compare_semantic_versions(*lower, *higher), 0);
        // The swapped order and the comparison with itself catch a function that gets only one
        // direction right.
        EXPECT_GT(compare_semantic_versions(*higher, *lower), 0);
        EXPECT_EQ(compare_semantic_versions(*lower, *lower), 0);
    }
}

} // namespace
} // namespace nortavine::about
