// The module under a real host: registration, the page with its gates, categories, window,
// paging and search, the guide refreshes, favourites, recents, streams and the card.
#include "adapters/store.hpp"
#include "application/records.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace nortavine::live_tv_testing {
namespace {

// One guide entry. The texts go in unescaped, so they must hold no XML markup.
std::string programme(std::string_view channel, std::int64_t start, std::int64_t stop, std::string_view title,
                      std::string_view category = "News") {
    return fmt::format("<programme start=\"{}\" stop=\"{}\" channel=\"{}\"><title>{}</title><category>{}</category>"
                       "</programme>",
                       stamp(start), stamp(stop), channel, title, category);
}

// Channel number i has the guide id ch<i>.us and a stream address ending in i, which tests rely on
// to attach programmes and to work out channel ids. The first line points to /guide.xml on the
// same server, and `extra` goes before the comma, where attributes belong.
std::string playlist(const FakeProvider& server, int count, std::string_view group = "News",
                     std::string_view extra = "") {
    std::string text = "#EXTM3U url-tvg=\"" + server.address() + "/guide.xml\"\n";
    for (int i = 0; i < count; ++i)
        text += fmt::format("#EXTINF:-1 tvg-id=\"ch{0}.us\" group-title=\"{1}\" {2},Channel {0}\nhttp://stream/{0}\n", i,
                            group, extra);
    return text;
}

// Gives the answer or the error as one text, so a single comparison can check either; the "error:
// " in front tells them apart.
std::string connect(Harness& harness, std::string address) {
    auto answer = harness.run(harness.connection()->submit(signed_in(), Fields{{"m3u", std::move(address)}}));
    return answer ? *answer : "error: " + answer.error().message;
}

TEST(ModuleTest, RegistersItsFourServicesInOrder) {
    Harness harness;
    EXPECT_TRUE(harness.page());
    EXPECT_TRUE(harness.sources());
    EXPECT_TRUE(harness.favourites());
    EXPECT_TRUE(harness.connection());

    // The table lists just one of the services, and register_module provides the page first, which
    // isn't listed. The host itself still starts, but the module counts as not started and even
    // the listed service is absent.
    const std::vector<CompositionEntry> table{{"live-tv", "Live TV", "0.1.0", {"SourceProviderIptv@1"}, {}, {}, {}}};
    TempDir data;
    LinkedModules modules;
    modules.emplace_back("live-tv", new_live_tv_module(std::make_shared<MemoryCredentialStore>()));
    auto host = ModuleHost::start(table, std::move(modules), data.path(), RuntimeOptions{1, 1});
    ASSERT_TRUE(host);
    auto status = (*host)->module_start_status("live-tv");
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->started);
    EXPECT_FALSE((*host)->capabilities()->get(CapabilityKey{"SourceProviderIptv", 1}).has_value());
}

// Goes through the gates in order: signing in comes first, then the kids profile, then having a
// provider. A later notice shows that the earlier gates were passed.
TEST(ModuleTest, PageGates) {
    Harness harness;
    // Reads the first region of the page, so a gate that let a real guide through would show up as
    // "(no notice)".
    auto notice = [&](IdentityState identity) {
        PageRequest request;
        request.identity = identity;
        auto page = harness.run(harness.page()->page_content(std::move(request)));
        EXPECT_TRUE(page.is_ready());
        const auto* message = std::get_if<MessageRegion>(&page.value().regions.at(0));
        return message ? message->title : std::string("(no notice)");
    };
    EXPECT_EQ(notice(IdentityState::anonymous()), "Sign in to use Live TV");
    EXPECT_EQ(notice(signed_in()), "No IPTV provider");
    // Both values other than 0 that are tried close the page, and going back to 0 opens it again
    // with no new sign-in.
    harness.profiles->kids = 1;
    EXPECT_EQ(notice(in_profile()), "Live TV is off in kids profiles");
    harness.profiles->kids = 2;
    EXPECT_EQ(notice(in_profile()), "Live TV is off in kids profiles");
    harness.profiles->kids = 0;
    EXPECT_EQ(notice(in_profile()), "No IPTV provider");

    // With no profiles service to ask, the kids flag set here has no effect and the page goes on
    // to the provider check.
    Harness without_profiles(false);
    without_profiles.profiles->kids = 1;
    PageRequest request;
    request.identity = in_profile();
    auto page = without_profiles.run(without_profiles.page()->page_content(std::move(request)));
    ASSERT_TRUE(page.is_ready());
    EXPECT_EQ(std::get<MessageRegion>(page.value().regions.at(0)).title, "No IPTV provider");
}

