// The catalogs module started by a real host, talking to scripted add-ons on 127.0.0.1:
// the add-on store, the merged catalogue, search, title metadata and the collection resolver.
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/storage/storage.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace nortavine;
using namespace nortavine::testing_support;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Each of the five catalogues tries one rule. Movie "top" can be browsed and searched. Series
// "top" has no name and gives its genres directly. "needs" requires a search, so it is searched
// but not listed. "tv" is of type channel, so it is neither listed nor searched. "byyear" is the
// one that takes a year, and its genre extra has no options. That leaves three browsable
// catalogues, a count several tests rely on. The logo is an object instead of text, and the
// manifest must still be accepted.
constexpr std::string_view kAlphaManifest = R"({
  "id": "org.test.alpha", "version": "1.0.0", "name": "Alpha", "description": "Alpha catalogs",
  "resources": ["catalog", {"name": "meta", "types": ["movie", "series"], "idPrefixes": ["tt"]}],
  "types": ["movie", "series"],
  "logo": {"ignored": [1, 2, 3]},
  "catalogs": [
    {"type": "movie", "id": "top", "name": "Popular",
     "extra": [{"name": "search"}, {"name": "genre", "options": ["Action", "Family", "Animation"]}, {"name": "skip"}]},
    {"type": "series", "id": "top", "genres": ["Drama", "Family"], "extra": [{"name": "search"}]},
    {"type": "movie", "id": "needs", "extra": [{"name": "search", "isRequired": true}]},
    {"type": "channel", "id": "tv", "extra": [{"name": "search"}]},
    {"type": "movie", "id": "byyear", "name": "By Year", "extra": [{"name": "year"}, {"name": "genre"}]}
  ]})";

// No catalogue here declares the search extra, so this add-on can be listed and paged but has
// nothing to search. The tests on unanswered searches depend on that, so adding the extra here
// would change their outcome.
constexpr std::string_view kBetaManifest = R"({
  "id": "org.test.beta", "name": "Beta", "description": "Beta catalogs",
  "resources": ["catalog"], "types": ["movie"],
  "catalogs": [{"type": "movie", "id": "new", "name": "New", "genres": ["Horror", "Animation"]}]})";

// Meta for every id of series, nothing else.
constexpr std::string_view kGammaManifest = R"({
  "id": "org.test.gamma", "name": "Gamma", "resources": ["meta"], "types": ["series"]})";

// Builds a catalogue reply with consecutive ids, so previews_json(101, 19, "series") holds tt101
// to tt119. Without a type the field is left out altogether, and then the kind of an item can only
// come from the catalogue that was asked.
std::string previews_json(int first, int count, std::string_view type = "") {
    std::string json = R"({"metas": [)";
    for (int i = first; i < first + count; ++i) {
        if (i != first) json += ",";
        json += R"({"id": "tt)" + std::to_string(i) + R"(", "name": "Title )" + std::to_string(i) + "\"";
        if (!type.empty()) json += R"(, "type": ")" + std::string(type) + "\"";
        json += "}";
    }
    return json + "]}";
}

// Items carry nothing but an id, in the order given and with repeats kept, so a test can put the
// same title into two replies and watch the merge drop one of them.
std::string ids_json(std::initializer_list<int> ids) {
    std::string json = R"({"metas": [)";
    bool first = true;
    for (int id : ids) {
        if (!first) json += ",";
        first = false;
        json += R"({"id": "tt)" + std::to_string(id) + R"("})";
    }
    return json + "]}";
}

// Keeps the order, because the search tests compare rank as well as content. The kind of id is
// dropped.
std::vector<std::string> values(const std::vector<MediaRef>& refs) {
    std::vector<std::string> out;
    for (const auto& r : refs) out.push_back(r.id.value);
    return out;
}

// A catalogue key is the add-on's address, the type and the catalogue id, joined by the 0x1f
// separator. The address comes first and must be spelled as the store keeps it, which is why tests
// can tell the owner of a catalogue from the start of its key.
std::string addon_key(const FakeAddon& addon, std::string_view type, std::string_view id) {
    return addon.url() + "\x1f" + std::string(type) + "\x1f" + std::string(id);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. An outcome that
// did not fail is reported and answered with a default error, so error() is not read on an outcome
// that has none and the test goes on.
ServiceError error_of(const ServiceOutcome<CatalogPage>& outcome) {
    EXPECT_TRUE(outcome.is_failed());
    return outcome.is_failed() ? outcome.error() : ServiceError{};
}

// A fixture with the alpha add-on as the built-in one.
class CatalogsTest : public ::testing::Test {
protected:
    // The manifest is served before any host exists, so a test may start its host at once, or
    // first build one with another address and leave alpha unused.
    CatalogsTest() { alpha.serve("/manifest.json", std::string(kAlphaManifest)); }

    Harness& start(HarnessOptions options = {}) {
        harness = std::make_unique<Harness>(alpha.url(), options);
        return *harness;
    }

    // Serves the manifest and then adds the address through the module's own capability, so the
    // add fetches /manifest.json once and hit counts start at one. The harness is null until
    // start() or a direct assignment, so one of them has to come first. A refused add is reported
    // and gives an empty listing.
    AddonListing install(FakeAddon& addon, std::string_view manifest, IdentityState who = test_account()) {
        addon.serve("/manifest.json", std::string(manifest));
        auto added = harness->run(harness->addons()->add_catalog_addon(who, addon.url()));
        EXPECT_TRUE(added) << (added ? "" : added.error().message);
        return added ? *added : AddonListing{};
    }

    // A failed listing is reported and comes back as an empty list. Even a new account lists one
    // add-on, so the size checks of the callers fail as well.
    std::vector<AddonListing> listed(IdentityState who = test_account()) {
        auto list = harness->run(harness->addons()->list_catalog_addons(who));
        EXPECT_TRUE(list);
        return list ? *list : std::vector<AddonListing>{};
    }

    // Asks in the account's own scope unless told otherwise. Tests about kids must pass
    // test_profile(), since the account scope is not treated as a kids profile.
    ServiceOutcome<CatalogPage> page(std::string key, std::optional<std::string> genre = std::nullopt,
                                     std::uint32_t skip = 0, IdentityState who = test_account()) {
        return harness->run(harness->catalog()->catalog_page(who, CatalogPageRequest{std::move(key), genre, skip}));
    }

    ServiceOutcome<CatalogPage> year_page(std::string key, std::uint16_t year,
                                          std::optional<std::string> genre = std::nullopt, std::uint32_t skip = 0) {
        return harness->run(
            harness->year()->page(test_account(), CatalogPageRequest{std::move(key), genre, skip}, year));
    }

    // Members are destroyed in reverse order, so the host goes down before alpha does. Swapping
    // these two lines would take the add-on away while the module may still be talking to it.
    FakeAddon alpha;
    std::unique_ptr<Harness> harness;
};

} // namespace

// ---------------------------------------------------------------- registration

TEST(CatalogsModule, ProvidesItsFourCapabilities) {
    // The address cannot be reached, and the module still has to start: registration must not
    // depend on the built-in add-on answering.
    Harness harness(unreachable_url());
    EXPECT_EQ(harness.start_failure, "");
    EXPECT_EQ(harness.resolver()->kind(), "addon");
}

