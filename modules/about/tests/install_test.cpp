// Installing an offered update: the package is downloaded from the update site, verified by
// size and SHA-256, and handed to the package installer once nothing plays; everything else
// leaves nothing behind in the updates folder.
#include "about_host.hpp"
#include "lib/card.hpp"
#include "lib/install.hpp"
#include "release/verify.hpp"
#include "release/version.hpp"
#include "update_site.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <unistd.h>

namespace nortavine::about {
namespace {

using testing::AboutHost;
using testing::HostSetup;
using testing::UpdateSiteServer;
using testing::version_line;

// Longer than three of the 65536-byte blocks the digest is read in: 200,000 bytes are three full
// blocks and 3,392 more.
const std::string kPackage(200'000, 'p');
// Far above the running version, so the feed's release counts as newer.
const std::string kVersion = "99.0.0";

// The module runs inside the test process, so getpid() here gives the same number as in the file
// name the module makes.
std::string expected_name() { return "Nortavine-" + kVersion + "-" + std::to_string(::getpid()) + ".deb"; }

// The fixture holds the update site only. Each test makes its own host, because several need a
// special setup or one host per case.
class Installation : public ::testing::Test {
protected:
    // Offers kPackage (its size and digest) at `served` and checks, so the release is remembered.
    UpdateOffer offer(AboutHost& host, const std::string& served = "pkg.deb", std::uint64_t size = 0,
                      std::string digest = {}) {
        // Size 0 and an empty digest stand for the real values of kPackage. The feed describes
        // kPackage whatever the site serves under that name, which is how tests get a mismatch.
        site_.set_feed(testing::feed_json(kVersion, site_.package_url(served),
                                          digest.empty() ? testing::sha256_hex(kPackage) : digest,
                                          size ? size : kPackage.size()));
        // The check is what makes the module remember the release; without it install() refuses.
        // It throws because ASSERT macros work only in functions that return void.
        auto found = host.check();
        if (!found || !*found) throw std::runtime_error("the check offered nothing");
        return **found;
    }

    UpdateSiteServer site_;
};

// The whole way through: old files are cleared, the package is downloaded, checked and handed
// over, and the card says so.
TEST_F(Installation, AVerifiedPackageGoesToThePackageInstaller) {
    AboutHost host(site_.origin());
    site_.set_package("pkg.deb", kPackage);
    // Left by earlier runs: removed before the new download; what is not ours stays.
    std::filesystem::create_directories(host.updates_folder());
    // Two names in the module's own pattern, a finished package and a partial one, and one foreign
    // file that has to survive.
    for (const char* name : {"Nortavine-0.1.0-17.deb", "Nortavine-0.1.0-17.part", "notes.txt"})
        std::ofstream(host.updates_folder() / name) << "old";

    const UpdateOffer offered = offer(host);
    EXPECT_EQ(offered.version, kVersion);
    ASSERT_TRUE(host.install(offered)) << host.card().status;

    ASSERT_EQ(host.installer->count(), 1U);
    EXPECT_EQ(host.installer->opened[0], host.updates_folder() / expected_name());
    EXPECT_EQ(host.installer->contents[0], kPackage);
    // No .part file is left either: after success the folder holds the package under its final
    // name and the foreign file.
    EXPECT_EQ(host.files(), (std::set<std::string>{expected_name(), "notes.txt"}));
    const auto permissions = std::filesystem::status(host.updates_folder() / expected_name()).permissions();
    // Exactly read and write for the owner, 0600; one more bit for group or others fails the test.
    EXPECT_EQ(permissions & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const ConnectionCard card = host.card();
    EXPECT_NE(card.status.find(std::string(kHandedToInstaller)), std::string::npos) << card.status;
    EXPECT_FALSE(card.waiting);
    // Covers the feed request as well as the download.
    for (const auto& agent : site_.user_agents()) EXPECT_EQ(agent, "Nortavine/" + std::string(kRunningVersion));
}

// The offer names moved.deb, and the redirect gives a path without a host, which stays on the
// site. The hit on pkg.deb shows that the second request was really made.
TEST_F(Installation, ARedirectWithinTheSiteIsFollowed) {
    AboutHost host(site_.origin());
    site_.set_package("pkg.deb", kPackage);
    site_.set_redirect("moved.deb", "/Updates/nortavine2/pkg.deb", 301);
    ASSERT_TRUE(host.install(offer(host, "moved.deb")));
    EXPECT_EQ(site_.package_hits("pkg.deb"), 1);
    ASSERT_EQ(host.installer->count(), 1U);
    EXPECT_EQ(host.installer->contents[0], kPackage);
}

// Every case must end the same way: nothing handed over, no file left, and the reason on the card.
TEST_F(Installation, BadDownloadsLeaveNothingBehind) {
    UpdateSiteServer elsewhere;
    // The other site serves the right bytes, so refusing it can only be due to its address.
    elsewhere.set_package("pkg.deb", kPackage);
    std::string one_byte_wrong = kPackage;
    // The length stays the same, so the size check passes and the digest alone has to find the
    // change.
    one_byte_wrong[123'456] = 'q';
    struct Case {
        std::string what;
        std::string body;         // what the site serves as pkg.deb
        std::string redirect_to;  // else pkg.deb redirects here
        std::string message;
        bool transient;
        ServiceErrorKind kind;
    };
    // The feed promises 200,000 bytes. 200,001 are refused as too large, with a message of the
    // download's own, while 199,999 and 0 get as far as the size check in verify_update_file and
    // count as incomplete.
    const Case cases[] = {
        {"too large", kPackage + "x", "", std::string(kUpdateTooLarge), true, ServiceErrorKind::Unavailable},
        {"too short", kPackage.substr(1), "", std::string(kPackageIncomplete), true, ServiceErrorKind::Invalid},
        {"empty", "", "", std::string(kPackageIncomplete), true, ServiceErrorKind::Invalid},
        {"one byte wrong", one_byte_wrong, "", std::string(kPackageCorrupt), true, ServiceErrorKind::Invalid},
        {"redirected to another site", "", elsewhere.package_url("pkg.deb"), std::string(kRedirectedOffSite), true,
         ServiceErrorKind::Invalid},
        {"redirected to plain http of another port", "", "http://localhost:1/Updates/nortavine2/pkg.deb",
         std::string(kRedirectedOffSite), true, ServiceErrorKind::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AboutHost host(site_.origin());
        // An empty redirect_to selects the body, even when that is empty too: this is how the
        // "empty" case serves a file of no bytes.
        if (c.redirect_to.empty()) site_.set_package("pkg.deb", c.body);
        else site_.set_redirect("pkg.deb", c.redirect_to);
        const auto outcome = host.install(offer(host));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), (ServiceError{c.message, c.transient, c.kind}));
        EXPECT_EQ(host.installer->count(), 0U);
        // The streamed name is evaluated only when the expectation fails, and then the set has a
        // first element to dereference.
        EXPECT_TRUE(host.files().empty()) << *host.files().begin();
        const ConnectionCard card = host.card();
        EXPECT_TRUE(card.status.ends_with(" " + c.message)) << card.status;
        EXPECT_FALSE(card.waiting);
        // The release stays remembered: Install is still offered.
        EXPECT_EQ(card.actions.back().id, "install");
    }
    // The redirect is refused before any request reaches the other site, not after its answer.
    EXPECT_EQ(elsewhere.package_hits("pkg.deb"), 0);
}

// Unlike the cases above, no package arrives at all. 404 and 410 share one sentence but not the
// rest of the error: 404 is NotFound and not transient, 410 is Unavailable and transient.
TEST_F(Installation, ADownloadThatFailsOnTheWaySaysSoInASentence) {
    struct Case {
        std::string what;
        int status;    // what the site answers for pkg.deb; 0: the site does not answer at all
        std::string message;
        bool transient;
        ServiceErrorKind kind;
    };
    const Case cases[] = {
        {"gone from the site", 404, std::string(kUpdateGone), false, ServiceErrorKind::NotFound},
        {"removed for good", 410, std::string(kUpdateGone), true, ServiceErrorKind::Unavailable},
        {"the site's own trouble", 503, std::string(kUpdateSiteTrouble), true, ServiceErrorKind::Unavailable},
        {"the site does not answer", 0, std::string(kUpdateSiteUnreachable), true, ServiceErrorKind::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A site of its own for each case, because the last one stops it.
        UpdateSiteServer site;
        AboutHost host(site.origin());
        site.set_feed(testing::feed_json(kVersion, site.package_url("pkg.deb"), testing::sha256_hex(kPackage),
                                         kPackage.size()));
        // Must come before the site is changed or stopped: the release has to be remembered for
        // install() to get as far as the download.
        ASSERT_TRUE(host.check());
        if (c.status != 0) site.set_package("pkg.deb", "", c.status);
        else site.stop();
        const auto outcome = host.install(UpdateOffer{kVersion, site.package_url("pkg.deb")});
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), (ServiceError{c.message, c.transient, c.kind}));
        // Compared in full, so a "Downloading" sentence left in front of the error would fail
        // here.
        EXPECT_EQ(host.card().status, version_line() + " " + c.message) << "one sentence after another";
        EXPECT_TRUE(host.files().empty());
        EXPECT_EQ(host.card().actions.back(), (CardAction{"install", "Install " + kVersion, true})) << "to try again";
    }
}

TEST_F(Installation, ADownloadPastItsTimeLimitStopsAndIsRemoved) {
    HostSetup setup;
    // Long enough to tell a timeout from an immediate failure, short enough for a test.
    setup.download_limit = std::chrono::milliseconds(1500);
    AboutHost host(site_.origin(), setup);
    site_.set_endless("pkg.deb");
    const auto started = std::chrono::steady_clock::now();
    // The feed claims 1,000,000 bytes instead of the real size, so that the time limit ends this
    // download and not the size.
    const auto outcome = host.install(offer(host, "pkg.deb", 1'000'000));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, kDownloadTimedOut);
    // The lower bound shows that the download really ran until its limit; 100 ms are allowed for
    // inexact timing.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
    EXPECT_TRUE(host.files().empty());
}

// A stop must end the download early and take the partial file with it.
TEST_F(Installation, StoppingTheModuleCancelsADownload) {
    AboutHost host(site_.origin());
    site_.set_endless("pkg.deb");
    const UpdateOffer offered = offer(host, "pkg.deb", 1'000'000);
    // install() blocks, so it runs on a second thread. The future is declared after host and
    // therefore destroyed first; its destructor waits for the thread, so the captured references
    // stay valid even when an ASSERT leaves the test early.
    auto running = std::async(std::launch::async, [&] { return host.install(offered); });
    ASSERT_TRUE(site_.wait_for_package_hits("pkg.deb", 1));
    // The hit only shows that the request arrived; the pause lets some of the body come through
    // before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host.stop_module();
    const auto outcome = running.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, kAppClosing);
    EXPECT_TRUE(host.files().empty());
}

// The first installation is held in the middle of its download, which gives a steady state to test
// the second one, the card and both kinds of check against.
TEST_F(Installation, OnlyOneInstallationRunsAtATime) {
    AboutHost host(site_.origin());
    site_.set_package("pkg.deb", kPackage);
    const UpdateOffer offered = offer(host);
    // Taken after offer(), whose own check has already read the feed; later counts are relative to
    // this.
    const int feeds_read = site_.feed_hits();
    site_.hold_packages();
    auto first = std::async(std::launch::async, [&] { return host.install(offered); });
    // From here the first installation is known to be downloading. Without this wait the second
    // call could overtake it and become the one that runs.
    ASSERT_TRUE(site_.wait_for_package_hits("pkg.deb", 1));

    // While it runs, Install says it downloads.
    ConnectionCard busy = host.card();
    EXPECT_TRUE(busy.waiting);
    EXPECT_TRUE(busy.status.ends_with(" Downloading Nortavine " + kVersion + "\u2026")) << busy.status;
    EXPECT_EQ(busy.actions.back(), (CardAction{"install", "Downloading\u2026", true}));

    // Refused at once instead of queued; if it waited for its turn, this line would never return,
    // since the packages are released further down.
    const auto second = host.install(offered);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), (ServiceError{std::string(kAlreadyPreparing), true, ServiceErrorKind::Invalid}));
    EXPECT_TRUE(host.card().waiting);
    // The periodic check stays away while an installation runs.
    const auto checked = host.check();
    ASSERT_TRUE(checked);
    EXPECT_FALSE(*checked);
    EXPECT_EQ(site_.feed_hits(), feeds_read);
    // The card's check still asks: the household asked for it.
    ASSERT_TRUE(host.act("check"));
    EXPECT_EQ(site_.feed_hits(), feeds_read + 1);

    // Lets the held download finish, so the first installation ends normally despite the refused
    // one.
    site_.release();
    ASSERT_TRUE(first.get());
    EXPECT_EQ(host.installer->count(), 1U);
    EXPECT_EQ(site_.package_hits("pkg.deb"), 1);
    EXPECT_FALSE(host.card().waiting);
    // The label goes back from "Downloading" to the offer, so the release is still remembered
    // after a success.
    EXPECT_EQ(host.card().actions.back(), (CardAction{"install", "Install " + kVersion, true}));
}