// With no provider the notice names where the Live TV card is (Settings' Services section) and
// leads to that card; the other notices lead nowhere.
TEST(ModuleTest, TheNoProviderNoticeLeadsToTheLiveTvCard) {
    Harness harness;
    PageRequest request;
    request.identity = signed_in();
    auto page = harness.run(harness.page()->page_content(std::move(request)));
    ASSERT_TRUE(page.is_ready());
    const auto& notice = std::get<MessageRegion>(page.value().regions.at(0));
    EXPECT_EQ(notice.text,
              "Add your M3U playlist, Xtream Codes account or Stalker portal in Settings, under Services, on the Live TV card.");
    // The link names the card by its service name and version, so renaming ConnectionIptv or
    // raising its version means changing this text too.
    EXPECT_EQ(notice.target, "settings?section=services&card=ConnectionIptv@1");

    // Signing in isn't done on that card, so this notice must carry no target.
    PageRequest guest;
    guest.identity = IdentityState::anonymous();
    auto signed_out = harness.run(harness.page()->page_content(std::move(guest)));
    ASSERT_TRUE(signed_out.is_ready());
    EXPECT_EQ(std::get<MessageRegion>(signed_out.value().regions.at(0)).target, std::nullopt);
}

TEST(ModuleTest, PageListsChannelsWithTheirGuideWindowAndCategories) {
    Harness harness;
    harness.now = kNow;
    FakeProvider server;
    // 200 numbered channels, a French one and Arena make the 202 that connecting reports. The
    // guide counts 201, because the French group is hidden by the settings a new account starts
    // with.
    std::string text = playlist(server, 200, "News");
    text += "#EXTINF:-1 tvg-id=\"fr.fr\" group-title=\"FR | Films\",Cinéma\nhttp://stream/fr\n";
    text += "#EXTINF:-1 tvg-id=\"sport.us\" group-title=\"Sports\" catchup-days=\"7\" catchup=\"shift\",Arena\n"
            "http://stream/arena\n";
    server.serve("/list.m3u", text, 200, "text/plain");
    std::string guide = "<tv>";
    // Channel 150 lies far beyond the first 80 rows in playlist order, so finding it on top proves
    // that channels with programmes are moved up.
    guide += programme("ch150.us", kNow - 600, kNow + 1200, "Evening News");
    // Starts 1000 seconds before the window, which opens at kNow - 2600, and ends inside it:
    // overlapping is enough to be listed. As it is over and the channel has seven days of
    // catch-up, it can be replayed.
    guide += programme("sport.us", kNow - 3600, kNow - 600, "Earlier Game", "Sports");
    // Still to come, so it must be listed without a replay.
    guide += programme("sport.us", kNow + 600, kNow + 3000, "Hockey Night", "Ice Hockey");
    guide += "</tv>";
    server.serve("/guide.xml", guide, 200, "application/xml");
    EXPECT_EQ(connect(harness, server.address() + "/list.m3u"), "Live TV connected: 202 channels.");

    const GuideRegion region = harness.guide(signed_in());
    // 10:13:20 rounds down to 22:00; the window is 21:30 to 01:30.
    EXPECT_EQ(region.window_start_unix, static_cast<std::uint64_t>(kNow - 800 - 1800));
    // Four hours.
    EXPECT_EQ(region.window_end_unix - region.window_start_unix, 14400u);
    // These are values for the `time` parameter, in hours from now: asking with 2 moves the window
    // by 7200 seconds, as checked further down.
    EXPECT_EQ(region.earlier, "-2");
    EXPECT_EQ(region.later, "2");
    ASSERT_GE(region.categories.size(), 3u);
    EXPECT_EQ(region.categories[0].label, "All channels");
    EXPECT_EQ(region.categories[0].count, 201u) << "the French channel is filtered out by the seeded settings";
    EXPECT_EQ(region.categories[1].id, "*sports");
    EXPECT_EQ(region.categories[2].id, "News");
    // The first page stops at 80 rows while the category still counts all 201, hence `more`.
    EXPECT_EQ(region.channels.size(), 80u);
    EXPECT_TRUE(region.more);
    // Channels with programmes in the window come first.
    EXPECT_EQ(region.channels[0].channel.title, "Channel 150");
    EXPECT_EQ(region.channels[1].channel.title, "Arena");
    ASSERT_EQ(region.channels[1].programmes.size(), 2u);
    EXPECT_TRUE(region.channels[1].programmes[0].replay.has_value());
    EXPECT_EQ(region.channels[1].programmes[0].replay->title, "Earlier Game \u00B7 Arena");
    EXPECT_FALSE(region.channels[1].programmes[1].replay.has_value());
    EXPECT_FALSE(region.message);

    // Asking for more with 2 as the last argument brings the remaining rows as well, not just the
    // next 80.
    EXPECT_EQ(harness.guide(signed_in(), {}, {}, 2).channels.size(), 201u);
    const auto later = harness.guide(signed_in(), {{"time", "2"}});
    EXPECT_EQ(later.window_start_unix, region.window_start_unix + 7200);
    // A value that isn't a number falls back to the present window instead of failing.
    EXPECT_EQ(harness.guide(signed_in(), {{"time", "abc"}}).window_start_unix, region.window_start_unix);
    // The two ends of the range: at -48 there is no step further back, and at 46 none further on.
    EXPECT_FALSE(harness.guide(signed_in(), {{"time", "-48"}}).earlier);
    EXPECT_FALSE(harness.guide(signed_in(), {{"time", "46"}}).later);

    // The space in front and the capitals are ignored. The text matches channel 19 and channels
    // 190 to 199, which makes 11.
    const auto searched = harness.guide(signed_in(), {}, std::string(" CHANNEL 19"));
    EXPECT_EQ(searched.selected, "*search");
    EXPECT_EQ(searched.categories[0].label, "Search results");
    EXPECT_EQ(searched.categories[0].count, 11u);
    EXPECT_EQ(harness.guide(signed_in(), {}, std::string("nothing like it")).message, "No channels match that search.");
    // An unknown group falls back to an empty selection. Later tests use that to tell whether a
    // group exists yet.
    EXPECT_EQ(harness.guide(signed_in(), {{"group", "nope"}}).selected, "");
    const auto sports = harness.guide(signed_in(), {{"group", "*sports"}});
    ASSERT_EQ(sports.channels.size(), 1u);
    EXPECT_EQ(sports.channels[0].channel.title, "Arena");
}