// The three capabilities that are declared match what the module provides, so the refusal can only
// come from the fourth one, the resolver.
TEST(CatalogsModule, RegistrationStopsAtTheFirstRefusal) {
    // A composition that does not declare the resolver: the module fails with the host's text.
    const std::vector<CompositionEntry> table{
        {"catalogs", "Catalogs", "0.1.0", {"Catalog@1", "CatalogYear@1", "CatalogAddons@1"}, {}, {}, {}},
    };
    TempDir data;
    LinkedModules modules;
    modules.emplace_back("catalogs", new_catalogs_module(unreachable_url()));
    ::testing::internal::CaptureStderr();
    auto host = ModuleHost::start(table, std::move(modules), data.path(), RuntimeOptions{1, 1});
    ::testing::internal::GetCapturedStderr();
    // A module that fails does not stop the host. The failure is found in the start status of the
    // module, so the host itself must be there before the reason can be read.
    ASSERT_TRUE(host);
    EXPECT_EQ((*host)->module_start_status("catalogs")->reason,
              "catalogs provides CollectionResolverAddon@1 but does not declare it in module.toml");
    // The three declared capabilities must not stay registered after the refusal. If they did, the
    // list would hold at least three entries.
    EXPECT_TRUE((*host)->capabilities()->list().size() <= 1); // the host's identity at most
}

TEST(CatalogsModule, BuiltinAddressComesFromTheEnvironmentWhenNotGiven) {
    // The variable is set before the module is built and removed straight after the harness is up,
    // so it does not leak into later tests of this process. The listing below runs after the
    // removal, which also shows that the address is read during the start and then kept.
    const std::string address = unreachable_url("/env/manifest.json");
    ::setenv("NORTAVINE_BUILTIN_CATALOG_ADDON", address.c_str(), 1);
    Harness harness(std::string{}); // empty: not given
    ::unsetenv("NORTAVINE_BUILTIN_CATALOG_ADDON");
    auto list = harness.run(harness.addons()->list_catalog_addons(test_account()));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().url, address);
}

// ---------------------------------------------------------------- add-on store

TEST_F(CatalogsTest, NewAccountListsOnlyTheBuiltinAddon) {
    start();
    // The name and description are fixed texts of the module, not the "Alpha" of the served
    // manifest. That is why the list can be answered without a request, and why the built-in
    // add-on is shown even when it cannot be reached.
    EXPECT_EQ(listed(), (std::vector<AddonListing>{
                            {alpha.url(), "Cinemeta", "Built-in movie and series catalogs and metadata.", false}}));
    EXPECT_EQ(alpha.targets().size(), 0u); // listing needs no request
}

TEST_F(CatalogsTest, AddStoresTheNormalisedAddressAndListsInInstallationOrder) {
    start();
    FakeAddon beta, gamma;
    beta.serve("/manifest.json", std::string(kBetaManifest));
    gamma.serve("/manifest.json", std::string(kGammaManifest));

    // Entered with blanks and a trailing slash.
    auto added = harness->run(harness->addons()->add_catalog_addon(test_account(), "  " + beta.url("/") + " \t"));
    ASSERT_TRUE(added);
    // The answer holds the cleaned address and the name and description from the fetched manifest.
    // The comparison with beta.url() shows that the blanks, the tab and the final slash are gone
    // before the row is stored.
    EXPECT_EQ(*added, (AddonListing{beta.url(), "Beta", "Beta catalogs", true}));
    install(gamma, kGammaManifest);
    EXPECT_EQ(listed().size(), 3u);

    // Installing again refreshes the name and moves the add-on last, keeping one row.
    install(beta, R"({"id": "org.test.beta", "name": "Beta 2", "catalogs": [{"type": "movie", "id": "new"}]})");
    auto list = listed();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].url, gamma.url());
    // The new manifest has no description, so the old "Beta catalogs" must be gone: a repeated add
    // replaces the stored texts and does not merge them with the earlier ones.
    EXPECT_EQ(list[2], (AddonListing{beta.url(), "Beta 2", "", true}));

    // Other accounts and the anonymous scope have their own add-ons.
    EXPECT_EQ(listed(IdentityState::anonymous()).size(), 1u);
    EXPECT_EQ(listed(IdentityState::account(AccountId{7, 7})).size(), 1u);
    // The profile plays no part: all profiles of an account share its add-ons.
    EXPECT_EQ(listed(test_profile()).size(), 3u);
}

TEST_F(CatalogsTest, AddRefusesBadAddressesAndBadAddonsAndStoresNothing) {
    start();
    FakeAddon addon;
    // prefix_only is for messages that end in details from the parser or the network, which are
    // not fixed, so only their start is compared. status counts only when a manifest is given;
    // without one the add-on replies 404, whatever the number says.
    struct Case {
        std::string name;
        std::string address;
        std::optional<std::string> manifest; // none: not served (404)
        int status;
        ServiceError expected;
        bool prefix_only;
    };
    const std::string url = addon.url();
    // "streams only" names the type movie but offers no catalogue and no metadata, so a matching
    // type alone is not enough. "repeated id" and "text after the manifest" would pass a lenient
    // JSON reader and must be refused here. A 500 is marked transient and a 404 is not, which
    // tells the caller whether trying again makes sense.
    const Case cases[] = {
        {"no dot in host", "localhost:7000", {}, 200,
         {"That doesn't look like an add-on address.", false, ServiceErrorKind::Invalid}, false},
        {"blank", "   ", {}, 200,
         {"That doesn't look like an add-on address.", false, ServiceErrorKind::Invalid}, false},
        {"streams only", url, R"({"id": "s", "name": "S", "resources": ["stream"], "types": ["movie"]})", 200,
         {"This add-on has no movie or series catalogs. Stream add-ons go under Sources.", false,
          ServiceErrorKind::Invalid},
         false},
        {"malformed json", url, R"({"id": "m", "name": )", 200,
         {"unexpected response: ", false, ServiceErrorKind::Invalid}, true},
        {"missing name", url, R"({"id": "m", "catalogs": [{"type": "movie", "id": "top"}]})", 200,
         {"unexpected response: ", false, ServiceErrorKind::Invalid}, true},
        {"repeated id", url, R"({"id": "m", "id": "n", "name": "M"})", 200,
         {"unexpected response: ", false, ServiceErrorKind::Invalid}, true},
        {"text after the manifest", url, R"({"id": "m", "name": "M", "types": ["movie"]} x)", 200,
         {"unexpected response: ", false, ServiceErrorKind::Invalid}, true},
        {"server error", url, std::string(kBetaManifest), 500,
         {"the server answered with error 500", true, ServiceErrorKind::Unavailable}, false},
        {"not found", url, {}, 404, {"the server answered with error 404", false, ServiceErrorKind::NotFound}, false},
        {"unreachable", unreachable_url(), {}, 200,
         {"could not connect: ", true, ServiceErrorKind::Unavailable}, true},
    };
    for (const auto& c : cases) {
        // The path is served anew in every round, so a reply from the case before cannot decide
        // this one.
        addon.serve("/manifest.json", c.manifest.value_or("{}"), c.manifest ? c.status : 404);
        auto added = harness->run(harness->addons()->add_catalog_addon(test_account(), c.address));
        // This has to stop the test on success, because error() is read right below and an
        // accepted add has none.
        ASSERT_FALSE(added) << c.name;
        const auto& error = added.error();
        if (c.prefix_only) EXPECT_THAT(error.message, StartsWith(c.expected.message)) << c.name;
        else EXPECT_EQ(error.message, c.expected.message) << c.name;
        EXPECT_EQ(error.kind, c.expected.kind) << c.name;
        EXPECT_EQ(error.transient, c.expected.transient) << c.name;
        // The add-on's address must not show up in the message, not even in the part that comes
        // from the network layer. An address can carry a private token in its path.
        EXPECT_THAT(error.message, Not(HasSubstr("127.0.0.1"))) << c.name;
        // Checked inside the loop so that a row stored by mistake is reported under the name of
        // the case that left it. The one remaining entry is the built-in add-on.
        EXPECT_EQ(listed().size(), 1u) << c.name;
    }
}

