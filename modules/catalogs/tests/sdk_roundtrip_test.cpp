// The catalogs module against a real add-on made with the official add-on SDK, run by
// Node.js on 127.0.0.1: install by address, list, page, search, meta, resolve and remove.
//
// The SDK's node_modules live outside the sources, in NORTAVINE_ADDON_SDK_DIR (default
// /var/cache/nortavine/addon-sdk), put there by tests/addon-server/install.sh. Without Node.js
// or the SDK the test fails, unless NORTAVINE_SKIP_NODE_TESTS=1.
#include "nortavine/addons/client.hpp"
#include "sdk_addon_server.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::vector<std::string> values(const std::vector<MediaRef>& refs) {
    std::vector<std::string> out;
    for (const auto& r : refs) out.push_back(r.id.value);
    return out;
}

} // namespace

TEST(AddonSdkRoundTrip, InstallBrowseSearchDescribeAndRemove) {
    if (node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto started = SdkAddonServer::start(NORTAVINE_ADDON_SERVER_SCRIPT, 15s);
    ASSERT_TRUE(started) << started.error();
    auto& server = **started;
    const std::string url = server.manifest_url();
    const std::string base = url.substr(0, url.size() - std::string_view("/manifest.json").size());

    // The built-in add-on lives on the public internet; here it points at nothing.
    Harness harness(unreachable_url());
    auto& addons = *harness.addons();
    auto& catalog = *harness.catalog();
    ::testing::internal::CaptureStderr();

    // Install by address, as a user would type it.
    auto added = harness.run(addons.add_catalog_addon(test_account(), " " + base + "/ "));
    ASSERT_TRUE(added) << added.error().message;
    EXPECT_EQ(*added, (AddonListing{url, "Test Catalog", "Movies and series for the catalogs tests.", true}));
    auto listed = harness.run(addons.list_catalog_addons(test_account()));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[1].url, url);

    // The merged catalogue: the two browsable catalogues (the search-only one needs a search).
    auto catalogs = harness.run(catalog.list_catalogs(test_account()));
    ASSERT_TRUE(catalogs) << catalogs.error().message;
    ASSERT_EQ(catalogs->size(), 2u);
    EXPECT_EQ((*catalogs)[0], (CatalogInfo{url + "\x1fmovie\x1ftop", "Top Movies",
                                           {"Action", "Drama", "Family", "Animation"}, MediaKind::Movie}));
    EXPECT_EQ((*catalogs)[1].name, "Top Series");

    auto first = harness.run(catalog.catalog_page(test_account(), CatalogPageRequest{(*catalogs)[0].key, {}, 0}));
    ASSERT_TRUE(first.is_ready());
    ASSERT_EQ(first.value().items.size(), 20u);
    EXPECT_TRUE(first.value().has_more);
    EXPECT_EQ(first.value().items[0].id, (MediaId{MediaIdKind::Imdb, "tt1000001"}));
    EXPECT_EQ(first.value().items[0].title, "The Matrix");
    EXPECT_EQ(first.value().items[0].year, "1990");
    EXPECT_TRUE(first.value().items[0].poster);

    auto last = harness.run(catalog.catalog_page(test_account(), CatalogPageRequest{(*catalogs)[0].key, {}, 40}));
    ASSERT_TRUE(last.is_ready());
    EXPECT_EQ(last.value().items.size(), 5u);
    EXPECT_FALSE(last.value().has_more);

    auto family =
        harness.run(catalog.catalog_page(test_account(), CatalogPageRequest{(*catalogs)[0].key, "Family", 0}));
    ASSERT_TRUE(family.is_ready());
    EXPECT_EQ(family.value().items[0].title, "Matrix Reloaded");
    EXPECT_EQ(family.value().items.size(), 11u);

    auto beyond = harness.run(catalog.catalog_page(test_account(), CatalogPageRequest{(*catalogs)[1].key, {}, 100}));
    EXPECT_TRUE(beyond.is_empty());

    auto by_year =
        harness.run(harness.year()->page(test_account(), CatalogPageRequest{(*catalogs)[0].key, {}, 0}, 1999));
    ASSERT_TRUE(by_year.is_failed());
    EXPECT_EQ(by_year.error().message,
              "This catalog does not support year filtering. Choose All years or a TMDB catalog.");

    // Search: every searchable catalogue, merged round-robin without repeats.
    auto found = harness.run(catalog.search_catalogs(test_account(), "  Matrix "));
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(values(found.value()), (std::vector<std::string>{"tt1000001", "tt2000001", "tt1000002"}));
    EXPECT_EQ(found.value()[1].kind, MediaKind::Series);
    EXPECT_TRUE(harness.run(catalog.search_catalogs(test_account(), "no such title")).is_empty());

    // Title metadata with episodes in order (specials last).
    auto series = harness.run(
        catalog.fetch_addon_meta(test_account(), MediaId{MediaIdKind::Imdb, "tt2000001"}, MediaKind::Series));
    ASSERT_TRUE(series.is_ready());
    const auto& detail = series.value();
    EXPECT_EQ(detail.title, "Matrix Stories");
    EXPECT_EQ(detail.release, "2001-2003");
    EXPECT_EQ(detail.genres, std::vector<std::string>{"Animation"});
    EXPECT_EQ(detail.director, std::vector<std::string>{"A. Director"});
    EXPECT_EQ(detail.imdb_rating, "7.5");
    EXPECT_EQ(detail.runtime, "45 min");
    const MediaId show{MediaIdKind::Imdb, "tt2000001"};
    EXPECT_EQ(detail.episodes, (std::vector<EpisodeInfo>{
                                   {show, 1, 1, "First", "2001-02-01", {}, "It begins."},
                                   {show, 1, 2, "Second", "2001-02-08", {}, {}},
                                   {show, 2, 1, "Episode 1", "2002-03-01", {}, {}},
                                   {show, 0, 1, "Making Of", "2001-01-01", {}, {}},
                               }));
    auto movie = harness.run(
        catalog.fetch_addon_meta(test_account(), MediaId{MediaIdKind::Imdb, "tt1000003"}, MediaKind::Movie));
    ASSERT_TRUE(movie.is_ready());
    EXPECT_EQ(movie.value().title, "Finding Nemo");
    EXPECT_EQ(movie.value().runtime, "136");
    auto unknown = harness.run(
        catalog.fetch_addon_meta(test_account(), MediaId{MediaIdKind::Imdb, "tt9"}, MediaKind::Movie));
    ASSERT_TRUE(unknown.is_failed());
    EXPECT_EQ(unknown.error().kind, ServiceErrorKind::NotFound);

    // A kids profile: children's genres only, and search results checked by their meta.
    harness.profiles->answer = FakeProfiles::Answer::Kids;
    auto kids_catalogs = harness.run(catalog.list_catalogs(test_profile()));
    ASSERT_TRUE(kids_catalogs);
    EXPECT_EQ((*kids_catalogs)[0].genres, (std::vector<std::string>{"Family", "Animation"}));
    auto kids_found = harness.run(catalog.search_catalogs(test_profile(), "matrix"));
    ASSERT_TRUE(kids_found.is_ready());
    EXPECT_EQ(values(kids_found.value()), (std::vector<std::string>{"tt2000001", "tt1000002"}));
    harness.profiles->answer = FakeProfiles::Answer::NotKids;

    // The collection resolver finds the add-on by its manifest id.
    auto resolved = harness.run(harness.resolver()->resolve(
        test_account(),
        CollectionSource{"addon", {{"addonId", "org.nortavine.test-catalog"}, {"type", "movie"}, {"catalogId", "top"},
                                   {"genre", "Drama"}}},
        0));
    ASSERT_TRUE(resolved.is_ready());
    EXPECT_EQ(resolved.value().items.size(), 12u);

    // The same add-on's streams read by the protocol client.
    AddonClient client;
    auto streams = harness.run(client.fetch_streams(url, "movie", "tt1000001"));
    ASSERT_TRUE(streams);
    ASSERT_EQ(streams->size(), 1u);
    EXPECT_EQ((*streams)[0].title, "Stream of tt1000001");

    // Remove it: only the (unreachable) built-in add-on is left, so nothing can be listed.
    ASSERT_TRUE(harness.run(addons.remove_catalog_addon(test_account(), url)));
    listed = harness.run(addons.list_catalog_addons(test_account()));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u);
    auto none = harness.run(catalog.list_catalogs(test_account()));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "No catalog add-on could be reached. Check your connection.");

    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[catalogs] add-on unavailable: could not connect: "));
    EXPECT_THAT(log, Not(HasSubstr("127.0.0.1")));
}