// The offer passed in must match the remembered release in both version and address. It merely
// names a release: nothing is downloaded from an address that only the caller supplies.
TEST_F(Installation, OnlyTheRememberedReleaseIsInstalled) {
    AboutHost host(site_.origin());
    site_.set_package("pkg.deb", kPackage);
    const auto nothing_yet = host.install(UpdateOffer{kVersion, site_.package_url("pkg.deb")});
    ASSERT_FALSE(nothing_yet);
    EXPECT_EQ(nothing_yet.error().message, kCheckBeforeInstalling);

    const UpdateOffer offered = offer(host);
    // Each of the two wrong offers differs from the right one in a single member, so both
    // comparisons are tested separately.
    const UpdateOffer other_url{offered.version, site_.package_url("other.deb")};
    const UpdateOffer other_version{"99.0.1", offered.url};
    for (const UpdateOffer& wrong : {other_url, other_version}) {
        const auto outcome = host.install(wrong);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), (ServiceError{std::string(kCheckBeforeInstalling), true, ServiceErrorKind::Invalid}));
    }
    // The refusals come before any request for the package, and the next line shows that they
    // leave no installation marked as running.
    EXPECT_EQ(site_.package_hits("pkg.deb"), 0);
    EXPECT_FALSE(host.card().waiting);
}

