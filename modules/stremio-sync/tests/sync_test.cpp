// The module under a real host, beside catalogue and source add-on lists kept in memory and
// an account API on 127.0.0.1: linking, status and unlinking, the mirroring of add-ons, the
// automatic sync on sign-in, and the link store underneath.
#include "nortavine/host/host.hpp"
#include "nortavine/system/credential_store.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <ostream>
#include <sstream>

namespace nortavine {
// GoogleTest finds PrintTo by argument-dependent lookup, so each overload has to stand in its
// type's own namespace; without it a failed comparison may print only raw bytes.
void PrintTo(const SyncReport& r, std::ostream* out) {
    *out << "{catalog " << r.catalog_added << ", source " << r.source_added << ", removed " << r.removed
         << ", skipped " << r.skipped << ", already installed " << r.already_installed << "}";
}
namespace stremio_sync {
void PrintTo(const SyncedPair& p, std::ostream* out) { *out << "(" << p.url << ", " << p.target << ")"; }
} // namespace stremio_sync
} // namespace nortavine

namespace nortavine::stremio_sync_testing {
namespace {

using Pairs = std::vector<SyncedPair>;
using Texts = std::vector<std::string>;

const std::string kBuiltIn = "https://builtin.example/manifest.json";
const std::string kA = "https://a.example/manifest.json";
const std::string kB = "https://b.example/manifest.json";
const std::string kC = "https://c.example/manifest.json";
const std::string kD = "https://d.example/manifest.json";
const std::string kE = "https://e.example/manifest.json";
const std::string kF = "https://f.example/manifest.json";

// The second member names the list as the store spells it: catalog or source. The store refuses
// another name, as LinkRowsAndSyncedRecords checks with stream.
SyncedPair cat(const std::string& url) { return SyncedPair{url, "catalog"}; }
SyncedPair src(const std::string& url) { return SyncedPair{url, "source"}; }

// Records come back in sorted order, whereas a table row lists them in whatever order reads best.
Pairs sorted(Pairs pairs) {
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The fixed start lets a test search files and messages for any session at once; the account id
// tells one account's requests from another's.
std::string session_of(AccountId id = master_account()) { return "secret-session-" + fmt_account_id(id); }

std::optional<std::string> stored_session(Harness& h, AccountId id = master_account()) {
    return h.credentials->peek(stremio_sync::session_entry_name(id));
}

// Every byte of every file under the folder.
std::string all_file_bytes(const std::filesystem::path& folder) {
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        bytes += content.str();
    }
    return bytes;
}

std::string login_reply_body(const std::string& key, const std::string& email) {
    // Both texts are put in as they are, so neither may contain a quote or a backslash.
    return R"({"result":{"authKey":")" + key + R"(","user":{"email":")" + email + R"("}}})";
}

// ---------------------------------------------------------------- linking

TEST(AddonSyncLink, StatusBeforeAnyLink) {
    Harness h;
    auto sync = h.sync();
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->display_name(), "Stremio");

    // For the status, being signed out is an outcome of its own and not an error, unlike the three
    // other operations, which answer with kSignInFirstText.
    auto anonymous = h.run(sync->link_status(IdentityState::anonymous()));
    EXPECT_TRUE(anonymous.is_signed_out());
    EXPECT_FALSE(std::filesystem::exists(h.data_folder() / "accounts"));
    EXPECT_FALSE(std::filesystem::exists(h.data_folder() / "anonymous"));

    auto fresh = h.run(sync->link_status(master()));
    ASSERT_TRUE(fresh.is_ready());
    EXPECT_EQ(fresh.value(), LinkStatus{});
    // Reading the status of an account never linked creates no database.
    EXPECT_FALSE(std::filesystem::exists(h.database()));
    // The store is asked directly as well: a database that does not exist has to read as an empty
    // record, without being created by the read.
    auto none = h.run(h.links().read_synced_addons(h.database()));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(std::filesystem::exists(h.database()));
    EXPECT_TRUE(h.api.requests().empty());
}

// Each refusal here depends only on local state, so the request log must stay empty to the end; no
// password leaves the machine with a blank email.
TEST(AddonSyncLink, RefusedBeforeAnyRequest) {
    Harness h;
    auto sync = h.sync();
    const auto anonymous = IdentityState::anonymous();
    const std::string sign_in = "Sign in to Nortavine before linking a Stremio account.";
    auto linked = h.run(sync->link_account(anonymous, "me@example.org", "pw"));
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), make_request_error(sign_in));
    EXPECT_EQ(h.run(sync->unlink_account(anonymous)).error().message, sign_in);
    EXPECT_EQ(h.run(sync->sync_now(anonymous)).error().message, sign_in);

    const std::string enter = "Enter your Stremio email and password.";
    // The email is judged after trimming, and U+3000, the ideographic space, is trimmed like a
    // tab. The password is refused only when it has no characters at all; one of a single space is
    // accepted, as the next test shows.
    for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>>{
             {"   ", "pw"}, {"\t\u3000 ", "pw"}, {"me@example.org", ""}, {"", ""}}) {
        auto refused = h.run(sync->link_account(master(), email, password));
        ASSERT_FALSE(refused) << email;
        EXPECT_EQ(refused.error(), make_request_error(enter)) << email;
    }

    auto unlinked = h.run(sync->sync_now(master()));
    ASSERT_FALSE(unlinked);
    EXPECT_EQ(unlinked.error(), make_request_error("Link a Stremio account first."));
    EXPECT_TRUE(h.api.requests().empty());
}

