// The About card: the running version and update status, the privacy note, and its two
// actions, through the host against a local update site.
#include "about_host.hpp"
#include "lib/card.hpp"
#include "lib/check.hpp"
#include "release/version.hpp"
#include "update_site.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nortavine::about {
namespace {

using testing::AboutHost;
using testing::HostSetup;
using testing::UpdateSiteServer;
using testing::version_line;

const std::string kCardDigest(64, 'a');

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class AboutCard : public ::testing::Test {
protected:
    void offer(const std::string& version) {
        site_.set_feed(testing::feed_json(version, site_.package_url("Nortavine.deb"), kCardDigest, 10));
    }

    UpdateSiteServer site_;
    AboutHost host_{site_.origin()};
};

TEST_F(AboutCard, FreshCard) {
    const ConnectionCard card = host_.card();
    EXPECT_EQ(card.title, "About");
    EXPECT_EQ(card.status, version_line());
    ASSERT_EQ(card.actions.size(), 1U);
    EXPECT_EQ(card.actions[0], (CardAction{"check", "Check for updates", false}));
    EXPECT_TRUE(card.connected);
    EXPECT_FALSE(card.waiting);
    EXPECT_TRUE(card.fields.empty());
    EXPECT_FALSE(card.sign_in);
    EXPECT_EQ(site_.feed_hits(), 0); // nothing is fetched until asked
}

TEST_F(AboutCard, ThePrivacyNoteNamesWhatIsContactedWithoutSetup) {
    const std::string text = host_.card().description;
    EXPECT_TRUE(text.starts_with("Third-party licenses are listed in THIRD_PARTY_LICENSES.txt next to the app. "
                                 "Nortavine includes no movies, series or channels; you connect your own sources.\n\n"
                                 "Privacy: Nortavine sends no analytics."));
    EXPECT_EQ(occurrences(text, "127.0.0.1"), 2U);
    // Every service a built-in default reaches, and when; then what the household sets up.
    for (const char* named :
         {"for application updates every 15 minutes", "package installer", "asks you before installing",
          "never installs anything silently or with administrator rights", "built-in catalog add-on",
          "IMDb ratings service", "anime lists about once a day (when it ranks sources for any title or opens the "
          "Anime page)", "intro database and the anime id and skip-time services while an episode plays",
          "video site of a trailer that plays", "sports schedule services for teams or leagues you follow",
          "website account", "credential store"})
        EXPECT_NE(text.find(named), std::string::npos) << named;
    const auto without_setup = text.find("Without any setup it also contacts ");
    const auto set_up = text.find("Otherwise it contacts only the services you set up (");
    ASSERT_NE(without_setup, std::string::npos);
    ASSERT_NE(set_up, std::string::npos);
    EXPECT_LT(without_setup, set_up);
    EXPECT_EQ(occurrences(text, "only the services you set up"), 1U);
    // Short enough to read on a card across a room.
    EXPECT_LE(text.size(), 1400U);
    // The public site when nothing else is set.
    EXPECT_EQ(occurrences(about_text("nortavine.app"), "nortavine.app"), 2U);
}

TEST_F(AboutCard, ChecksFollowTheFeed) {
    offer("99.0.0");
    auto found = host_.act("check");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "Version 99.0.0 is available.");
    ConnectionCard card = host_.card();
    EXPECT_EQ(card.status, version_line() + " Version 99.0.0 is available.");
    ASSERT_EQ(card.actions.size(), 2U);
    EXPECT_EQ(card.actions[1], (CardAction{"install", "Install 99.0.0", true}));