// Download and check go ahead during playback; only the handing over waits for it to end.
TEST_F(Installation, ThePackageWaitsWhilePlaybackRuns) {
    HostSetup setup;
    setup.with_player = true;
    AboutHost host(site_.origin(), setup);
    site_.set_package("pkg.deb", kPackage);
    // Set before the installation starts, so the first look at the player already finds it busy.
    host.player->state = PlayerState::Playing;
    const UpdateOffer offered = offer(host);
    auto running = std::async(std::launch::async, [&] { return host.install(offered); });

    // Polls the card for up to 1200 times 25 ms, which is 30 seconds, and returns as soon as the
    // waiting sentence shows.
    const auto waiting_shown = [&] {
        // The download and its check run first: generous for a loaded machine.
        for (int i = 0; i < 1200; ++i) {
            if (host.card().status.ends_with(std::string(kWaitingForPlayback))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };
    ASSERT_TRUE(waiting_shown());
    EXPECT_EQ(host.card().actions.back().label, kWaitingLabel);
    // Paused still counts as playback. The 300 ms cover about three retests at the host's 100 ms,
    // so a package let go on pause would have been counted below.
    host.player->state = PlayerState::Paused;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host.installer->count(), 0U);

    host.player->state = PlayerState::Ended;
    // Bounded, so that a wait which misses the end of playback is reported here rather than
    // hanging in get().
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_TRUE(running.get());
    EXPECT_EQ(host.installer->count(), 1U);
}

// Loading holds the package back just as Playing and Paused do. Only the stop can end the wait
// here, since the state never changes.
TEST_F(Installation, StoppingTheModuleEndsThePlaybackWait) {
    HostSetup setup;
    setup.with_player = true;
    AboutHost host(site_.origin(), setup);
    site_.set_package("pkg.deb", kPackage);
    host.player->state = PlayerState::Loading;
    const UpdateOffer offered = offer(host);
    auto running = std::async(std::launch::async, [&] { return host.install(offered); });
    // The download and its check run first: generous for a loaded machine.
    for (int i = 0; i < 1200 && !host.card().status.ends_with(std::string(kWaitingForPlayback)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // Checked again after the loop, which also ends when its time is used up. An EXPECT, so the
    // test still goes on to stop the module.
    EXPECT_TRUE(host.card().status.ends_with(std::string(kWaitingForPlayback))) << host.card().status;
    host.stop_module();
    const auto outcome = running.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, kAppClosing);
    EXPECT_FALSE(host.card().waiting);
    EXPECT_EQ(host.installer->count(), 0U);
    // The verified package stays; the next installation's download clears it.
    EXPECT_EQ(host.files(), std::set<std::string>{expected_name()});
    // A stopped module also refuses a new installation, with the same sentence, although the
    // release was offered before.
    const auto again = host.install(offered);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, kAppClosing);
}

// The fake returns its error after recording the call. The household gets the module's own
// sentence, not the fake's "no package installer", and the card stops waiting.
TEST_F(Installation, APackageInstallerThatCannotStartIsReported) {
    AboutHost host(site_.origin());
    host.installer->fail = true;
    site_.set_package("pkg.deb", kPackage);
    const auto outcome = host.install(offer(host));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), (ServiceError{std::string(kInstallerUnavailable), true, ServiceErrorKind::Invalid}));
    EXPECT_FALSE(host.card().waiting);
}

