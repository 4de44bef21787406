#include "nortavine/addons/address.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine {
namespace {

using Texts = std::vector<std::string>;

TEST(NormalizeAddonUrl, GivesTheManifestAddress) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  addon.example.org  ", "https://addon.example.org/manifest.json"},
        {"addon.example.org/", "https://addon.example.org/manifest.json"},
        {"\xE3\x80\x80" "addon.example.org\xC2\xA0", "https://addon.example.org/manifest.json"},
        {"stremio://addon.example.org/addon/manifest.json", "https://addon.example.org/addon/manifest.json"},
        {"http://addon.example.org/a/manifest.json/", "http://addon.example.org/a/manifest.json"},
        {"https://addon.example.org/a//", "https://addon.example.org/a/manifest.json"},
        {"addon.example.org/?a=1", "https://addon.example.org/manifest.json?a=1"},
        {"addon.example.org?", "https://addon.example.org/manifest.json?"},
        {"addon.example.org/x?u=a/b?c", "https://addon.example.org/x/manifest.json?u=a/b?c"},
        {"https://127.0.0.1:11470", "https://127.0.0.1:11470/manifest.json"},
        {"https://user:tok@addon.example.org/conf", "https://user:tok@addon.example.org/conf/manifest.json"},
    };
    for (const auto& [entered, manifest] : cases) {
        EXPECT_EQ(normalize_addon_url(entered), manifest) << entered;
    }
}

TEST(NormalizeAddonUrl, RefusesWhatCannotBeAnAddress) {
    const std::vector<std::string> refused = {
        "",
        " \t\n",
        "\xE2\x80\x83",
        "addon.exa mple.org",
        "addon.example.org/a\xE2\x80\xA8" "b",
        "localhost:7000",
        "http://localhost",
        "https://",
        "https:///x.y",
        "HTTP://addon.example.org", // the host is then "HTTP"
        "ftp://addon.example.org",
    };
    for (const auto& entered : refused) {
        EXPECT_EQ(normalize_addon_url(entered), std::nullopt) << entered;
    }
}

TEST(AddonResourceUrl, BuildsRequestAddresses) {
    EXPECT_EQ(addon_resource_url("https://h.example/addon/manifest.json?lang=en", "catalog", "movie", "top",
                                 {{"genre", "Sci-Fi & Fantasy"}, {"skip", "100"}}),
              "https://h.example/addon/catalog/movie/top/genre=Sci-Fi%20%26%20Fantasy&skip=100.json?lang=en");
    EXPECT_EQ(addon_resource_url("https://h.example/x", "meta", "series", "tt1"), "https://h.example/x/meta/series/tt1.json");
    EXPECT_EQ(addon_resource_url("https://h.example/manifest.json", "catalog", "movie", "top"),
              "https://h.example/catalog/movie/top.json");
    EXPECT_EQ(addon_resource_url("https://h.example/a/", "stream", "series", "tt1234567:1:2"),
              "https://h.example/a//stream/series/tt1234567:1:2.json");
    EXPECT_EQ(addon_resource_url("https://h.example/manifest.json?", "meta", "movie", "a/b"),
              "https://h.example/meta/movie/a%2Fb.json?");
    EXPECT_EQ(addon_resource_url("https://h.example/manifest.json", "catalog", "series", "all",
                                 {{"search", "caf\xC3\xA9 ~x"}}),
              "https://h.example/catalog/series/all/search=caf%C3%A9%20~x.json");
}

TEST(PercentEscape, CopiesOnlyTheUnreservedBytes) {
    EXPECT_EQ(percent_escape("AZaz09-._~:"), "AZaz09-._~:");
    EXPECT_EQ(percent_escape(" /?#&=+%\xC3\xA9"), "%20%2F%3F%23%26%3D%2B%25%C3%A9");
    EXPECT_EQ(percent_escape(std::string("\0\xFF", 2)), "%00%FF");
}

Manifest manifest_with(std::vector<ResourceEntry> resources, Texts types,
                       std::optional<Texts> id_prefixes = std::nullopt) {
    return Manifest{.id = "a",
                    .name = "A",
                    .resources = std::move(resources),
                    .types = std::move(types),
                    .id_prefixes = std::move(id_prefixes)};
}

