// The website account as the application runs it, against one local website: the TV links by
// code, the restore that follows fills the real household modules, and watch progress goes up
// under the website profiles at the background rounds.
#include "log_capture.hpp"
#include "household_modules.hpp"
#include "website_fixture.hpp"

#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"

#include <nlohmann/json.hpp>

namespace nortavine::norta_account::website_account_tests {
namespace {

using household_testing::need;
using household_testing::run_in;
using link_testing::eventually;
using link_testing::GatedClock;
using link_testing::kPoll;
using link_testing::kStart;
using link_testing::kSync;
using link_testing::route;
using Json = nlohmann::json;
using namespace std::chrono_literals;

const std::string kUpload = route("POST", "/sync");
const MediaId kFilm{MediaIdKind::Imdb, "tt0111161"};
const MediaId kOtherFilm{MediaIdKind::Imdb, "tt0068646"};

std::string website_snapshot() {
    const Json film{{"type", "movie"}, {"id", "tt0111161"}, {"name", "The Film"}, {"releaseInfo", "1994"}};
    const Json other{{"type", "movie"}, {"id", "tt0068646"}, {"name", "The Other"}, {"releaseInfo", "1972"}};
    auto progress = [](const Json& media, std::int64_t position) {
        return Json{{"id", media["id"]}, {"type", "movie"}, {"media", media}, {"position", position},
                    {"duration", 7'200'000}, {"updated", 1'700'000'000'000}};
    };
    auto record = [](std::string key, Json value) { return Json{{"key", key}, {"value", value}, {"modified", 10}}; };
    const Json records = Json::array({
        record("profiles/kid/meta", Json{{"name", "Pip"}, {"pin", "482193"}}),
        record("profiles/main/meta", Json{{"name", "Anna's"}}),
        record("profiles/main/library/tt0111161", film),
        record("profiles/main/progress/tt0068646", progress(other, 300'000)),
        record("profiles/kid/progress/tt0111161", progress(film, 600'000)),
        record("settings/volume", 35),
    });
    return Json{{"records", records}}.dump();
}

// The requests on one route of the website's API (a verb and the route's target).
std::vector<testing_support::SeenRequest> seen(const testing_support::ScriptedServer& website, const std::string& on) {
    std::vector<testing_support::SeenRequest> out;
    for (auto& request : website.requests())
        if (request.method + " " + request.target == on) out.push_back(request);
    return out;
}

// The changes of one upload, by key.
std::map<std::string, Json> uploaded(const testing_support::SeenRequest& request) {
    std::map<std::string, Json> changes;
    const Json body = Json::parse(request.body);
    for (const Json& change : body.at("changes")) changes[change.at("key")] = change;
    return changes;
}

TEST(WebsiteAccount, LinksByCodeRestoresTheHouseholdAndUploadsProgress) {
    testing_support::LogCapture log;
    testing_support::ScriptedServer website;
    website.serve(kStart, R"({"deviceCode":"dev-1","userCode":"0a1b2c3d","expiresIn":600,"interval":5})");
    website.serve(kPoll, R"({"pending":true})");
    website.serve(kSync, website_snapshot());
    website.serve(kUpload, R"({"ok":true})");

    GatedClock polls;
    GatedClock rounds;
    NortaAccountOptions options;
    options.website_url = website.address();
    options.link_clock = polls.clock();
    options.sync_clock = rounds.clock();
    auto sessions = std::make_shared<MemoryCredentialStore>();
    LinkedModules modules = household_testing::household_modules();
    modules.emplace_back("norta-account", new_norta_account_module(sessions, options));
    testing_support::HostedModule hosted("norta-account", std::move(modules), "nortavine-website-account");
    ModuleHost& host = hosted.host();

    auto accounts = need(host, capability_accounts());
    auto master = run_in(host, accounts->create_account("Anna", std::string("hunter2")));
    ASSERT_TRUE(master.has_value()) << master.error().message;
    ASSERT_TRUE(run_in(host, accounts->sign_in_account(master->id, std::string("hunter2"))).has_value());
    const IdentityState anna = IdentityState::account(master->id);
    auto card_service = hosted.service<ConnectionService>("ConnectionNortaAccount@1");
    ASSERT_NE(card_service, nullptr);
    auto card = [&] {
        auto shown = run_in(host, card_service->card(anna));
        if (!shown) throw std::runtime_error(shown.error().message);
        return *shown;
    };

    // Link TV shows the code; the first poll finds it pending.
    ASSERT_TRUE(run_in(host, card_service->action(anna, "connect")).has_value());
    ASSERT_TRUE(card().sign_in.has_value());
    EXPECT_EQ(card().sign_in->code, "0A1B2C3D");
    ++*polls.passes;
    ASSERT_TRUE(eventually([&] { return seen(website, kPoll).size() == 1; }));

    // The household enters the code on the website: the next poll carries the session, which
    // is kept and restored from at once.
    website.serve(kPoll, R"({"token":"tok-new","user":{"id":"u-9","email":"anna@example.org","name":"Anna"}})");
    ++*polls.passes;
    const std::string summary =
        "Restored 2 profiles, 1 library title, 2 progress entries and 1 preference/service.";
    // The restore says when it ended: "The restore at HH:MM finished. " and its summary.
    const auto restored_with = [&](const std::string& status) {
        return status.starts_with("Signed in as anna@example.org. The restore at ") &&
               status.ends_with(" finished. " + summary) &&
               status.size() == std::string("Signed in as anna@example.org. The restore at 00:00 finished. ").size() +
                                    summary.size();
    };
    ASSERT_TRUE(eventually([&] { return restored_with(card().status); }, 30s)) << card().status;
    auto session = sessions->read(session_entry_name(master->id));
    ASSERT_TRUE(session && *session);
    EXPECT_NE(session->value().find("tok-new"), std::string::npos);
    EXPECT_EQ(seen(website, kSync).at(0).header("Authorization"), "Bearer tok-new");

    // Profiles: the website's "kid" became the PIN-protected Pip; "main" went into the account.
    auto profiles = run_in(host, need(host, capability_profiles())->list_profiles(master->id));
    ASSERT_TRUE(profiles.is_ready());
    auto pip = std::ranges::find(profiles.value(), std::string("Pip"), &ProfileSummary::name);
    ASSERT_NE(pip, profiles.value().end());
    EXPECT_TRUE(pip->has_pin);
    const IdentityState kid = IdentityState::profile(master->id, pip->id);
    // Settings, library and progress.
    auto volume = run_in(host, need(host, capability_preferences())->get_preference(anna, "playback.volume"));
    ASSERT_TRUE(volume.is_ready());
    EXPECT_EQ(volume.value(), "35");
    auto saved = run_in(host, need(host, capability_library())->is_saved(anna, kFilm));
    ASSERT_TRUE(saved.is_ready());
    EXPECT_TRUE(saved.value());
    auto progress = need(host, capability_progress());
    auto kid_resume = run_in(host, progress->resume_entry(kid, kFilm, std::nullopt));
    ASSERT_TRUE(kid_resume.is_ready());
    EXPECT_EQ(kid_resume.value().position, 10min);
    auto main_resume = run_in(host, progress->resume_entry(anna, kOtherFilm, std::nullopt));
    ASSERT_TRUE(main_resume.is_ready());
    EXPECT_EQ(main_resume.value().position, 5min);

    // Both the account and Pip watch the film; the poster's access token stays on this machine.
    const MediaRef film{kFilm, "The Film", "1994", "https://img.example/p.jpg?X-Plex-Token=secret&w=300",
                        MediaKind::Movie};
    hosted.publish(PlaybackProgress{anna, film, 750ms, 900ms, std::nullopt});
    hosted.publish(PlaybackProgress{kid, film, 2min, 2h, std::nullopt});

    // The next round sends both, each under its website profile. A newer position of the
    // account's film comes in while the upload is on its way.
    // (The server holds and counts by path: from here on the uploads are its only POSTs.)
    const std::string posts = "POST /account/api.php";
    website.clear_log();
    website.hold(posts);
    ++*rounds.passes;
    ASSERT_TRUE(website.wait_for(posts, 1));
    hosted.publish(PlaybackProgress{anna, film, 800ms, 900ms, std::nullopt});
    website.release();
    ASSERT_TRUE(website.wait_for_answer(posts));
    const auto first = seen(website, kUpload).at(0);
    EXPECT_EQ(first.header("Authorization"), "Bearer tok-new");
    auto changes = uploaded(first);
    ASSERT_EQ(changes.size(), 2U) << first.body;
    const Json& main_change = changes["profiles/main/progress/tt0111161"];
    EXPECT_EQ(main_change["value"]["position"], 750);
    EXPECT_EQ(main_change["value"]["duration"], 900);
    EXPECT_EQ(main_change["value"]["videoId"], "tt0111161");
    EXPECT_EQ(main_change["value"]["type"], "movie");
    EXPECT_EQ(main_change["value"]["media"]["poster"], "https://img.example/p.jpg?w=300");
    EXPECT_EQ(main_change["modified"], main_change["value"]["updated"]);
    const Json& kid_change = changes["profiles/kid/progress/tt0111161"];
    EXPECT_EQ(kid_change["value"]["position"], 120'000);
    EXPECT_EQ(kid_change["value"]["duration"], 7'200'000);

    // Pip's entry went with the upload; the account's changed meanwhile, so it stayed and goes
    // with the next round.
    ASSERT_TRUE(eventually([&] { return *rounds.waits >= 2; }));
    ++*rounds.passes;
    ASSERT_TRUE(website.wait_for(posts, 2));
    ASSERT_TRUE(eventually([&] { return *rounds.waits >= 3; }));
    const auto second = uploaded(seen(website, kUpload).at(1));
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(second.begin()->first, "profiles/main/progress/tt0111161");
    EXPECT_EQ(second.begin()->second["value"]["position"], 800);
    // Nothing is left: the third round sends nothing.
    ++*rounds.passes;
    ASSERT_TRUE(eventually([&] { return *rounds.waits >= 4; }));
    EXPECT_EQ(website.requests().size(), 2U);

    // A film played to its end goes up at once, at its full length, without waiting for a round.
    hosted.publish(PlaybackProgress{anna, film, 880ms, 900ms, std::nullopt});
    hosted.publish(PlaybackFinished{anna, film, std::nullopt});
    ASSERT_TRUE(website.wait_for(posts, 3));
    const auto finished = uploaded(seen(website, kUpload).at(2));
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished.begin()->second["value"]["position"], 900);
    EXPECT_EQ(finished.begin()->second["value"]["duration"], 900);
    EXPECT_EQ(*rounds.waits, 4) << "no round was needed";
    website.stop();
    // Neither the session nor the poster's token reached the log on the way.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("tok-new"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
}

// Progress waits while the account is not linked, and a refused upload keeps every entry: the
// next round sends the same records again, and only an upload the website took empties it.
TEST(WebsiteAccount, ProgressWaitsForALinkAndForAnUploadTheWebsiteTakes) {
    testing_support::ScriptedServer website;
    website.script(kUpload, {{500, R"({"error":"busy"})"}, {200, R"({"ok":true})"}});
    GatedClock rounds;
    NortaAccountOptions options;
    options.website_url = website.address();
    options.sync_clock = rounds.clock();
    auto sessions = std::make_shared<MemoryCredentialStore>();
    State state;
    ModuleParts parts = website_module_parts();
    parts.registered = [&state](const State& built) { state = built; };
    LinkedModules modules;
    modules.emplace_back("norta-account", make_norta_account_module(sessions, options, parts));
    testing_support::HostedModule hosted("norta-account", std::move(modules), "nortavine-website-upload");
    const IdentityState anna = IdentityState::account(link_testing::kAnna);
    hosted.host().identity()->set_identity(anna);
    set_merged_website_profile(*state, link_testing::kAnna, "R");

    const MediaRef film{kFilm, "The Film", std::nullopt, std::nullopt, MediaKind::Movie};
    hosted.publish(PlaybackProgress{anna, film, 750ms, 900ms, std::nullopt});
    const auto round = [&](int number) {
        ++*rounds.passes;
        return eventually([&] { return *rounds.waits >= number + 1; });
    };
    ASSERT_TRUE(round(1));
    EXPECT_TRUE(website.requests().empty()) << "nothing goes up before the TV is linked";
    EXPECT_EQ(state->pending_progress.size(), 1U);

    ASSERT_TRUE(sessions->write(session_entry_name(link_testing::kAnna), link_testing::session_text("tok-1")));
    ASSERT_TRUE(round(2));
    ASSERT_TRUE(round(3));
    const auto sent = seen(website, kUpload);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].body, sent[1].body) << "the refused records go again as they were";
    EXPECT_EQ(uploaded(sent[0]).count("profiles/R/progress/tt0111161"), 1U);
    EXPECT_EQ(state->pending_progress.size(), 0U);
    website.stop();
}

} // namespace
} // namespace nortavine::norta_account::website_account_tests