TEST_F(CatalogsTest, AddAcceptsTitleMetaAddonsAndRequiredOnlyCatalogs) {
    start();
    FakeAddon channel, required;
    // Its only catalogue is for channels, which alone would not do. The metadata resource for
    // movies is what makes it acceptable.
    install(channel, R"({"id": "c", "name": "Channels", "catalogs": [{"type": "channel", "id": "tv"}],
                         "resources": ["catalog", {"name": "meta", "types": ["movie"], "idPrefixes": ["tt"]}]})");
    // The single catalogue works only with a search text, and that is enough for the add: an
    // add-on does not need to be browsable to be useful.
    install(required, R"({"id": "r", "name": "Required", "catalogs": [
                          {"type": "movie", "id": "s", "extra": [{"name": "search", "isRequired": true}]}]})");
    EXPECT_EQ(listed().size(), 3u);

    // The required-only catalogue is not browsable; the channel one is no movie or series.
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(catalogs);
    for (const auto& info : *catalogs) EXPECT_THAT(info.key, StartsWith(alpha.url()));
}

TEST_F(CatalogsTest, AddingTheBuiltinAddressDoesNotListItTwice) {
    start();
    auto added = harness->run(harness->addons()->add_catalog_addon(test_account(), alpha.url()));
    ASSERT_TRUE(added);
    // The add is accepted, but the answer describes the built-in entry, which cannot be removed. A
    // plain stored add-on would come back as removable.
    EXPECT_FALSE(added->removable);
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(CatalogsTest, RemoveDeletesTheExactAddressOnly) {
    start();
    FakeAddon beta;
    install(beta, kBetaManifest);

    // The built-in add-on is no stored row, so its removal is refused with an error of its own
    // instead of passing as a deletion that found nothing.
    auto builtin = harness->run(harness->addons()->remove_catalog_addon(test_account(), alpha.url()));
    ASSERT_FALSE(builtin);
    EXPECT_EQ(builtin.error(),
              (ServiceError{"The built-in catalog can't be removed.", false, ServiceErrorKind::Invalid}));

    // A trailing slash makes another address: nothing is deleted, and that is no error.
    EXPECT_TRUE(harness->run(harness->addons()->remove_catalog_addon(test_account(), beta.url() + "/")));
    EXPECT_EQ(listed().size(), 2u);
    EXPECT_TRUE(harness->run(harness->addons()->remove_catalog_addon(test_account(), beta.url())));
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(CatalogsTest, StorageFailuresAnswerTheStorageErrorAndListingGoesOnWithTheBuiltinAddon) {
    start();
    // A folder where the database file should be: it cannot be opened.
    StorageLocation location{harness->data_folder(), "catalogs"};
    // Creates a directory at the very path of the database file. It has to happen before the first
    // call for this account, while no database file is there yet.
    std::filesystem::create_directories(account_database_path(location, test_account()));
    const ServiceError storage{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};

    ::testing::internal::CaptureStderr();
    auto list = harness->run(harness->addons()->list_catalog_addons(test_account()));
    FakeAddon beta;
    beta.serve("/manifest.json", std::string(kBetaManifest));
    // The manifest served for beta is good, so the failure of this add can only come from storing
    // the row, not from the fetch before it.
    auto added = harness->run(harness->addons()->add_catalog_addon(test_account(), beta.url()));
    auto removed = harness->run(harness->addons()->remove_catalog_addon(test_account(), beta.url()));
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_account()));
    std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_FALSE(list);
    EXPECT_EQ(list.error(), storage);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), storage);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error(), storage);
    ASSERT_TRUE(catalogs);
    // Reading the stored add-ons failed, but the merged list treats that as having none and goes
    // on with the built-in one: its movie "top", series "top" and "byyear". The add-on screen in
    // contrast reports the error, since there an incomplete list would mislead.
    EXPECT_EQ(catalogs->size(), 3u); // the built-in add-on's browsable catalogues
    EXPECT_THAT(log, HasSubstr("[storage] storage error: "));
    EXPECT_THAT(log, HasSubstr("[catalogs] storage error: "));
}

// ---------------------------------------------------------------- merged catalogue

TEST_F(CatalogsTest, ListPutsProvidersFirstThenEachAddonsCatalogs) {
    start({.with_profiles = true, .with_providers = true});
    FakeAddon beta;
    install(beta, kBetaManifest);

    // A catalogue name gets its kind added, so "Popular" becomes "Popular Movies", and a catalogue
    // without a name uses its id, as in "top Series". The offering add-on or provider is added
    // only where two finished names are the same, which is why "New Movies" stays as it is.
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(catalogs);
    // The literals are split after \x1f on purpose. A hex escape takes every hex digit that
    // follows, so the "Ca" of "CatalogSource" would become part of it. Before letters such as "l",
    // "p" or "t" no split is needed.
    const std::vector<CatalogInfo> expected{
        // CatalogSourceBroken@1 fails its list and is left out.
        {"src\x1f" "CatalogSourcePlex@1\x1flib1", "Plex Films", {"Animation", "Horror"}, MediaKind::Movie},
        // Two "Popular Movies" say who offers each.
        {"src\x1f" "CatalogSourceTmdb@1\x1fpopular", "Popular Movies · TMDB", {"Action", "Family"}, MediaKind::Movie},
        {"src\x1f" "CatalogSourceTmdb@1\x1ftv\x1fpopular", "Popular Series", {"Drama"}, MediaKind::Series},
        {addon_key(alpha, "movie", "top"), "Popular Movies · Alpha", {"Action", "Family", "Animation"},
         MediaKind::Movie},
        {addon_key(alpha, "series", "top"), "top Series", {"Drama", "Family"}, MediaKind::Series},
        {addon_key(alpha, "movie", "byyear"), "By Year Movies", {}, MediaKind::Movie},
        {addon_key(beta, "movie", "new"), "New Movies", {"Horror", "Animation"}, MediaKind::Movie},
    };
    EXPECT_EQ(*catalogs, expected);

    // Manifests are fetched once per process; stored rows are read every time.
    harness->run(harness->catalog()->list_catalogs(test_account()));
    EXPECT_EQ(alpha.hits("/manifest.json"), 1);
    EXPECT_EQ(beta.hits("/manifest.json"), 2); // the add itself, then the first listing
}