// Runs each version through check, card and installation, so a version refused by the feed rules
// is seen to be missing everywhere.
TEST_F(Installation, OnlyASaneNewerVersionIsOfferedAndInstalled) {
    site_.set_package("pkg.deb", kPackage);
    // "99.0.0+" has 7 characters, so 57 letters bring it to exactly 64, the longest version
    // accepted; one more letter is refused below.
    const std::string longest = "99.0.0+" + std::string(64 - 7, 'a');
    struct Case {
        std::string what;
        std::string version;
        bool offered;
    };
    const Case cases[] = {
        {"300 letters of build metadata", "99.0.0+" + std::string(300, 'a'), false},
        {"one character past 64", longest + "a", false},
        {"a path in the build metadata", "99.0.0+a/../../b", false},
        {"the running version", std::string(kRunningVersion), false},
        {"an older version", "0.0.0", false},
        {"64 characters", longest, true},
        {"an ordinary newer version", kVersion, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host remembers nothing, so a refused version cannot profit from the release of an
        // earlier case.
        AboutHost host(site_.origin());
        site_.set_feed(testing::feed_json(c.version, site_.package_url("pkg.deb"), testing::sha256_hex(kPackage),
                                          kPackage.size()));
        const auto found = host.check();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->has_value(), c.offered);
        // Without an offer the last action is the check. The comparison works in both directions,
        // so a missing and a surplus install action both fail.
        EXPECT_EQ(host.card().actions.back().id == "install", c.offered);
        if (!c.offered) {
            // The action fails as it does before any check: a refused release is not remembered.
            const auto refused = host.act("install");
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().message, kCheckFirst);
            continue;
        }
        ASSERT_TRUE(*found);
        EXPECT_EQ((*found)->version, c.version);
        ASSERT_TRUE(host.install(**found)) << host.card().status;
        ASSERT_EQ(host.installer->count(), 1U);
        EXPECT_EQ(host.installer->contents[0], kPackage);
        // The longest version, too, must give a file directly in the updates folder.
        EXPECT_EQ(host.installer->opened[0].parent_path(), host.updates_folder());
    }
}