// Two providers with guides of their own are loaded, then one guide is replaced and the other made
// to fail. The refresh must take the new one without deleting what the failing provider gave
// before.
TEST(ModuleTest, GuideRefreshKeepsTheProgrammesOfAProviderThatFailed) {
    Harness harness;
    harness.now = kNow;
    FakeProvider first, second;
    first.serve("/list.m3u", playlist(first, 2), 200, "text/plain");
    second.serve("/list.m3u", "#EXTM3U url-tvg=\"" + second.address() + "/guide.xml\"\n"
                              "#EXTINF:-1 tvg-id=\"other.us\",Other\nhttp://stream/other\n", 200, "text/plain");
    first.serve("/guide.xml", "<tv>" + programme("ch0.us", kNow, kNow + 600, "First") + "</tv>", 200, "application/xml");
    second.serve("/guide.xml", "<tv>" + programme("other.us", kNow, kNow + 600, "Second") + "</tv>", 200, "application/xml");
    connect(harness, first.address() + "/list.m3u");
    connect(harness, second.address() + "/list.m3u");
    // Sorted, so the comparison depends on which programmes are there and not on the order of the
    // channels.
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& row : harness.guide(signed_in()).channels)
            for (const auto& cell : row.programmes) out.push_back(cell.title);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"First", "Second"}));

    // Three hours later the second provider's guide fails; its earlier programmes stay.
    harness.now = kNow + 10800;
    // The clock that ages cached data is moved along with the time of day; otherwise the next page
    // could be answered from what is already loaded.
    harness.monotonic_seconds += 700;
    // Lasts until kNow + 20000, so it is still running at the new time of kNow + 10800.
    first.serve("/guide.xml", "<tv>" + programme("ch0.us", kNow, kNow + 20000, "First again") + "</tv>", 200,
                "application/xml");
    second.serve("/guide.xml", "", 500, "text/plain");
    LogCapture log;
    const auto region = harness.guide(signed_in());
    std::vector<std::string> seen;
    for (const auto& row : region.channels)
        for (const auto& cell : row.programmes) seen.push_back(cell.title);
    // "Second" is missing here for its time alone: it ended at kNow + 600 and the new window opens
    // at kNow + 8200. The page therefore can't show whether it was kept, which is why the database
    // is read next.
    EXPECT_EQ(seen, std::vector<std::string>{"First again"});
    auto database = open_module_database(harness.database(), live_tv::live_tv_migrations());
    ASSERT_TRUE(database);
    // The range from 0 to twice the present time takes in whatever is stored for the channel.
    auto kept = live_tv::programmes_in_window_in(*database, {"other.us"}, 0, kNow * 2);
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["other.us"].size(), 1u);
    const auto lines = log.lines();
    // The failure mustn't pass in silence either: the page shows no message for it, so it has to
    // be in the log.
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line == "[live-tv] guide unavailable: the server answered with error 500";
    }));
}