TEST_F(CatalogsTest, KidsProfilesSeeOnlyChildrensCatalogsAndGenres) {
    start({.with_profiles = true, .with_providers = true});
    // Kids is decided per call from the profile, so the answer can be changed after the host has
    // started.
    harness->profiles->answer = FakeProfiles::Answer::Kids;
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_profile()));
    ASSERT_TRUE(catalogs);
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    for (const auto& info : *catalogs) seen.emplace_back(info.name, info.genres);
    // Each genre list is cut down to Family and Animation, and a catalogue left with no genre
    // disappears. "Popular Series" has only Drama and "By Year Movies" has no genres at all, so
    // neither is in the list.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                        {"Plex Films", {"Animation"}},
                        {"Popular Movies · TMDB", {"Family"}},
                        {"Popular Movies · Alpha", {"Family", "Animation"}},
                        {"top Series", {"Family"}},
                    }));
}

TEST_F(CatalogsTest, ListFailsWhenNothingCanBeReachedAndLogsNoAddress) {
    // Built directly, because start() uses alpha's address. The token in the path lets the checks
    // below find any trace of the address in the log.
    harness = std::make_unique<Harness>(unreachable_url("/secret-token/manifest.json"));
    ::testing::internal::CaptureStderr();
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_account()));
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(catalogs);
    // With no provider and no add-on that answers, the result is an error and not an empty list,
    // so the caller can offer to try again.
    EXPECT_EQ(catalogs.error(), (ServiceError{"No catalog add-on could be reached. Check your connection.", true,
                                              ServiceErrorKind::Unavailable}));
    EXPECT_THAT(log, HasSubstr("[catalogs] add-on unavailable: could not connect: "));
    EXPECT_THAT(log, Not(HasSubstr("secret-token")));
    EXPECT_THAT(log, Not(HasSubstr("127.0.0.1")));
}

TEST_F(CatalogsTest, UnreachableBuiltinAddonStillLeavesTheStoredOnes) {
    harness = std::make_unique<Harness>(unreachable_url());
    FakeAddon beta;
    install(beta, kBetaManifest);
    ::testing::internal::CaptureStderr();
    auto first = harness->run(harness->catalog()->list_catalogs(test_account()));
    auto second = harness->run(harness->catalog()->list_catalogs(test_account()));
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first);
    // The failure of the built-in add-on costs only its own catalogues. One that answers is enough
    // for the list to succeed.
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->front().name, "New Movies");
    EXPECT_TRUE(second);
    ASSERT_EQ(second->size(), 1u);
    // The failure is remembered for a minute: logged once, and not asked for again.
    std::size_t lines = 0;
    // Counts how often the text occurs by searching on from one past each hit. Two listings ran,
    // so two lines would mean that the failure had not been remembered.
    for (auto at = log.find("add-on unavailable"); at != std::string::npos; at = log.find("add-on unavailable", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
}

TEST_F(CatalogsTest, ProfilesDecideKidsAndAFailedAnswerFailsTheOperation) {
    start();
    harness->profiles->answer = FakeProfiles::Answer::Fails;
    const ServiceError failed{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_profile()));
    ASSERT_FALSE(catalogs);
    EXPECT_EQ(catalogs.error(), failed);
    // The page is asked for by its key and needs no merged list, yet it must fail too: without
    // knowing whether this is a kids profile, the module cannot tell if Horror may be shown.
    EXPECT_EQ(error_of(page(addon_key(alpha, "movie", "top"), "Horror", 0, test_profile())), failed);
    auto found = harness->run(harness->catalog()->search_catalogs(test_profile(), "matrix"));
    ASSERT_TRUE(found.is_failed());
    EXPECT_EQ(found.error(), failed);
    // The profile is looked up before anything goes out to the network, so an unanswered kids
    // question cannot lead to an unfiltered request.
    EXPECT_EQ(alpha.targets().size(), 0u); // nothing asked of the add-ons

    // Without a profiles module nobody is a kids profile.
    harness = std::make_unique<Harness>(alpha.url(), HarnessOptions{.with_profiles = false});
    // Horror is chosen because a kids profile would get an empty page for it without a request. A
    // page that is ready proves that no filter was applied.
    alpha.serve("/catalog/movie/top/genre=Horror.json", previews_json(1, 2));
    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), "Horror", 0, test_profile()).is_ready());
}

TEST_F(CatalogsTest, AddonPagesCarryGenreAndSkipAndComeFromTheCacheWithinTenMinutes) {
    start();
    // Twenty items count as a full page and promise more, while the nineteen of the next reply end
    // the list, although both start at a multiple of the page size.
    alpha.serve("/catalog/movie/top.json", previews_json(1, 20));
    alpha.serve("/catalog/movie/top/skip=100.json", previews_json(101, 19, "series"));
    // The genre must be percent-encoded: an & separates the extras in the path, so a bare one
    // would end the genre after "Sci-Fi ". The space becomes %20 and the & becomes %26, and the
    // reply is found only under exactly this path.
    alpha.serve("/catalog/movie/top/genre=Sci-Fi%20%26%20Fantasy&skip=20.json", R"({"metas": []})");

    auto first = page(addon_key(alpha, "movie", "top"));
    ASSERT_TRUE(first.is_ready());
    EXPECT_EQ(first.value().items.size(), 20u);
    EXPECT_TRUE(first.value().has_more);
    // The preview has no type, so Movie comes from the catalogue that was asked.
    EXPECT_EQ(first.value().items[0],
              (MediaRef{MediaId{MediaIdKind::Imdb, "tt1"}, "Title 1", {}, {}, MediaKind::Movie}));

    auto later = page(addon_key(alpha, "movie", "top"), std::nullopt, 100);
    ASSERT_TRUE(later.is_ready());
    EXPECT_FALSE(later.value().has_more);
    EXPECT_EQ(later.value().items[0].kind, MediaKind::Series); // the item's own type wins

    // An empty genre is no genre; an empty reply is the empty outcome.
    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), "", 0).is_ready());
    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), "Sci-Fi & Fantasy", 20).is_empty());

    // The first page was asked for twice, once without a genre and once with an empty one. Both
    // must lead to the same cache entry, so the add-on sees a single request.
    EXPECT_EQ(alpha.hits("/catalog/movie/top.json"), 1);
    EXPECT_EQ(alpha.hits("/catalog/movie/top/genre=Sci-Fi%20%26%20Fantasy&skip=20.json"), 1);
}