TEST(AddonSyncLink, LinkingSendsTheTrimmedEmailAndKeepsOnlyTheSession) {
    Harness h;
    auto sync = h.sync();
    // The reply carries an empty email, so the status has to fall back on the typed one, trimmed.
    h.api.reply("login", login_reply_body("secret-session-one", ""));
    // White space around the email goes; a password of one space is sent as it is.
    auto linked = h.run(sync->link_account(master(), " \u00A0me@example.org\n", " "));
    ASSERT_TRUE(linked) << linked.error().message;
    EXPECT_EQ(*linked, (LinkStatus{"me@example.org", std::nullopt, 0}));
    const auto requests = h.api.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/login");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"email":"me@example.org","facts":{},"password":" ","type":"Login"})");
    EXPECT_EQ(stored_session(h), "secret-session-one");

    // Linking again replaces the session and the email, clears the last sync time and keeps
    // the record of synced add-ons; the reply's email wins over the typed one.
    auto links = h.links();
    // Three pairs but two addresses, as kA is in both lists. That is why the status after the
    // second link still counts 2.
    ASSERT_TRUE(h.run(links.record_sync(h.database(), Pairs{cat(kA), src(kA), src(kB)}, 1'600'000'000)));
    EXPECT_EQ(h.status().last_sync_unix, 1'600'000'000);
    h.api.reply("login", login_reply_body("secret-session-two", "other@example.org"));
    auto again = h.run(sync->link_account(master(), "typed@example.org", "correct-horse-battery"));
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, (LinkStatus{"other@example.org", std::nullopt, 2}));
    EXPECT_EQ(stored_session(h), "secret-session-two");
    // Exactly one entry: the second session took the place of the first under the account's entry
    // name instead of being stored beside it.
    EXPECT_EQ(h.credentials->list("").value(), Texts{stremio_sync::session_entry_name(master_account())});
    // Neither the password nor the session is written to a file; nothing mirrored yet.
    const std::string files = all_file_bytes(h.data_folder());
    EXPECT_EQ(files.find("correct-horse-battery"), std::string::npos);
    EXPECT_EQ(files.find("secret-session"), std::string::npos);
    EXPECT_TRUE(h.catalog->list->calls_made().empty());
}

TEST(AddonSyncLink, RefusedLoginsStoreNothing) {
    struct Case {
        std::string body;
        int status;
        std::string message;
        bool transient;
        ServiceErrorKind kind;
    };
    // In the last row the body is a good login but the status is 401. The status decides before
    // the body is used, and such an HTTP failure is transient, where an error reported in the
    // service's own reply is not.
    const std::vector<Case> cases = {
        {R"({"error":{"code":2,"message":"x"}})", 200, "Stremio didn't accept that email and password.", false,
         ServiceErrorKind::Invalid},
        {R"({"error":{"code":3}})", 200, "Stremio didn't accept that email and password.", false,
         ServiceErrorKind::Invalid},
        {R"({"error":{"code":1}})", 200, "Your Stremio session expired. Link the account again.", false,
         ServiceErrorKind::Invalid},
        {R"({"error":{"code":26,"message":"slow down"}})", 200, "Stremio returned an error: slow down", false,
         ServiceErrorKind::Failed},
        {"{}", 200, "Stremio returned an error: empty reply", false, ServiceErrorKind::Failed},
        {login_reply_body("k", "a@b.org"), 401, "the server answered with error 401", true,
         ServiceErrorKind::Unavailable},
    };
    Harness h;
    auto sync = h.sync();
    for (const auto& c : cases) {
        h.api.reply("login", c.body, c.status);
        auto linked = h.run(sync->link_account(master(), "me@example.org", "pw"));
        ASSERT_FALSE(linked) << c.body;
        EXPECT_EQ(linked.error().message, c.message);
        EXPECT_EQ(linked.error().transient, c.transient) << c.message;
        EXPECT_EQ(linked.error().kind, c.kind) << c.message;
        EXPECT_FALSE(stored_session(h)) << c.message;
        EXPECT_FALSE(h.status().email) << c.message;
    }

    Harness unreachable({.api_address = unreachable_address()});
    auto failed = unreachable.run(unreachable.sync()->link_account(master(), "me@example.org", "pw"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.starts_with("could not connect: ")) << failed.error().message;
    EXPECT_EQ(failed.error().message.find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(failed.error().kind, ServiceErrorKind::Unavailable);
}

TEST(AddonSyncLink, CredentialStoreFailures) {
    Harness h;
    auto sync = h.sync();
    h.api.reply("login", login_reply_body("secret-session-one", "me@example.org"));
    h.credentials->failing = true;
    const auto unavailable = make_service_error(ServiceErrorKind::Failed, "The system credential store isn't available.");
    {
        // The capture covers this one call: the user gets the general message, and the log gets
        // exactly one line with the module's prefix.
        LogCapture log;
        auto linked = h.run(sync->link_account(master(), "me@example.org", "pw"));
        ASSERT_FALSE(linked);
        EXPECT_EQ(linked.error(), unavailable);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("[stremio-sync] ")) << lines[0];
    }
    // The login succeeded on the server, yet no email may be stored: a row without its session
    // would show a linked account that cannot sync.
    EXPECT_FALSE(h.status().email);

    // Unlinking and syncing stop at the session; nothing stored changes.
    h.credentials->failing = false;
    // Seeding writes a session too, so the credential store has to work for this line and fail
    // again only afterwards.
    h.seed_link(Pairs{cat(kA)});
    h.credentials->failing = true;
    EXPECT_EQ(h.run(sync->unlink_account(master())).error(), unavailable);
    EXPECT_EQ(h.run(sync->sync_now(master())).error(), unavailable);
    h.credentials->failing = false;
    EXPECT_EQ(h.status().email, "seeded@example.org");
    EXPECT_EQ(h.synced(), Pairs{cat(kA)});
    EXPECT_TRUE(stored_session(h));
    // Logout needs the session as its key. When that cannot be read, unlinking stops before any
    // request, and the link stays whole for another try.
    EXPECT_TRUE(h.api.requests_to("logout").empty());
}

TEST(AddonSyncLink, UnlinkingForgetsTheLinkWhateverTheLogoutGives) {
    Harness h;
    auto sync = h.sync();
    h.catalog->list->installed = {kBuiltIn, kA};

    // With a session: one logout carrying it; an error answer does not stop the unlink.
    h.seed_link(Pairs{cat(kA)});
    // Both the status and the body report a failure here, and the local link is forgotten all the
    // same.
    h.api.reply("logout", R"({"error":{"code":2}})", 500);
    ASSERT_TRUE(h.run(sync->unlink_account(master())));
    const auto logouts = h.api.requests_to("logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].body, R"({"authKey":")" + session_of() + R"(","type":"Logout"})");
    EXPECT_FALSE(stored_session(h));
    EXPECT_EQ(h.status(), LinkStatus{});
    // The add-ons the sync installed stay installed.
    EXPECT_EQ(h.catalog->list->snapshot(), (Texts{kBuiltIn, kA}));
    EXPECT_TRUE(h.catalog->list->calls_made().empty());

    // Without a session: no request, and the rows still go.
    auto links = h.links();
    ASSERT_TRUE(h.run(links.save_link(h.database(), "left@example.org")));
    ASSERT_TRUE(h.run(links.record_sync(h.database(), Pairs{src(kB)}, 5)));
    ASSERT_TRUE(h.run(sync->unlink_account(master())));
    // Still 1, the logout from before: with no session there is nothing to send.
    EXPECT_EQ(h.api.requests_to("logout").size(), 1u);
    EXPECT_EQ(h.status(), LinkStatus{});

    // A logout that cannot connect does not stop it either.
    Harness unreachable({.api_address = unreachable_address()});
    unreachable.seed_link(Pairs{cat(kA)});
    ASSERT_TRUE(unreachable.run(unreachable.sync()->unlink_account(master())));
    EXPECT_FALSE(stored_session(unreachable));
    EXPECT_EQ(unreachable.status(), LinkStatus{});
}

// ---------------------------------------------------------------- mirroring

struct SyncCase {
    std::string name;
    Texts catalog_installed;
    Texts source_installed;
    // What the store says earlier syncs installed. Only pairs recorded here may be removed by a
    // sync; whatever else is in the lists belongs to the user.
    Pairs synced_before;
    Texts descriptors;
    // In the order catalogue added, source added, removed, skipped, already installed; a row with
    // four numbers leaves the last at 0. Add-ons already installed are counted among the skipped
    // too, so two of them give 0, 0, 0, 2, 2.
    SyncReport report;
    Texts catalog_calls;
    Texts source_calls;
    Pairs synced_after;
    // From here on the fields have defaults, so a row gives them only if it needs them. These are
    // addresses the list turns down when they are added.
    std::set<std::string> catalog_refuses = {};
    bool with_sources = true;
    bool catalog_list_fails = false;
    std::set<std::string> catalog_remove_fails = {};
    bool source_list_fails = false;
};

// The rule behind the rows: what is recorded and gone from the account is removed, what is in the
// account and not installed is added and recorded, and what is installed without a record is left
// to the user. For example, with kA and kC recorded and only kA in the account, kC is removed and
// kA needs no call.
TEST(AddonSyncMirror, ScenarioTable) {
    // An add-on with no manifest is tried in both lists: the catalogue refuses kD, which counts as
    // skipped, the source list takes it, and only that pair is recorded. The localhost address is
    // skipped twice without a call. When a list cannot be read its records stay, since nothing can
    // be told about what it holds, and the other list goes on. When a removal fails the record is
    // dropped anyway, so later syncs no longer touch that add-on.
    const std::vector<SyncCase> cases = {
        {"an empty collection removes what earlier syncs installed", {kBuiltIn, kA}, {kB}, {cat(kA), src(kB)}, {},
         {0, 0, 2, 0}, {"remove " + kA}, {"remove " + kB}, {}},
        {"hand-installed and built-in add-ons are skipped and never recorded", {kBuiltIn, kA}, {}, {},
         {catalog_only(kBuiltIn), catalog_only(kA)}, {0, 0, 0, 2, 2}, {}, {}, {}},
        {"a link again after an unlink: the add-ons it left installed count as there already", {kA}, {kB}, {},
         {catalog_only(kA), stream_only(kB)}, {0, 0, 0, 2, 2}, {}, {}, {}},
        {"recorded, still installed and still in the account: no call", {kA}, {kB}, {cat(kA), src(kB)},
         {catalog_only(kA), stream_only(kB)}, {0, 0, 0, 0}, {}, {}, {cat(kA), src(kB)}},
        {"recorded and dropped from the account: removed", {kA, kC}, {}, {cat(kA), cat(kC)}, {catalog_only(kA)},
         {0, 0, 1, 0}, {"remove " + kC}, {}, {cat(kA)}},
        {"recorded, removed by hand, still in the account: added again", {}, {}, {cat(kA)}, {catalog_only(kA)},
         {1, 0, 0, 0}, {"add " + kA}, {}, {cat(kA)}},
        {"new add-ons are added in the account's order", {kBuiltIn}, {}, {},
         {catalog_only(kC), stream_only(kB), catalog_only(kA)}, {2, 1, 0, 0}, {"add " + kC, "add " + kA},
         {"add " + kB}, {cat(kA), cat(kC), src(kB)}},
        {"no manifest: offered to both lists, each list decides", {}, {}, {}, {bare(kD)}, {0, 1, 0, 1},
         {"add " + kD}, {"add " + kD}, {src(kD)}, {kD}},
        {"a movie catalogue and series streams: added to both lists", {}, {}, {}, {both_lists(kE)}, {1, 1, 0, 0},
         {"add " + kE}, {"add " + kE}, {cat(kE), src(kE)}},
        {"neither catalogue nor streams for films or series: ignored", {}, {}, {}, {neither_list(kF)},
         {0, 0, 0, 0}, {}, {}, {}},
        {"an address whose host has no dot: skipped in each list", {}, {}, {},
         {bare("http://localhost/manifest.json")}, {0, 0, 0, 2}, {}, {}, {}},
        {"addresses are normalised before they are looked up, added and recorded", {}, {}, {},
         {catalog_only("stremio://g.example/x/")}, {1, 0, 0, 0}, {"add https://g.example/x/manifest.json"}, {},
         {cat("https://g.example/x/manifest.json")}},
        {"without the sources module only catalogues are mirrored and source records go", {kA}, {kB},
         {cat(kA), src(kB)}, {catalog_only(kA), stream_only(kB), both_lists(kE)}, {1, 0, 0, 0}, {"add " + kE}, {},
         {cat(kA), cat(kE)}, {}, false},
        {"a list that cannot be read: left alone, its records kept, the other list synced", {kA, kB}, {}, {cat(kC)},
         {catalog_only(kA), both_lists(kB)}, {0, 1, 0, 0}, {}, {"add " + kB}, {cat(kC), src(kB)}, {}, true, true},
        {"a failed removal is not counted and the add-on becomes the user's own", {kC}, {}, {cat(kC)}, {},
         {0, 0, 0, 0}, {"remove " + kC}, {}, {}, {}, true, false, {kC}},
        {"a source list that cannot be read: a hand-installed add-on is not taken over", {}, {kB}, {src(kC)},
         {stream_only(kB)}, {0, 0, 0, 0}, {}, {}, {src(kC)}, {}, true, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h({.with_sources = c.with_sources});
        h.catalog->list->installed = c.catalog_installed;
        h.catalog->list->refused = c.catalog_refuses;
        h.catalog->list->list_fails = c.catalog_list_fails;
        h.catalog->list->remove_fails = c.catalog_remove_fails;
        h.sources->list->installed = c.source_installed;
        h.sources->list->list_fails = c.source_list_fails;
        h.seed_link(c.synced_before);
        h.api.reply("addonCollectionGet", collection_of(c.descriptors));

        auto report = h.run(h.sync()->sync_now(master()));
        ASSERT_TRUE(report) << report.error().message;
        EXPECT_EQ(*report, c.report);
        EXPECT_EQ(h.catalog->list->calls_made(), c.catalog_calls);
        EXPECT_EQ(h.sources->list->calls_made(), c.source_calls);
        EXPECT_EQ(h.synced(), sorted(c.synced_after));
        // The time is stamped for every row, also where nothing changed or one list could not be
        // read, so a sign-in within the next hour does not sync again.
        EXPECT_EQ(h.status().last_sync_unix, h.now.load());
        const auto requests = h.api.requests_to("addonCollectionGet");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].body, R"({"authKey":")" + session_of() + R"(","type":"AddonCollectionGet","update":true})");
    }
}

// Code 1 ends the link: session, row and records go, while the add-ons stay. With its record gone,
// kA counts as the user's own in a sync after the next link.
TEST(AddonSyncMirror, AnExpiredSessionForgetsTheLinkAndKeepsTheAddons) {
    Harness h;
    h.catalog->list->installed = {kA};
    h.seed_link(Pairs{cat(kA)});
    h.api.reply("addonCollectionGet", R"({"error":{"code":1,"message":"Session does not exist"}})");
    auto report = h.run(h.sync()->sync_now(master()));
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error(), make_request_error("Your Stremio session expired. Link the account again."));
    EXPECT_FALSE(stored_session(h));
    EXPECT_EQ(h.status(), LinkStatus{});
    EXPECT_EQ(h.catalog->list->snapshot(), Texts{kA});
    EXPECT_TRUE(h.catalog->list->calls_made().empty());
}

TEST(AddonSyncMirror, FailuresThatEndARunChangeNothing) {
    struct Case {
        std::string body;
        int status;
        std::string message_start;
    };
    // A refusal with code 3 reads as bad credentials but, unlike an expired session, leaves the
    // link in place. The first row pairs a good collection with status 503: had its body been
    // used, kB would have been added and kA removed.
    const std::vector<Case> cases = {
        {collection_of({catalog_only(kB)}), 503, "the server answered with error 503"},
        {R"({"error":{"code":3}})", 200, "Stremio didn't accept that email and password."},
        {R"({"result":{"addons":[{"transportUrl":7}]}})", 200, "unexpected response: "},
        {R"({"result":{"addons":null}})", 200, "unexpected response: "},
        {"{}", 200, "Stremio returned an error: empty reply"},
        // The service's own text may echo the session and an address; neither is passed on.
        {R"({"error":{"code":500,"message":"bad key )" + session_of() + R"( at https://auth.example/check?k=1"}})",
         200, "Stremio returned an error: bad key "},
    };
    Harness h;
    h.catalog->list->installed = {kA};
    // Synced 100 seconds ago, so a run that stamped the time would make the status differ from
    // before.
    h.seed_link(Pairs{cat(kA)}, 100);
    const auto before = h.status();
    for (const auto& c : cases) {
        h.api.reply("addonCollectionGet", c.body, c.status);
        auto report = h.run(h.sync()->sync_now(master()));
        ASSERT_FALSE(report) << c.body;
        const auto& message = report.error().message;
        EXPECT_TRUE(message.starts_with(c.message_start)) << message;
        EXPECT_EQ(message.find("secret-session"), std::string::npos) << message;
        EXPECT_EQ(message.find("/check"), std::string::npos) << message;
        EXPECT_EQ(message.find("127.0.0.1"), std::string::npos) << message;
        EXPECT_EQ(h.status(), before) << message;
        EXPECT_EQ(h.synced(), Pairs{cat(kA)}) << message;
        EXPECT_TRUE(stored_session(h)) << message;
    }
    EXPECT_TRUE(h.catalog->list->calls_made().empty());
}

// ---------------------------------------------------------------- automatic sync

TEST(AddonSyncAutomatic, RunsOnSignInOnceAnHourHasPassed) {
    Harness h;
    h.api.reply("addonCollectionGet", collection_of({catalog_only(kA)}));
    auto& identity = *h.host().identity();
    // wait_automatic takes the total of automatic syncs ended so far, so each sign-in raises the
    // number by one. A run that decides to do nothing is counted too, which lets the test check
    // that no request was made without sleeping.
    int ended = 0;

    // Synced 3599 s ago: nothing.
    h.seed_link({}, 3599);
    identity.set_identity(master());
    h.wait_automatic(++ended);
    EXPECT_TRUE(h.api.requests_to("addonCollectionGet").empty());

    // Signing out spawns nothing; at 3600 s the next sign-in syncs.
    identity.set_identity(IdentityState::anonymous());
    h.now += 1;
    // The clock has moved from 3599 to 3600 seconds after the last sync; the interval is
    // inclusive, so this sign-in is due.
    identity.set_identity(master());
    h.wait_automatic(++ended);
    EXPECT_EQ(h.api.requests_to("addonCollectionGet").size(), 1u);
    EXPECT_EQ(h.catalog->list->calls_made(), Texts{"add " + kA});
    EXPECT_EQ(h.status().last_sync_unix, h.now.load());

    // A link that never synced syncs at the first sign-in; entering a profile counts too.
    h.seed_link({}, -1, user_account());
    // The age of -1 above seeds a link with no sync time. The session and the database belong to
    // the account, so a profile uses those of its account.
    identity.set_identity(IdentityState::profile(user_account(), ProfileId{1, 2}));
    h.wait_automatic(++ended);
    const auto requests = h.api.requests_to("addonCollectionGet");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find(session_of(user_account())), std::string::npos);
    EXPECT_EQ(h.status(user_account()).last_sync_unix, h.now.load());

    // An account without a link: nothing, and no database is made for it.
    identity.set_identity(IdentityState::account(AccountId{7, 7}));
    h.wait_automatic(++ended);
    EXPECT_EQ(h.api.requests_to("addonCollectionGet").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(h.database(AccountId{7, 7})));
}

TEST(AddonSyncAutomatic, AFailureIsOneLogLineAndLeavesTheTime) {
    Harness h;
    h.seed_link(Pairs{cat(kA)}, 7200);
    h.api.reply("addonCollectionGet", "{}", 500);
    std::vector<std::string> lines;
    {
        LogCapture log;
        h.host().identity()->set_identity(master());
        // The line is written by a task of the runtime, so its end has to be awaited while the
        // capture is still open.
        h.wait_automatic(1);
        lines = log.lines();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[stremio-sync] automatic sync failed: the server answered with error 500");
    // The old time stays, so the next sign-in is due again instead of waiting an hour.
    EXPECT_EQ(h.status().last_sync_unix, h.now.load() - 7200);
    EXPECT_EQ(h.synced(), Pairs{cat(kA)});
}

// ---------------------------------------------------------------- one sync of an account at a time

const std::string kCollectionRoute = "POST /api/addonCollectionGet";

TEST(AddonSyncOverlap, AManualSyncWhileOneRunsIsRefusedAtOnce) {
    Harness h;
    auto sync = h.sync();
    h.seed_link({});
    h.api.reply("addonCollectionGet", collection_of({catalog_only(kA)}));
    h.api.hold(kCollectionRoute);
    // The call blocks until the task ends, and the held answer keeps this one from ending, so it
    // needs a thread of its own.
    auto first = std::async(std::launch::async, [&h, sync] { return h.run(sync->sync_now(master())); });
    // Once the request has arrived the first sync has claimed the account, so the second cannot
    // overtake it.
    ASSERT_TRUE(h.api.wait_for(kCollectionRoute, 1));

    auto second = h.run(sync->sync_now(master()));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), make_request_error(
                                  "A Stremio sync for this account is already running. Try again when it has finished."));
    EXPECT_EQ(h.api.requests_to("addonCollectionGet").size(), 1u);

    h.api.release();
    auto report = first.get();
    ASSERT_TRUE(report) << report.error().message;
    EXPECT_EQ(*report, (SyncReport{1, 0, 0, 0}));
    EXPECT_EQ(h.synced(), Pairs{cat(kA)});

    // Once it has ended the account can be synced again.
    auto again = h.run(sync->sync_now(master()));
    // Succeeding here shows that the first run released its claim at the end. The claims live in
    // memory, so one left behind would block the account until the program restarts.
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(h.synced(), Pairs{cat(kA)});
    EXPECT_EQ(h.api.requests_to("addonCollectionGet").size(), 2u);

    // A later run held in its turn refuses a manual sync the same way.
    h.api.clear_log();
    h.api.hold(kCollectionRoute);
    auto third = std::async(std::launch::async, [&h, sync] { return h.run(sync->sync_now(master())); });
    // The log was emptied before the hold, so a count of 1 means the third run's own request and
    // not an earlier one.
    ASSERT_TRUE(h.api.wait_for(kCollectionRoute, 1));
    // No answer within 300 ms shows that the new hold is in effect and the third run is still busy
    // when the fourth starts.
    EXPECT_FALSE(h.api.wait_for_answer(kCollectionRoute, std::chrono::milliseconds(300)));
    auto fourth = h.run(sync->sync_now(master()));
    EXPECT_FALSE(fourth);
    // The check above lets the test go on, so that the release below is reached and the third run
    // can end; reading the error of a result that holds a value would be undefined.
    if (!fourth) {
        EXPECT_EQ(fourth.error(), second.error());
    }
    h.api.release();
    auto third_report = third.get();
    ASSERT_TRUE(third_report) << third_report.error().message;
}