TEST(ModuleTest, ExtraGuidesFillChannelsWithoutProviderProgrammes) {
    Harness harness;
    harness.now = kNow;
    FakeProvider server;
    // Neither a guide address nor a tvg-id is given, so programmes can come from the extra guide
    // alone and have to be matched by name: "CNN HD" against "CNN".
    server.serve("/list.m3u", "#EXTM3U\n#EXTINF:-1 group-title=\"US | News\",CNN HD\nhttp://stream/cnn\n", 200, "text/plain");
    const std::string guide = "<tv><channel id=\"CNN.us\"><display-name>CNN</display-name></channel>" +
                              programme("CNN.us", kNow - 60, kNow + 600, "Situation Room") + "</tv>";
    server.serve("/extra.xml.gz", gzip(guide), 200, "application/gzip");
    connect(harness, server.address() + "/list.m3u");
    const std::string link = "http://user:secret@" + server.address().substr(7) + "/extra.xml.gz";
    // The word that isn't a link is dropped and the repeated link is counted once, so the answer
    // speaks of one guide.
    auto saved = harness.run(harness.connection()->submit(signed_in(), Fields{{"guides", "junk " + link + "\n" + link}}));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(*saved, "1 extra guide(s) will load in the background when you open Live TV.");
    // The link, with its password, is kept with the providers, not in the database.
    EXPECT_NE(harness.credentials->peek("live-tv:" + fmt_account_id(account()))->find("secret"), std::string::npos);
    {
        auto database = open_module_database(harness.database(), live_tv::live_tv_migrations());
        ASSERT_TRUE(database);
        // The setting must be absent, not merely empty, since the link carries a password.
        EXPECT_EQ(live_tv::read_setting_in(*database, "guides").value(), std::nullopt);
    }
    // Captures from before the first page is asked for, so the background download can't log a
    // line unseen.
    LogCapture log;
    harness.guide(signed_in()); // starts the download in the background
    // The download runs in the background: on a busy machine that can take well over a few seconds.
    for (int i = 0; i < 3000 && harness.guide(signed_in()).channels.at(0).programmes.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto region = harness.guide(signed_in());
    ASSERT_EQ(region.channels.at(0).programmes.size(), 1u);
    EXPECT_EQ(region.channels[0].programmes[0].title, "Situation Room");
    // Checks the whole log, as the address could slip into a line about something else.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    EXPECT_TRUE(std::ranges::any_of(log.lines(), [](const std::string& line) {
        return line == "[live-tv] extra guide 1: matched 1 channels";
    }));
    // The unpacked or partly loaded file must be gone once the guide is in.
    for (const auto& entry : std::filesystem::directory_iterator(harness.database().parent_path()))
        EXPECT_NE(entry.path().extension(), ".download") << entry.path();
}