TEST_F(CatalogsTest, AddonPageFailuresKeepTheNetworkMapping) {
    start();
    // A null list is a broken reply and gives an error, unlike an empty list, which gives the
    // empty outcome.
    alpha.serve("/catalog/movie/top.json", R"({"metas": null})");
    alpha.serve("/catalog/movie/top/skip=20.json", "{}", 503);
    auto bad = error_of(page(addon_key(alpha, "movie", "top")));
    EXPECT_THAT(bad.message, StartsWith("unexpected response: "));
    EXPECT_EQ(bad.kind, ServiceErrorKind::Invalid);
    EXPECT_EQ(error_of(page(addon_key(alpha, "movie", "top"), std::nullopt, 20)),
              (ServiceError{"the server answered with error 503", true, ServiceErrorKind::Unavailable}));
    // Nothing is served for this id, so the add-on answers 404. The key itself is well formed, and
    // the module passes on the reply of the add-on without judging the id first.
    EXPECT_EQ(error_of(page(addon_key(alpha, "movie", "missing"))),
              (ServiceError{"the server answered with error 404", false, ServiceErrorKind::NotFound}));
    // A failed page is not cached.
    page(addon_key(alpha, "movie", "top"));
    EXPECT_EQ(alpha.hits("/catalog/movie/top.json"), 2);

    // This key has an address and a type but no catalogue id. It is refused as unknown before any
    // request can be made from it.
    EXPECT_EQ(error_of(page(alpha.url() + "\x1fmovie")),
              (ServiceError{"Unknown catalog.", false, ServiceErrorKind::Invalid}));
}

TEST_F(CatalogsTest, KidsPagesAskForChildrensGenresOnly) {
    start();
    harness->profiles->answer = FakeProfiles::Answer::Kids;
    // A kids profile that names no genre is not given the unfiltered page; the request goes out
    // with Family in its place.
    alpha.serve("/catalog/movie/top/genre=Family.json", previews_json(1, 3));
    // The genre is compared without regard to case but sent as it was entered, so the capitals
    // appear in the path. The skip is carried along unchanged.
    alpha.serve("/catalog/movie/top/genre=ANIMATION&skip=40.json", previews_json(1, 3));

    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), std::nullopt, 0, test_profile()).is_ready());
    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), "ANIMATION", 40, test_profile()).is_ready());
    // Empties the log so that the zero below speaks only for the Horror page.
    alpha.clear_log();
    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), "Horror", 0, test_profile()).is_empty());
    EXPECT_EQ(alpha.targets().size(), 0u);

    // The account's own scope is no kids profile.
    alpha.serve("/catalog/movie/top/genre=Horror.json", previews_json(1, 1));
    EXPECT_TRUE(page(addon_key(alpha, "movie", "top"), "Horror", 0, test_account()).is_ready());
}

TEST_F(CatalogsTest, YearPagesNeedAnInstalledCatalogueWithTheYearExtra) {
    start();
    const ServiceError no_year{"This catalog does not support year filtering. Choose All years or a TMDB catalog.",
                               false, ServiceErrorKind::Invalid};
    // The extras come in the order year, genre, skip. The fake add-on is asked by the whole path,
    // so another order would end in a 404 here.
    alpha.serve("/catalog/movie/byyear/year=1999&genre=Drama&skip=20.json", previews_json(1, 2));
    auto found = year_page(addon_key(alpha, "movie", "byyear"), 1999, "Drama", 20);
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(found.value().items.size(), 2u);

    // This catalogue belongs to an installed add-on and takes a genre, but it does not declare the
    // year extra. Dropping the year silently would show titles of other years, so the request is
    // refused.
    EXPECT_EQ(error_of(year_page(addon_key(alpha, "movie", "top"), 1999)), no_year);

    // A removed add-on's catalogue still loads without a year, but not with one.
    FakeAddon gone;
    gone.serve("/catalog/movie/byyear.json", previews_json(1, 1));
    // The key alone holds the address, type and id, so a plain page needs neither a manifest nor a
    // stored row. With a year the declared extras have to be known, and these come only from
    // installed add-ons.
    EXPECT_TRUE(page(addon_key(gone, "movie", "byyear")).is_ready());
    EXPECT_EQ(error_of(year_page(addon_key(gone, "movie", "byyear"), 1999)), no_year);
    // The one request is the plain page. The refused year page did not reach the add-on.
    EXPECT_EQ(gone.targets().size(), 1u);
}

TEST_F(CatalogsTest, ProviderPagesAreRoutedByKey) {
    start({.with_profiles = true, .with_providers = true});
    auto catalogs = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(catalogs);
    // Takes the third entry, the provider's series catalogue, after the two provider movie
    // catalogues. A change in the order of the list moves this index.
    const std::string tmdb_series = (*catalogs)[2].key;

    auto found = page(tmdb_series, "Drama", 40);
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(found.value(), harness->tmdb->answer);
    // The provider gets only its own part of the key. "src" and the capability name are used for
    // routing and cut off, while the separator inside "tv" and "popular" belongs to the provider
    // and must survive.
    EXPECT_EQ(harness->tmdb->last_request(), (CatalogPageRequest{"tv\x1fpopular", "Drama", 40}));

    auto by_year = year_page(tmdb_series, 1999);
    ASSERT_TRUE(by_year.is_ready());
    // The title shows that the year capability answered, and not the plain catalogue with the year
    // left out.
    EXPECT_EQ(by_year.value().items[0].title, "From year");
    EXPECT_EQ(harness->tmdb_year->last_request(),
              (std::pair{CatalogPageRequest{"tv\x1fpopular", std::nullopt, 0}, std::uint16_t{1999}}));

    const ServiceError gone{"That catalog's integration is no longer available.", false, ServiceErrorKind::Invalid};
    // This provider is present but has no year capability, so the answer is that years are not
    // supported. Below, a provider that the host does not have gives the "no longer available"
    // error for both calls, and a key without a catalogue part is unknown.
    EXPECT_EQ(error_of(year_page("src\x1f" "CatalogSourcePlex@1\x1flib1", 1999)),
              (ServiceError{"This catalog does not support year filtering. Choose All years or a TMDB catalog.", false,
                            ServiceErrorKind::Invalid}));
    EXPECT_EQ(error_of(page("src\x1f" "CatalogSourceJellyfin@1\x1fx")), gone);
    EXPECT_EQ(error_of(year_page("src\x1f" "CatalogSourceJellyfin@1\x1fx", 2000)), gone);
    EXPECT_EQ(error_of(page("src\x1f" "CatalogSourceTmdb@1")),
              (ServiceError{"Unknown catalog.", false, ServiceErrorKind::Invalid}));

    // Kids: the provider receives the changed genre.
    harness->profiles->answer = FakeProfiles::Answer::Kids;
    // The catalogue offers only Drama, yet the request carries Family: the replacement does not
    // look at the genres that the provider lists.
    page(tmdb_series, std::nullopt, 0, test_profile());
    EXPECT_EQ(harness->tmdb->last_request(), (CatalogPageRequest{"tv\x1fpopular", "Family", 0}));
}

// ---------------------------------------------------------------- search