// Calls the name functions directly with versions that the feed rules would refuse, so the file
// name holds up on its own and does not depend on those rules. Nothing is written: the folder is
// only a prefix for the paths.
TEST(PackageNames, StayOneFileInTheUpdatesFolderWhateverTheVersion) {
    AboutState state;
    state.updates_folder = "/tmp/about-updates";
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(package_path(state, "99.0.0"), state.updates_folder / ("Nortavine-99.0.0-" + pid + ".deb"));
    EXPECT_EQ(temporary_package_path(package_path(state, "99.0.0")),
              state.updates_folder / ("Nortavine-99.0.0-" + pid + ".part"));
    // Too long, longer still, with slashes, climbing upwards, and with a line break.
    for (const std::string& version : {"99.0.0+" + std::string(300, 'a'), std::string(5000, '9'),
                                      std::string("1.0.0+a/../../b"), std::string("../../x"), std::string("1.0.0\n")}) {
        // Cut to 40 characters to keep a failure message readable; the longest version has 5000.
        SCOPED_TRACE(version.substr(0, 40));
        const auto package = package_path(state, version);
        EXPECT_EQ(package.parent_path(), state.updates_folder);
        const std::string name = package.filename().string();
        // 255 bytes is the usual limit for one file name on Linux file systems. The process number
        // and suffix checked below must survive the shortening.
        EXPECT_LE(name.size(), 255U);
        EXPECT_TRUE(name.starts_with("Nortavine-")) << name;
        EXPECT_TRUE(name.ends_with("-" + pid + ".deb")) << name;
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        // ".part" is one character longer than ".deb", so the temporary name must replace the
        // suffix and not be appended to it.
        EXPECT_EQ(temporary_package_path(package).filename().string().size(), name.size() + 1);
    }
}