TEST(ManifestSupports, AppliesNameTypeAndIdPrefixRules) {
    const Manifest open = manifest_with({ResourceEntry{"catalog"}, ResourceEntry{"meta"}}, {"movie"});
    EXPECT_TRUE(manifest_supports(open, "meta", "movie", "anything"));
    EXPECT_FALSE(manifest_supports(open, "meta", "series", "tt1"));
    EXPECT_FALSE(manifest_supports(open, "stream", "movie", "tt1"));

    const Manifest imdb_only = manifest_with({ResourceEntry{"meta"}}, {"movie"}, Texts{"tt"});
    EXPECT_TRUE(manifest_supports(imdb_only, "meta", "movie", "tt0133093"));
    EXPECT_FALSE(manifest_supports(imdb_only, "meta", "movie", "kitsu:1"));

    const Manifest closed = manifest_with({ResourceEntry{"meta"}}, {"movie"}, Texts{});
    EXPECT_FALSE(manifest_supports(closed, "meta", "movie", "tt1"));

    const Manifest detailed = manifest_with(
        {ResourceEntry{ResourceEntry::Detailed{"stream", Texts{"series"}, std::nullopt}}}, {"movie"}, Texts{"tt"});
    EXPECT_TRUE(manifest_supports(detailed, "stream", "series", "tt1"));
    EXPECT_FALSE(manifest_supports(detailed, "stream", "movie", "tt1"));
    EXPECT_FALSE(manifest_supports(detailed, "stream", "series", "kitsu:1")); // the manifest's prefixes apply

    // An entry that fails is skipped and the next one is tried.
    const Manifest two = manifest_with({ResourceEntry{ResourceEntry::Detailed{"meta", Texts{"series"}, Texts{"kitsu"}}},
                                        ResourceEntry{ResourceEntry::Detailed{"meta", std::nullopt, Texts{"tt"}}}},
                                       {"movie", "series"});
    EXPECT_TRUE(manifest_supports(two, "meta", "series", "kitsu:1"));
    EXPECT_TRUE(manifest_supports(two, "meta", "series", "tt1"));
    EXPECT_FALSE(manifest_supports(two, "meta", "movie", "kitsu:1"));

    EXPECT_FALSE(manifest_supports(manifest_with({}, {"movie"}), "meta", "movie", "tt1"));
}

TEST(CatalogQueries, ReadTheExtras) {
    ManifestCatalog catalog{"movie", "top", std::nullopt, {}, {"Action", "Drama"}};
    EXPECT_EQ(catalog_genre_options(catalog), (Texts{"Action", "Drama"}));
    EXPECT_FALSE(catalog_requires_extra(catalog));
    EXPECT_FALSE(catalog_has_extra(catalog, "search"));

    catalog.extra = {{"genre", {}, false}, {"search", {}, false}, {"genre", {"Late"}, false}};
    EXPECT_EQ(catalog_genre_options(catalog), (Texts{"Action", "Drama"})); // the first "genre" has no options
    EXPECT_TRUE(catalog_has_extra(catalog, "search"));
    EXPECT_FALSE(catalog_has_extra(catalog, "Search"));
    EXPECT_FALSE(catalog_requires_extra(catalog));

    catalog.extra = {{"genre", {"Comedy"}, false}, {"year", {}, true}};
    EXPECT_EQ(catalog_genre_options(catalog), Texts{"Comedy"});
    EXPECT_TRUE(catalog_requires_extra(catalog));
}

TEST(AddonUrlForLog, ShowsOnlySchemeAndHost) {
    EXPECT_EQ(addon_url_for_log("https://user:secret@addon.example.org:8443/tok3n/manifest.json?key=abc"),
              "https://addon.example.org");
    EXPECT_EQ(addon_url_for_log("http://[::1]:7000/x"), "http://[::1]");
    EXPECT_EQ(addon_url_for_log("addon.example.org/tok3n"), "(invalid address)");
    EXPECT_EQ(addon_url_for_log("https:///x"), "(invalid address)");
}

} // namespace
} // namespace nortavine