TEST_F(CatalogsTest, SearchAsksEverySearchableCatalogueAndMergesRoundRobin) {
    start();
    alpha.serve("/catalog/movie/top/search=the%20matrix.json", ids_json({1, 2, 3}));
    alpha.serve("/catalog/series/top/search=the%20matrix.json", ids_json({4, 2}));
    // A reply without any list of titles counts as an answer with no results, not as a failure.
    alpha.serve("/catalog/movie/needs/search=the%20matrix.json", "{}");

    // A space, a no-break space and a newline surround the text and must all be trimmed, while the
    // inner space stays and is sent as %20.
    auto found = harness->run(harness->catalog()->search_catalogs(test_account(), " \u00a0the matrix \n"));
    ASSERT_TRUE(found.is_ready());
    // The merge takes one title per catalogue in each round. The first round gives tt1 and tt4,
    // the second gives tt2 from the movies and skips the repeated tt2 of the series, and the third
    // gives tt3. The empty reply of "needs" takes no place.
    EXPECT_EQ(values(found.value()), (std::vector<std::string>{"tt1", "tt4", "tt2", "tt3"}));
    EXPECT_EQ(found.value()[1].kind, MediaKind::Series); // from the series catalogue
    // The catalogues are asked at once, so their requests arrive in any order.
    EXPECT_THAT(alpha.targets(), ::testing::UnorderedElementsAre("/manifest.json",
                                                                 "/catalog/movie/top/search=the%20matrix.json",
                                                                 "/catalog/series/top/search=the%20matrix.json",
                                                                 "/catalog/movie/needs/search=the%20matrix.json"));

    alpha.clear_log();
    // A blank search text is answered as empty at once, without asking the add-ons.
    EXPECT_TRUE(harness->run(harness->catalog()->search_catalogs(test_account(), "  ")).is_empty());
    EXPECT_EQ(alpha.targets().size(), 0u);
}

TEST_F(CatalogsTest, SearchFailsOnlyWhenEveryCatalogueFailed) {
    start();
    alpha.serve("/catalog/movie/top/search=x.json", "{}", 500);
    // One answered catalogue is enough: its empty result is believed, and the two failures beside
    // it do not turn the search into an error.
    alpha.serve("/catalog/series/top/search=x.json", "{}");
    alpha.serve("/catalog/movie/needs/search=x.json", "{}", 500);
    EXPECT_TRUE(harness->run(harness->catalog()->search_catalogs(test_account(), "x")).is_empty());

    // Another query: the empty answer above is cached for ten minutes.
    alpha.serve("/catalog/movie/top/search=y.json", "{}", 503);
    // The 404 alone would not be transient, but the joint error does not depend on the single
    // replies. Whatever the mix, it is Unavailable and worth trying again.
    alpha.serve("/catalog/series/top/search=y.json", "{}", 404);
    alpha.serve("/catalog/movie/needs/search=y.json", "{}", 500);
    auto failed = harness->run(harness->catalog()->search_catalogs(test_account(), "y"));
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(),
              (ServiceError{"Alpha didn't answer the search. Try again later, or check the add-on in Settings, Add-ons.",
                            true, ServiceErrorKind::Unavailable}));
}

// When no catalogue could answer, the search says why instead of "no results": nothing installed
// can search (an add-on without a searchable catalogue, or one that cannot be reached), or every
// add-on that can search failed, named each once.
TEST_F(CatalogsTest, ASearchNothingCouldAnswerSaysWhich) {
    FakeAddon beta;
    beta.serve("/manifest.json", std::string(kBetaManifest));
    // The first host reaches its add-on but finds nothing to search in it, and the second has no
    // manifest at all. Both must give the missing outcome, which is different from the empty one
    // used when a catalogue answered without results.
    for (const std::string& builtin : {beta.url(), unreachable_url()}) {
        Harness only(builtin);
        EXPECT_TRUE(only.run(only.catalog()->search_catalogs(test_account(), "lantern")).is_missing()) << builtin;
    }

    constexpr std::string_view kDeltaManifest = R"({
      "id": "org.test.delta", "name": "Delta", "resources": ["catalog"], "types": ["movie"],
      "catalogs": [{"type": "movie", "id": "found", "extra": [{"name": "search"}]}]})";
    start();
    FakeAddon delta;
    install(delta, kDeltaManifest);
    // Beta cannot search, so it must not be named in the message below, although it is installed
    // and working.
    install(beta, kBetaManifest);
    alpha.serve("/catalog/movie/top/search=lantern.json", "{}", 500);
    alpha.serve("/catalog/series/top/search=lantern.json", "{}", 502);
    alpha.serve("/catalog/movie/needs/search=lantern.json", "{}", 500);
    delta.serve("/catalog/movie/found/search=lantern.json", "{}", 503);
    auto failed = harness->run(harness->catalog()->search_catalogs(test_account(), "lantern"));
    ASSERT_TRUE(failed.is_failed());
    // Alpha failed in three catalogues and is named once. With two add-ons the names are joined by
    // "and", and the closing advice changes to the plural.
    EXPECT_EQ(failed.error().message,
              "Alpha and Delta didn't answer the search. Try again later, or check the add-ons in Settings, Add-ons.");
    EXPECT_EQ(failed.error().kind, ServiceErrorKind::Unavailable);
    EXPECT_TRUE(failed.error().transient);
}

TEST_F(CatalogsTest, KidsSearchKeepsChildrensTitlesAmongTheFirstTwenty) {
    start();
    harness->profiles->answer = FakeProfiles::Answer::Kids;
    // The previews carry no genres, so the module has to look up the metadata of each title before
    // it can decide. That is what the limit of twenty keeps in check.
    alpha.serve("/catalog/movie/top/search=x.json", previews_json(1, 25));
    for (int i = 1; i <= 25; ++i) {
        // The odd titles get "family" in lower case, which must match as well as "Family" does.
        std::string genre = i % 2 == 1 ? "family" : "Drama";
        alpha.serve("/meta/movie/tt" + std::to_string(i) + ".json",
                    R"({"meta": {"id": "tt)" + std::to_string(i) + R"(", "genres": [")" + genre + R"("]}})");
    }
    // Replaces the good reply for tt3. A title whose genres cannot be checked is left out instead
    // of being shown to a kids profile.
    alpha.serve("/meta/movie/tt3.json", "{}", 500);
    auto found = harness->run(harness->catalog()->search_catalogs(test_profile(), "x"));
    ASSERT_TRUE(found.is_ready());
    // Of tt1 to tt20 the ten odd ones are for children, and tt3 falls out because its lookup
    // failed, so nine remain in their original order.
    EXPECT_EQ(values(found.value()),
              (std::vector<std::string>{"tt1", "tt5", "tt7", "tt9", "tt11", "tt13", "tt15", "tt17", "tt19"}));
    // tt21 would have passed the genre check, so its absence shows that titles past the twentieth
    // are not looked up at all.
    EXPECT_EQ(alpha.hits("/meta/movie/tt21.json"), 0);
}

// ---------------------------------------------------------------- title metadata