    // A failed check keeps what the last one found.
    site_.set_feed("{}", 404);
    const auto failed = host_.act("check");
    ASSERT_FALSE(failed);
    // The household reads a sentence of the update site, never the network's words.
    EXPECT_EQ(failed.error(), (ServiceError{std::string(kCheckTrouble), false, ServiceErrorKind::NotFound}));
    EXPECT_EQ(host_.card(), card);
    site_.set_feed("not json");
    const auto unreadable = host_.act("check");
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message, kCheckTrouble);
    EXPECT_EQ(host_.card(), card);
    site_.set_feed(R"({"schema":1,"product":"Nortavine2","releases":{}})");
    const auto incompatible = host_.act("check");
    ASSERT_FALSE(incompatible);
    EXPECT_EQ(incompatible.error(), (ServiceError{std::string(kIncompatibleFeed), true, ServiceErrorKind::Invalid}));
    EXPECT_EQ(host_.card(), card);

    // A feed without a newer release drops it.
    offer(std::string(kRunningVersion));
    found = host_.act("check");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, kLatestVersion);
    card = host_.card();
    EXPECT_EQ(card.status, version_line() + " " + std::string(kLatestVersion));
    EXPECT_EQ(card.actions.size(), 1U);
}

// The update site down: Check for updates says so in a sentence that names what to press, keeps
// the offer found before, and the periodic check still hands the network's own error on.
TEST_F(AboutCard, ACheckWhileTheSiteIsDownSaysSo) {
    offer("99.0.0");
    ASSERT_TRUE(host_.act("check"));
    const ConnectionCard card = host_.card();
    site_.stop();
    const auto failed = host_.act("check");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, kCheckUnreachable);
    EXPECT_EQ(failed.error().kind, ServiceErrorKind::Unavailable);
    EXPECT_TRUE(failed.error().transient);
    EXPECT_EQ(host_.card(), card);
    const auto periodic = host_.check();
    ASSERT_FALSE(periodic);
    EXPECT_TRUE(periodic.error().message.starts_with("could not connect"));
}

TEST_F(AboutCard, TheUpdatesCheckAnswersTheSameOffer) {
    offer("99.0.0");
    auto found = host_.check();
    ASSERT_TRUE(found);
    ASSERT_TRUE(*found);
    EXPECT_EQ(**found, (UpdateOffer{"99.0.0", site_.package_url("Nortavine.deb")}));
    EXPECT_EQ(host_.card().actions.size(), 2U);
    EXPECT_EQ(host_.card().status, version_line()); // the periodic check sets no status
    // An entry for another platform only: nothing is offered, and nothing stays remembered.
    site_.set_feed(R"({"schema":1,"product":"nortavine2","releases":{"windows-x86_64":{}}})");
    found = host_.check();
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    EXPECT_EQ(host_.card().actions.size(), 1U);
}

TEST_F(AboutCard, ActionsByExactId) {
    const auto install = host_.act("install");
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error(), (ServiceError{std::string(kCheckFirst), true, ServiceErrorKind::Invalid}));
    for (const char* id : {"Check", "check ", "INSTALL", "", "remove"}) {
        SCOPED_TRACE(id);
        const auto answer = host_.act(id);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), (ServiceError{std::string(kUnknownAction), true, ServiceErrorKind::Invalid}));
    }
    EXPECT_EQ(host_.card().status, version_line());
    const auto submitted = host_.submit({{"anything", "x"}});
    ASSERT_TRUE(submitted);
    EXPECT_EQ(*submitted, "");
    EXPECT_EQ(site_.feed_hits(), 0);
}

TEST_F(AboutCard, AStoppedModuleFetchesNothing) {
    offer("99.0.0");
    host_.stop_module();
    const auto found = host_.check();
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
    EXPECT_EQ(site_.feed_hits(), 0);
}

TEST(AboutSite, TheEnvironmentNamesTheSiteWhenNoOptionDoes) {
    UpdateSiteServer site;
    site.set_feed(testing::feed_json("99.0.0", site.package_url("N.deb"), kCardDigest, 10));
    ::setenv("NORTAVINE_UPDATE_URL", site.origin().c_str(), 1);
    HostSetup setup;
    setup.use_environment = true;
    AboutHost host(site.origin(), setup);
    ::unsetenv("NORTAVINE_UPDATE_URL");
    const auto found = host.check();
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);
    EXPECT_EQ(site.feed_hits(), 1);
}

} // namespace
} // namespace nortavine::about