TEST(ModuleTest, RepliesOverTheirCapAreRefused) {
    Harness harness;
    harness.now = kNow;
    // A playlist over 256 MiB and a guide over 1 GiB are refused as soon as their length is seen.
    RawServer huge_playlist("HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n");
    // 300,000,000 bytes is above 256 MiB, which is 268,435,456. The server announces that length
    // but sends no body, so the refusal has to come from the header.
    EXPECT_EQ(connect(harness, huge_playlist.address() + "/list.m3u"), "error: unexpected response: the reply is too large");
    // Only web addresses are asked for, and redirects lead only to web addresses.
    RawServer elsewhere("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
    // Just the start is compared: the rest of the message depends on how the transfer reports the
    // refused redirect.
    EXPECT_TRUE(connect(harness, elsewhere.address() + "/list.m3u").starts_with("error: could not connect: "));
    // This one fails on the address itself, before a request is made, and so has a different
    // message.
    EXPECT_EQ(connect(harness, "ftp://127.0.0.1/list.m3u"), "error: That playlist address isn't valid.");
    FakeProvider server;
    server.serve("/list.m3u", "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.us\",A\nhttp://stream/a\n", 200, "text/plain");
    ASSERT_EQ(connect(harness, server.address() + "/list.m3u"), "Live TV connected: 1 channels.");
    // 2,000,000,000 bytes is above 1 GiB, which is 1,073,741,824. A small working provider was
    // connected first because guides load when its page is opened.
    RawServer huge_guide("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n");
    Fields guides{{"guides", huge_guide.address() + "/epg.xml"}};
    // Saving succeeds although the guide is unusable: it isn't fetched until the page is opened,
    // and the failure then goes to the log.
    ASSERT_TRUE(harness.run(harness.connection()->submit(signed_in(), std::move(guides))));
    LogCapture log;
    harness.guide(signed_in());
    // The extra guide loads in the background: wait for its line, however long a busy machine takes.
    EXPECT_TRUE(log.wait_for([](const std::vector<std::string>& lines) {
        return std::ranges::any_of(lines, [](const std::string& line) {
            return line == "[live-tv] extra guide 1 unavailable: unexpected response: the reply is too large";
        });
    }));
    // A refused guide must leave no partial file beside the database.
    for (const auto& entry : std::filesystem::directory_iterator(harness.database().parent_path()))
        EXPECT_EQ(entry.path().string().find("live-tv-guide"), std::string::npos) << entry.path();
}

TEST(ModuleTest, PlaylistsDownloadBesideTheDatabaseAndLeaveNoFile) {
    // Another user who takes the shared temporary folder's names first does not stop the load.
    std::error_code ignored;
    const auto temporary = std::filesystem::temp_directory_path(ignored);
    std::vector<std::filesystem::path> taken;
    // Makes folders under names that hold this process's own id, so a file couldn't be created
    // under any of them. Errors are ignored because a name that is already taken serves as well.
    for (int n = 0; n < 1024; ++n) {
        taken.push_back(temporary / fmt::format("nortavine-playlist-{}-{}.m3u", ::getpid(), n));
        std::filesystem::create_directory(taken.back(), ignored);
    }
    Harness harness;
    harness.now = kNow;
    FakeProvider server;
    server.serve("/list.m3u", "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.us\",A\nhttp://stream/a\n", 200, "text/plain");
    server.serve("/none.m3u", "#EXTM3U\n", 200, "text/plain");
    RawServer huge("HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n");
    // The three loads end in different ways (refused for size, read but empty, and successful),
    // and each has to remove its file.
    EXPECT_EQ(connect(harness, huge.address() + "/list.m3u"), "error: unexpected response: the reply is too large");
    EXPECT_EQ(connect(harness, server.address() + "/none.m3u"), "error: That playlist has no channels.");
    EXPECT_EQ(connect(harness, server.address() + "/list.m3u"), "Live TV connected: 1 channels.");
    // The checks above are EXPECT and not ASSERT, so this clean-up is reached even when one of
    // them fails.
    for (const auto& folder : taken) std::filesystem::remove(folder, ignored);
    // Searches the subfolders too, and by part of the name, so a leftover is found whatever number
    // it was given.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(harness.data_folder()))
        EXPECT_EQ(entry.path().filename().string().find("playlist"), std::string::npos) << entry.path();
}

TEST(ModuleTest, FavouritesRecentsAndStreams) {
    Harness harness;
    harness.now = kNow;
    FakeProvider server;
    // Gives three channels two days of catch-up and a template, but no catch-up type, which
    // decides the replay address checked at the end.
    server.serve("/list.m3u", playlist(server, 3, "News", "catchup-days=\"2\" catchup-source=\"?start={utc}\""), 200,
                 "text/plain");
    server.serve("/guide.xml", "<tv>" + programme("ch1.us", kNow - 60, kNow + 600, "On now") + "</tv>", 200,
                 "application/xml");
    connect(harness, server.address() + "/list.m3u");
    // The id is derived from the stream address, so the test can work it out without reading the
    // page.
    const std::string one = live_tv::m3u_channel_id("http://stream/1");
    const std::string two = live_tv::m3u_channel_id("http://stream/2");

    auto empty = harness.run(harness.favourites()->favorite_channels(signed_in()));
    EXPECT_TRUE(empty.is_empty());
    EXPECT_TRUE(harness.run(harness.favourites()->favorite_channels(IdentityState::anonymous())).is_signed_out());

    PageRequest request;
    request.identity = signed_in();
    ASSERT_TRUE(harness.run(harness.page()->page_action(request, "fav:" + two)));
    // A second later, so that the two favourites have an order in time.
    harness.now = kNow + 1;
    // The id carries a programme's times; they must be cut off so that the channel is marked and
    // not the programme.
    ASSERT_TRUE(harness.run(harness.page()->page_action(request, "fav:" + one + "_t5_9")));
    harness.guide(signed_in()); // stores the provider's guide
    // Nothing after the colon, no colon, and another verb: all are refused in the same way.
    for (std::string bad : {"fav:", "fav", "unfav:x"})
        EXPECT_EQ(harness.run(harness.page()->page_action(request, bad)).error().message, "Unknown action.");
    request.identity = IdentityState::anonymous();
    EXPECT_EQ(harness.run(harness.page()->page_action(request, "fav:" + one)).error().message, "Sign in first.");

    auto row = harness.run(harness.favourites()->favorite_channels(signed_in()));
    ASSERT_TRUE(row.is_ready());
    ASSERT_EQ(row.value().size(), 2u);
    // The newest favourite comes first, though it has the lower channel number.
    EXPECT_EQ(row.value()[0].title.id.value, one);
    // The programme started 60 seconds ago and is still on, so its title is the subtitle. The
    // other channel has nothing in the guide and shows "Live".
    EXPECT_EQ(row.value()[0].subtitle, "On now");
    EXPECT_EQ(row.value()[1].subtitle, "Live");
    // A profile has its own favourites and doesn't inherit those of the account.
    EXPECT_TRUE(harness.run(harness.favourites()->favorite_channels(in_profile())).is_empty());

    // The player's progress records the channel of a catch-up programme as recently watched.
    PlaybackProgress progress;
    progress.identity = in_profile();
    progress.title.id = MediaId{MediaIdKind::Channel, two + "_t1700000000_1700003600"};
    harness.publish(progress);
    // Progress from nobody in particular must be passed over: the list below still has the one
    // channel.
    progress.identity = IdentityState::anonymous();
    harness.publish(progress);
    harness.settle();
    // The recent channel is written in the background. Until then the group doesn't exist and
    // `selected` comes back empty; the wait ends after about 30 seconds at most.
    for (int i = 0; i < 3000 && harness.guide(in_profile(), {{"group", "*recent"}}).selected.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto region = harness.guide(in_profile(), {{"group", "*recent"}});
    ASSERT_EQ(region.channels.size(), 1u);
    EXPECT_EQ(region.channels[0].channel.id.value, two);

    MediaRef live;
    live.id = MediaId{MediaIdKind::Channel, one};
    auto sources = harness.run(harness.sources()->sources(signed_in(), live, std::nullopt));
    ASSERT_TRUE(sources.is_ready());
    // The address holds no credentials of the provider, so it goes out as it is and not as a
    // reference.
    EXPECT_EQ(sources.value()[0], (SourceEntry{"live-tv#" + one, "Live TV", "Channel 1", "News", "http://stream/1", {}}));
    MediaRef past = live;
    past.id.value = one + "_t1000_4600";
    sources = harness.run(harness.sources()->sources(signed_in(), past, std::nullopt));
    ASSERT_TRUE(sources.is_ready());
    // 1000 takes the place of {utc}. The template isn't marked as one to append, so it stands for
    // the whole address and the channel's own url isn't put before it.
    EXPECT_EQ(sources.value()[0].url, "?start=1000");
    // An id of the right form that matches no channel gives an empty answer, not an error.
    MediaRef gone = live;
    gone.id.value = "m0000000000000000";
    EXPECT_TRUE(harness.run(harness.sources()->sources(signed_in(), gone, std::nullopt)).is_empty());
    MediaRef film;
    film.id = MediaId{MediaIdKind::Imdb, "tt1"};
    EXPECT_TRUE(harness.run(harness.sources()->sources(signed_in(), film, std::nullopt)).is_empty());
}

TEST(ModuleTest, CardTextsAndActions) {
    Harness harness;
    auto card = harness.run(harness.connection()->card(IdentityState::anonymous()));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Sign in to Nortavine to add an IPTV provider.");
    EXPECT_TRUE(card->fields.empty());
    card = harness.run(harness.connection()->card(signed_in()));
    EXPECT_EQ(card->fields.size(), 10u);
    EXPECT_EQ(card->fields[0].id, "m3u");
    // The countries a new account starts with; they are why the French group was hidden in the
    // guide test.
    EXPECT_EQ(card->fields[6].value, "US, CA");
    EXPECT_FALSE(card->connected);

    auto save = [&](Fields fields) {
        auto answer = harness.run(harness.connection()->submit(signed_in(), std::move(fields)));
        return answer ? *answer : "error: " + answer.error().message;
    };
    // With no provider yet, settings alone aren't accepted: the form first wants something to
    // connect to.
    EXPECT_EQ(save({{"countries", "us;ca,us"}}),
              "error: Enter a playlist URL, the Xtream server, username and password, or a Stalker portal and MAC address.");
    FakeProvider server;
    server.serve("/a.m3u", playlist(server, 2), 200, "text/plain");
    // The same address is accepted five times over, and each becomes a provider with a slot of its
    // own.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(connect(harness, server.address() + "/a.m3u").find("channels") != std::string::npos);
    // The limit is checked before the address, so a text that is no address still gets the message
    // about five providers.
    EXPECT_EQ(connect(harness, "not even an address"), "error: Five providers is the most; remove one to add another.");
    // Commas and semicolons both separate countries, and the repeated US is kept. The pins are
    // trimmed and the empty one between the commas is dropped.
    EXPECT_EQ(save({{"countries", "us;ca,us"}, {"languages", "fr, es"}, {"pins", " Leafs ,, NHL "}, {"guides", ""}}),
              "Showing channels from US, CA, US only. Hiding French, Spanish channels. No extra guides. "
              "Live Leafs, NHL games go to the top.");
    card = harness.run(harness.connection()->card(signed_in()));
    // Down from ten: with five providers connected there is no room for a sixth, so the fields for
    // adding one are gone.
    EXPECT_EQ(card->fields.size(), 4u);
    EXPECT_TRUE(card->connected);
    // The first 27 characters end just before the server's address, which changes from run to run.
    EXPECT_EQ(card->status.substr(0, 27), "Connected: M3U playlist on ");
    // Reload, five removals and the one that removes all.
    ASSERT_EQ(card->actions.size(), 7u);
    EXPECT_EQ(card->actions[1].id, "remove:0");
    EXPECT_EQ(card->actions[6].id, "remove-all");

    auto action = [&](std::string id) {
        auto answer = harness.run(harness.connection()->action(signed_in(), std::move(id)));
        return answer ? *answer : "error: " + answer.error().message;
    };
    // A well-formed number without a provider gets a different answer from the malformed ids
    // below, since a card left open can still show a button for a provider that has gone.
    EXPECT_EQ(action("remove:7"), "error: Already removed.");
    // The long number doesn't fit a 32-bit slot and must be refused, not wrapped round to a slot
    // that exists.
    for (std::string refused : {"remove", "remove:", "remove:99999999999", "remove:x", "removeall", "hello"})
        EXPECT_EQ(action(refused), "error: Unknown action.") << refused;
    // A plus sign before the number is accepted, so this removes slot 0.
    EXPECT_EQ(action("remove:+0").substr(0, 24), "Removed M3U playlist on ");
    // Four providers with two channels each. They share the same stream addresses, yet aren't
    // merged.
    EXPECT_EQ(action("reload"), "Reloaded 8 channels.");
    EXPECT_TRUE(connect(harness, server.address() + "/a.m3u").starts_with("Added M3U playlist on "));
    card = harness.run(harness.connection()->card(signed_in()));
    // Slots 1 to 4 are left, so the new provider gets 5 while the freed 0 stays empty. Channel ids
    // and references carry the slot, so filling the gap would point old ones at the new provider.
    EXPECT_EQ(card->actions[5].id, "remove:5") << "a new provider takes the next slot above the largest";
    EXPECT_EQ(action("remove-all"), "Removed IPTV providers.");
    EXPECT_FALSE(harness.run(harness.connection()->card(signed_in()))->connected);
    EXPECT_EQ(harness.run(harness.connection()->action(IdentityState::anonymous(), "reload")).error().message,
              "Not signed in.");
}

TEST(ModuleTest, ConcurrentCallersShareOneLineupBuildAndSavesLoseNothing) {
    Harness harness;
    FakeProvider server;
    server.serve("/a.m3u", playlist(server, 5), 200, "text/plain");
    server.serve("/b.m3u", playlist(server, 3), 200, "text/plain");
    connect(harness, server.address() + "/a.m3u");
    harness.monotonic_seconds += 3600; // the cached lineup is stale
    // Connecting has already fetched the playlist, so the difference is counted and not the total.
    const int before = server.hits("/a.m3u");

    PageRequest request;
    request.identity = signed_in();
    MediaRef live;
    live.id = MediaId{MediaIdKind::Channel, live_tv::m3u_channel_id("http://stream/1")};
    std::vector<Task<void>> calls;
    // The service and request are parameters and not captures: a coroutine copies its parameters
    // into its frame, while captures stay in the lambda object.
    auto page = [](std::shared_ptr<PageService> service, PageRequest r) -> Task<void> {
        (void)co_await service->page_content(std::move(r));
    };
    auto favs = [](std::shared_ptr<FavoriteChannelsService> service) -> Task<void> {
        (void)co_await service->favorite_channels(signed_in());
    };
    auto streams = [](std::shared_ptr<SourceProviderService> service, MediaRef title) -> Task<void> {
        (void)co_await service->sources(signed_in(), std::move(title), std::nullopt);
    };
    // Runs the tasks together and waits for them all. It reports success whatever they answered,
    // as the checks look at the server and the card instead.
    auto all = [](std::vector<Task<void>> tasks) -> Task<ServiceResult<void>> {
        co_await gather(std::move(tasks));
        co_return ServiceResult<void>{};
    };
    calls.push_back(page(harness.page(), request));
    calls.push_back(favs(harness.favourites()));
    calls.push_back(streams(harness.sources(), live));
    harness.run(all(std::move(calls)));
    // Three callers found the lineup stale at once; those that came later had to wait for the
    // first one's build and not fetch the playlist again.
    EXPECT_EQ(server.hits("/a.m3u") - before, 1);

    // Two saves at once: both providers are kept.
    auto add = [](std::shared_ptr<ConnectionService> service, std::string address) -> Task<void> {
        Fields fields;
        fields.emplace_back("m3u", std::move(address));
        (void)co_await service->submit(signed_in(), std::move(fields));
    };
    // If both saves read the provider list before either wrote it, the second write would drop the
    // first one's provider and the card would show four actions, not five.
    std::vector<Task<void>> saves;
    saves.push_back(add(harness.connection(), server.address() + "/b.m3u"));
    saves.push_back(add(harness.connection(), server.address() + "/a.m3u"));
    harness.run(all(std::move(saves)));
    auto card = harness.run(harness.connection()->card(signed_in()));
    EXPECT_EQ(card->actions.size(), 5u); // reload, three removes, remove all
}

} // namespace
} // namespace nortavine::live_tv_testing