TEST_F(CatalogsTest, MetaComesFromTheFirstAddonThatHasIt) {
    start();
    // The reply is untidy on purpose. Its type says movie, but the kind that was asked for wins. A
    // single genre text becomes a list of one. In the cast, null and the object are dropped and 5
    // becomes "5". The director is an object and gives nothing. The runtime and the rating are
    // numbers and turn into text. An empty poster stays an empty value and does not become a
    // missing one.
    alpha.serve("/meta/series/tt77.json", R"({"meta": {
        "id": "tt77", "type": "movie", "name": "Show", "releaseInfo": "2001-", "poster": "",
        "genres": "Drama", "cast": ["A", null, 5, {}], "director": {"x": 1}, "runtime": 45, "imdbRating": 7.5,
        "videos": [{"id": "a", "season": 2, "episode": 1}, {"id": "b", "season": "1", "number": 3,
                    "released": "2001-05-19T00:00:00.000Z"}, 7, {"season": 1, "episode": 1}]}})");
    auto detail = harness->run(harness->catalog()->fetch_addon_meta(test_account(), MediaId{MediaIdKind::Imdb, "tt77"},
                                                                    MediaKind::Series));
    ASSERT_TRUE(detail.is_ready());
    TitleDetail expected;
    expected.id = MediaId{MediaIdKind::Imdb, "tt77"};
    expected.title = "Show";
    expected.kind = MediaKind::Series;
    expected.release = "2001-";
    expected.poster = "";
    expected.runtime = "45";
    expected.imdb_rating = "7.5";
    expected.genres = {"Drama"};
    expected.cast = {"A", "5"};
    // Episodes are sorted by season and number, although season 2 came first in the reply. A
    // season given as text and "number" in place of "episode" are both understood, a missing title
    // becomes "Episode 3", and the release time is cut to its date. The bare 7 and the entry
    // without an id are dropped. Each episode carries the id of the series, not "a" or "b".
    expected.episodes = {EpisodeInfo{expected.id, 1, 3, "Episode 3", "2001-05-19", {}, {}},
                         EpisodeInfo{expected.id, 2, 1, "Episode 1", {}, {}, {}}};
    EXPECT_EQ(detail.value(), expected);
}

TEST_F(CatalogsTest, MetaSkipsUnsupportingAddonsAndReportsTheLastFailure) {
    start();
    FakeAddon gamma;
    install(gamma, kGammaManifest);
    const MediaId tt5{MediaIdKind::Imdb, "tt5"};
    // Takes the id by value and moves it on, so tt5 can be used again in every step below.
    auto meta = [&](MediaId id, MediaKind kind) {
        return harness->run(harness->catalog()->fetch_addon_meta(test_account(), std::move(id), kind));
    };

    // The built-in add-on has no meta; the next one fails: its error wins.
    alpha.serve("/meta/series/tt5.json", "{}");
    gamma.serve("/meta/series/tt5.json", "{}", 502);
    auto failed = meta(tt5, MediaKind::Series);
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(),
              (ServiceError{"the server answered with error 502", true, ServiceErrorKind::Unavailable}));

    // No meta from the last one: not found.
    gamma.serve("/meta/series/tt5.json", R"({"meta": null})");
    failed = meta(tt5, MediaKind::Series);
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(), (ServiceError{"the server answered with error 404", false, ServiceErrorKind::NotFound}));

    // A detail with an unusable id is passed over without counting as a failure.
    alpha.serve("/meta/series/tt5.json", R"({"meta": {"id": "kitsu:5", "name": "Other"}})");
    gamma.serve("/meta/series/tt5.json", R"({"meta": {"id": "tt5", "name": "Gamma's"}})");
    auto found = meta(tt5, MediaKind::Series);
    ASSERT_TRUE(found.is_ready());
    EXPECT_EQ(found.value().title, "Gamma's");
    // Only this reply changes, and the next call must see it. A detail found before is therefore
    // not kept between the calls.
    gamma.serve("/meta/series/tt5.json", R"({"meta": {"id": "x", "name": "Gamma's"}})");
    EXPECT_TRUE(meta(tt5, MediaKind::Series).is_empty());

    // Nobody serves meta for movies with tmdb ids, so nobody is asked.
    gamma.clear_log();
    alpha.clear_log();
    // Alpha takes movies but only ids that start with "tt", and gamma takes any id but only
    // series. Neither fits, so the outcome is empty and not a failure.
    EXPECT_TRUE(meta(MediaId{MediaIdKind::TmdbMovie, "603"}, MediaKind::Movie).is_empty());
    EXPECT_EQ(alpha.targets().size() + gamma.targets().size(), 0u);
}

TEST(CatalogsOffline, SearchAndMetaFailWithTheConnectErrorOnceTheNetworkIsGone) {
    // Held by pointer so that the test can destroy it halfway and leave its address without a
    // server.
    auto builtin = std::make_unique<FakeAddon>();
    builtin->serve("/manifest.json", std::string(kAlphaManifest));
    Harness harness(builtin->url());
    // Has to come before the add-on goes away. Without the cached manifest the module would not
    // know of any catalogue to search, and the outcome would be missing instead of failed.
    ASSERT_TRUE(harness.run(harness.catalog()->list_catalogs(test_account()))); // the manifest is now cached
    builtin.reset();

    auto found = harness.run(harness.catalog()->search_catalogs(test_account(), "matrix"));
    ASSERT_TRUE(found.is_failed());
    // The name in the message comes from the cached manifest, as the add-on itself can no longer
    // be asked.
    EXPECT_EQ(found.error().message,
              "Alpha didn't answer the search. Try again later, or check the add-on in Settings, Add-ons.");
    EXPECT_EQ(found.error().kind, ServiceErrorKind::Unavailable);
    EXPECT_TRUE(found.error().transient);

    auto meta = harness.run(
        harness.catalog()->fetch_addon_meta(test_account(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie));
    ASSERT_TRUE(meta.is_failed());
    EXPECT_THAT(meta.error().message, StartsWith("could not connect: "));
    EXPECT_EQ(meta.error().kind, found.error().kind);
    EXPECT_EQ(meta.error().transient, found.error().transient);

    // Before any use, an unreachable built-in add-on leaves nothing to search; a title asked for
    // is not "known by nobody" but the add-on's failure, so the details page does not send the
    // household to add an add-on it already has.
    Harness never(unreachable_url());
    // The same search text as above, but here no manifest was ever read, so there is no searchable
    // catalogue whose failure could be reported.
    EXPECT_TRUE(never.run(never.catalog()->search_catalogs(test_account(), "matrix")).is_missing());
    auto unreached = never.run(
        never.catalog()->fetch_addon_meta(test_account(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie));
    ASSERT_TRUE(unreached.is_failed());
    EXPECT_THAT(unreached.error().message, StartsWith("could not connect: "));
    EXPECT_EQ(unreached.error().kind, ServiceErrorKind::Unavailable);
}

// ---------------------------------------------------------------- collection resolver

// ---------------------------------------------------------------- add-ons are asked at once

std::string searchable_manifest(int n) {
    return R"({"id": "org.test.slow)" + std::to_string(n) + R"(", "name": "Slow", "resources": ["catalog"],
      "types": ["movie"], "catalogs": [{"type": "movie", "id": "top", "extra": [{"name": "search"}]}]})";
}

TEST_F(CatalogsTest, SlowAddonsAreAskedAtOnceForListsAndSearches) {
    start();
    std::vector<std::unique_ptr<FakeAddon>> slow;
    for (int n = 0; n < 5; ++n) {
        slow.push_back(std::make_unique<FakeAddon>());
        install(*slow.back(), searchable_manifest(n));
        slow.back()->serve("/catalog/movie/top/search=dune.json", ids_json({100 + n}));
        // The delay is set after the install, so setting up the test stays quick. The manifest
        // fetched by the install is not reused for the list, so the first listing still has to
        // wait for all five.
        slow.back()->delay_replies(1s);
    }
    // An ASSERT inside the passed call only leaves that call. The time is still returned and
    // compared, so a failed assertion may be followed by a time that means little.
    auto timed = [](auto&& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::steady_clock::now() - start;
    };
    // A cold list fetches five manifests that each take a second.
    const auto listing = timed([&] {
        auto catalogs = harness->run(harness->catalog()->list_catalogs(test_account()));
        ASSERT_TRUE(catalogs);
        EXPECT_EQ(catalogs->size(), 3u + 5u); // alpha's three browsable catalogues, then one per slow add-on
    });
    // Asked one after the other, five replies of one second each would take at least five seconds.
    // Asked at once they take little more than one, and the limit leaves room for a slow machine.
    EXPECT_LT(listing, 2500ms);
    const auto searching = timed([&] {
        auto found = harness->run(harness->catalog()->search_catalogs(test_account(), "dune"));
        ASSERT_TRUE(found.is_ready());
        // The answers keep the add-ons' order, whichever came first.
        EXPECT_EQ(values(found.value()),
                  (std::vector<std::string>{"tt100", "tt101", "tt102", "tt103", "tt104"}));
    });
    EXPECT_LT(searching, 2500ms);
}

TEST_F(CatalogsTest, AnAddonThatFailedIsNotAskedAgainForAMinute) {
    start();
    FakeAddon dead;
    install(dead, searchable_manifest(9));
    // The install has already succeeded, so the stored row stays while the manifest now fails. The
    // listing has to cope with an add-on that is known but broken.
    dead.serve("/manifest.json", "{}", 500);
    dead.delay_replies(1s);
    ::testing::internal::CaptureStderr();
    auto first = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(first);
    const auto start = std::chrono::steady_clock::now();
    auto second = harness->run(harness->catalog()->list_catalogs(test_account()));
    const auto took = std::chrono::steady_clock::now() - start;
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), first->size());
    // Any new request would wait a full second for its reply, so a time under half a second proves
    // that the remembered failure was used.
    EXPECT_LT(took, 500ms);
    EXPECT_EQ(dead.hits("/manifest.json"), 2); // the install, then the first list only
}