// Tests the check alone, without a host or a site.
TEST(PackageVerification, SizeThenDigest) {
    testing_support::TempDir folder("nortavine-about");
    const auto file = folder.path() / "Nortavine-1.0.0-1.deb";
    std::ofstream(file, std::ios::binary) << "hello";
    // The address "u" plays no part: the check uses the size and the digest only.
    UpdateRelease release{"1.0.0", "u", testing::sha256_hex("hello"), 5};
    // False means an empty optional, and that means the package passed; a sentence would be the
    // reason for refusing it.
    EXPECT_FALSE(verify_update_file(file, release));
    release.size = 6;
    // The digest is still right here, so the answer comes from the size: 5 bytes in the file
    // against the 6 expected.
    EXPECT_EQ(verify_update_file(file, release), std::string(kPackageIncomplete));
    release.size = 5;
    // The digest of another text of the same length, so the size passes and the digest decides.
    release.sha256 = testing::sha256_hex("hellO");
    EXPECT_EQ(verify_update_file(file, release), std::string(kPackageCorrupt));
    EXPECT_EQ(verify_update_file(folder.path() / "missing.deb", release), std::string(kPackageUnopenable));
    // Larger than one read block.
    const std::string big(3 * 65536 + 7, 'b');
    std::ofstream(file, std::ios::binary | std::ios::trunc) << big;
    // 196,615 bytes are three full blocks and 7 bytes more, so a digest that covers only the first
    // block, or hashes the whole buffer after a short read, would differ.
    EXPECT_EQ(file_sha256(file), testing::sha256_hex(big));
}

} // namespace
} // namespace nortavine::about