TEST(AddonSyncOverlap, AnAutomaticSyncForABusyAccountDoesNothing) {
    Harness h;
    auto sync = h.sync();
    // Two hours old, so the automatic sync would be due; the running manual sync is what stops it.
    h.seed_link(Pairs{cat(kB)}, 7200);
    h.catalog->list->installed = {kB};
    h.api.reply("addonCollectionGet", collection_of({catalog_only(kA), catalog_only(kB)}));
    h.api.hold(kCollectionRoute);
    auto manual = std::async(std::launch::async, [&h, sync] { return h.run(sync->sync_now(master())); });
    ASSERT_TRUE(h.api.wait_for(kCollectionRoute, 1));

    std::vector<std::string> lines;
    {
        LogCapture log;
        h.host().identity()->set_identity(master());
        h.wait_automatic(1);
        lines = log.lines();
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(h.api.requests_to("addonCollectionGet").size(), 1u);

    h.api.release();
    auto report = manual.get();
    ASSERT_TRUE(report) << report.error().message;
    // kA is the one add-on added. kB is recorded, installed and still in the account, so it needs
    // no call and appears in no count.
    EXPECT_EQ(*report, (SyncReport{1, 0, 0, 0}));
    EXPECT_EQ(h.synced(), sorted(Pairs{cat(kA), cat(kB)}));
    EXPECT_EQ(h.catalog->list->calls_made(), Texts{"add " + kA});
}

TEST(AddonSyncOverlap, AManualSyncDuringAnAutomaticCheckThatDoesNotSyncRuns) {
    Harness h;
    auto sync = h.sync();
    // One minute old, so the automatic sync ends at its interval check without a request.
    h.seed_link({}, 60);
    h.api.reply("addonCollectionGet", collection_of({catalog_only(kA)}));
    // The automatic sync stops at its interval check, after the status read.
    h.hold_next_clock_read();
    h.host().identity()->set_identity(master());
    ASSERT_TRUE(h.wait_clock_held());

    // This runs to its end while the automatic task stands still between its status read and its
    // interval check. It succeeds only if the automatic sync claims the account after that check;
    // an earlier claim would refuse the user for a sync that does not take place.
    auto manual = h.run(sync->sync_now(master()));
    // Let go before the checks, since an ASSERT that fails leaves the test at once and the
    // automatic task would still be waiting.
    h.release_clock();
    h.wait_automatic(1);
    ASSERT_TRUE(manual) << manual.error().message;
    EXPECT_EQ(*manual, (SyncReport{1, 0, 0, 0}));
    EXPECT_EQ(h.synced(), Pairs{cat(kA)});
    EXPECT_EQ(h.api.requests_to("addonCollectionGet").size(), 1u);
}

// ---------------------------------------------------------------- the link store

TEST(AddonSyncStore, LinkRowsAndSyncedRecords) {
    Harness h;
    auto links = h.links();
    const auto path = h.database();

    ASSERT_TRUE(h.run(links.save_link(path, "a@example.org")));
    EXPECT_EQ(h.status(), (LinkStatus{"a@example.org", std::nullopt, 0}));

    // One address in both lists counts once and stands twice in the set.
    ASSERT_TRUE(h.run(links.record_sync(path, Pairs{cat(kA), src(kA), src(kB)}, 100)));
    EXPECT_EQ(h.status(), (LinkStatus{"a@example.org", 100, 2}));
    EXPECT_EQ(h.synced(), sorted(Pairs{cat(kA), src(kA), src(kB)}));
    auto set = h.run(links.read_synced_addons(path));
    ASSERT_TRUE(set);
    EXPECT_TRUE(stremio_sync::synced_contains(*set, kA, "source"));
    EXPECT_FALSE(stremio_sync::synced_contains(*set, kB, "catalog"));
    // Lookups compare the text exactly, so the upper-case scheme does not match. Addresses have to
    // be normalised before they are recorded or looked up.
    EXPECT_FALSE(stremio_sync::synced_contains(*set, "HTTPS://a.example/manifest.json", "catalog"));

    // A second link replaces the row and clears the time; the records stay.
    ASSERT_TRUE(h.run(links.save_link(path, "b@example.org")));
    EXPECT_EQ(h.status(), (LinkStatus{"b@example.org", std::nullopt, 2}));

    // A repeated pair or an unknown list fails the whole record: nothing changes.
    ASSERT_TRUE(h.run(links.record_sync(path, Pairs{cat(kC)}, 200)));
    // Replacing the old pairs and stamping the time stand or fall together: the first kD is valid,
    // but neither it nor the time 300 may remain.
    EXPECT_FALSE(h.run(links.record_sync(path, Pairs{cat(kD), cat(kD)}, 300)));
    EXPECT_FALSE(h.run(links.record_sync(path, Pairs{cat(kD), SyncedPair{kE, "stream"}}, 300)));
    EXPECT_EQ(h.synced(), Pairs{cat(kC)});
    EXPECT_EQ(h.status().last_sync_unix, 200);

    // An empty record empties `synced` and still stamps the time.
    ASSERT_TRUE(h.run(links.record_sync(path, Pairs{}, 400)));
    EXPECT_EQ(h.status(), (LinkStatus{"b@example.org", 400, 0}));

    // Without a link row the records are still kept.
    auto other = links.database_path(user_account());
    ASSERT_TRUE(h.run(links.record_sync(other, Pairs{src(kF)}, 500)));
    // The sync time is kept in the link row, so with no row the 500 is lost, while the pair is
    // still counted.
    EXPECT_EQ(h.status(user_account()), (LinkStatus{std::nullopt, std::nullopt, 1}));
}

TEST(AddonSyncStore, ForgettingALink) {
    Harness h;
    auto links = h.links();
    const auto path = h.database();

    // The credential store failing: the rows stay.
    h.seed_link(Pairs{cat(kA)});
    h.credentials->failing = true;
    // The session goes first and the rows only after it. The other order could lose the rows while
    // the session stayed behind, with a status that shows no link.
    auto refused = h.run(links.forget_link(path, master_account()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "The system credential store isn't available.");
    h.credentials->failing = false;
    EXPECT_EQ(h.status().email, "seeded@example.org");
    EXPECT_EQ(h.synced(), Pairs{cat(kA)});

    ASSERT_TRUE(h.run(links.forget_link(path, master_account())));
    EXPECT_FALSE(stored_session(h));
    EXPECT_EQ(h.status(), LinkStatus{});

    // No session entry: both tables are cleared all the same.
    ASSERT_TRUE(h.run(links.save_link(path, "a@example.org")));
    ASSERT_TRUE(h.run(links.record_sync(path, Pairs{src(kB)}, 1)));
    // A link already half gone can be forgotten too: having no session entry is not an error, so
    // the rows do not get stuck.
    ASSERT_TRUE(h.run(links.forget_link(path, master_account())));
    EXPECT_EQ(h.status(), LinkStatus{});
}

} // namespace
} // namespace nortavine::stremio_sync_testing