// The household's OK on "Couldn't load catalogs" (or a Retry) asks an add-on that failed again at
// once, past the minute its failure is remembered; its manifest is then kept as any other.
TEST_F(CatalogsTest, AskingAgainPassesAFailureRememberedWithinTheMinute) {
    start();
    FakeAddon back;
    install(back, searchable_manifest(7));
    back.serve("/manifest.json", "{}", 503);
    ::testing::internal::CaptureStderr();
    auto failed = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(failed);
    // The number of catalogues without the failing add-on. It is measured instead of written out,
    // so the checks do not depend on what alpha offers.
    const std::size_t without = failed->size();
    const int asked = back.hits("/manifest.json");

    // From here on the add-on is healthy, so only the remembered failure can still keep its
    // catalogue out of the list.
    back.serve("/manifest.json", searchable_manifest(7));
    auto remembered = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->size(), without) << "within the minute the failure answers";
    EXPECT_EQ(back.hits("/manifest.json"), asked);

    // Only drops the memory of failures. The request itself is made by the next listing, which is
    // why the hit count is checked after that one.
    harness->catalog()->ask_failed_addons_again();
    auto again = harness->run(harness->catalog()->list_catalogs(test_account()));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), without + 1) << "the add-on that is back lists its catalogue";
    EXPECT_EQ(back.hits("/manifest.json"), asked + 1);
    auto kept = harness->run(harness->catalog()->list_catalogs(test_account()));
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), without + 1);
    EXPECT_EQ(back.hits("/manifest.json"), asked + 1) << "a manifest that came is kept";
}

TEST_F(CatalogsTest, ResolverPagesTheNamedAddonsCatalogue) {
    start();
    // The source names the kind "addon", the same word the resolver gives as its own kind. The
    // fields name an add-on by its manifest id and not by its address, so the resolver has to find
    // the installed add-on first.
    auto resolve = [&](std::map<std::string, std::string> fields, std::uint32_t skip) {
        CollectionSource source{"addon", std::move(fields)};
        return harness->run(harness->resolver()->resolve(test_profile(), std::move(source), skip));
    };
    alpha.serve("/catalog/series/top.json", previews_json(1, 20));
    alpha.serve("/catalog/movie/top/genre=Action&skip=100.json", previews_json(1, 3, "movie"));
    alpha.serve("/catalog/movie/top/skip=20.json", "{}", 500);

    auto first = resolve({{"addonId", "org.test.alpha"}, {"type", "series"}, {"catalogId", "top"}}, 0);
    ASSERT_TRUE(first.is_ready());
    EXPECT_TRUE(first.value().has_more);
    EXPECT_EQ(first.value().items[0].kind, MediaKind::Series);

    auto later =
        resolve({{"addonId", "org.test.alpha"}, {"type", "movie"}, {"catalogId", "top"}, {"genre", "Action"}}, 100);
    ASSERT_TRUE(later.is_ready());
    EXPECT_FALSE(later.value().has_more);

    EXPECT_EQ(error_of(resolve({{"addonId", "org.test.alpha"}, {"type", "movie"}, {"catalogId", "top"}}, 20)),
              (ServiceError{"the server answered with error 500", true, ServiceErrorKind::Unavailable}));

    alpha.clear_log();
    // An empty catalogue id, a missing one and an unknown add-on all give the empty outcome. An
    // outdated collection then shows nothing instead of an error, and no catalogue request is sent
    // for it.
    EXPECT_TRUE(resolve({{"addonId", "org.test.alpha"}, {"type", "movie"}, {"catalogId", ""}}, 0).is_empty());
    EXPECT_TRUE(resolve({{"addonId", "org.test.alpha"}, {"type", "movie"}}, 0).is_empty());
    EXPECT_TRUE(resolve({{"addonId", "org.test.unknown"}, {"type", "movie"}, {"catalogId", "top"}}, 0).is_empty());
    // Only the (cached) manifest listing; no catalogue request.
    for (const auto& target : alpha.targets()) EXPECT_EQ(target, "/manifest.json");
}

TEST_F(CatalogsTest, ResolverForgetsRemovedAddonsEvenWithCachedPages) {
    start();
    FakeAddon beta;
    install(beta, kBetaManifest);
    beta.serve("/catalog/movie/new.json", previews_json(1, 2));
    CollectionSource source{"addon", {{"addonId", "org.test.beta"}, {"type", "movie"}, {"catalogId", "new"}}};
    // This first call also puts the page into the cache, which the last check of the test needs.
    EXPECT_TRUE(harness->run(harness->resolver()->resolve(test_account(), source, 0)).is_ready());
    ASSERT_TRUE(harness->run(harness->addons()->remove_catalog_addon(test_account(), beta.url())));
    // The page was cached a moment ago and would still be valid. The empty outcome shows that the
    // installed add-ons are looked up before the cache can answer.
    EXPECT_TRUE(harness->run(harness->resolver()->resolve(test_account(), source, 0)).is_empty());
}
