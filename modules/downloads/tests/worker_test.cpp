// Downloads fetched from a server on 127.0.0.1: complete, failed, cancelled, stalled and
// interrupted ones, the names they are saved under, and the module in a running host.
#include "test_support.hpp"

#include "application/media_bytes.hpp"
#include "log_capture.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/runtime/wait.hpp"

#include "log_capture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <iterator>
#include <set>
#include <system_error>
#include <thread>

namespace nortavine::downloads {
namespace {

using namespace downloads_testing;
using namespace std::chrono_literals;

// The row with the id; an empty row (and a failure) when there is none.
DownloadRow find_row(const std::vector<DownloadRow>& rows, std::int64_t id) {
    // Rows come newest first, so id 1 of three is the last element; searching by id spares a test
    // that arithmetic. The failure recorded below doesn't stop the test: the caller goes on with
    // an empty row, and its own checks may then fail too.
    auto found = std::ranges::find(rows, id, &DownloadRow::id);
    if (found != rows.end()) return *found;
    ADD_FAILURE() << "no row " << id;
    return {};
}

// Cases that break several rules at once pin the order of the checks: account, then kind of title,
// then address. The first is wrong in all three ways and hears only about signing in; the fourth
// pairs a channel with "nonsense" and hears only about live channels. A leading space before a
// good address is refused, not trimmed.
TEST(DownloadStartTest, RefusalsComeInOrderAndStoreNothing) {
    Downloads downloads;
    struct Case {
        IdentityState identity;
        MediaRef title;
        std::string url;
        std::string message;
    };
    const Case cases[] = {
        {IdentityState::anonymous(), channel("News"), "ftp://h/a", "Sign in to download."},
        {IdentityState::anonymous(), movie("Heat"), "https://h/a.mkv", "Sign in to download."},
        {signed_in(), channel("News"), "https://h/live.ts", "Live channels can't be downloaded."},
        {with_profile(), channel("News"), "nonsense", "Live channels can't be downloaded."},
        {signed_in(), movie("Heat"), " https://h/a.mkv", "Only web links can be downloaded."},
        {signed_in(), movie("Heat"), "ftp://h/a.mkv", "Only web links can be downloaded."},
        {signed_in(), movie("Heat"), "/home/me/a.mkv", "Only web links can be downloaded."},
    };
    for (const auto& c : cases) {
        auto answer = downloads.start(c.identity, c.title, std::nullopt, c.url);
        ASSERT_FALSE(answer) << c.message;
        EXPECT_EQ(answer.error(), make_request_error(c.message));
    }
    // Read from the folder and not through rows(), which opens the account's database. An empty
    // data folder shows that a refused request creates neither a database nor a downloads folder.
    // This has to come before the next step, which puts something there itself.
    EXPECT_TRUE(folder_entries(downloads.data_folder()).empty());

    // A database that cannot be written: the user hears so and nothing is fetched.
    std::filesystem::create_directories(downloads.database(first_account()));
    // A folder now stands at the database's path, so the database can't be opened although the
    // request itself is valid. The worker must not be set going for a download that couldn't be
    // stored, which is why worker_running is still false afterwards.
    auto unstored = downloads.start(signed_in(), movie("Heat"), std::nullopt, "https://h/a.mkv");
    ASSERT_FALSE(unstored);
    EXPECT_EQ(unstored.error().message, "Your data could not be read or saved.");
    EXPECT_TRUE(unstored.error().transient);
    EXPECT_FALSE(downloads.state->worker_running.load());
}

TEST(DownloadStartTest, AFolderThatCantTakeTheFileIsToldAtOnce) {
    testing_support::LogCapture log;
    FileServer server;
    server.serve("/heat.mkv", video_body("film"));
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    // Gives the error's text, or an empty string if the download was accepted after all, so that
    // the comparison at the call fails as well. EXPECT_FALSE is used because the fatal ASSERT
    // macros can't stand in a function that returns a value.
    const auto refused = [&] {
        auto answer = downloads.start(signed_in(), movie("Heat"), std::nullopt, server.url("/heat.mkv"));
        EXPECT_FALSE(answer);
        return answer ? std::string() : answer.error().message;
    };
    // Something that is no folder stands where the folder goes.
    write_file(folder, "not a folder");
    EXPECT_EQ(refused(), fmt::format("Heat can't be downloaded: the downloads folder ({}) can't be used. Check it, "
                                     "then download again.",
                                     path_text(folder)));
    EXPECT_TRUE(log.wait_for([](const std::vector<std::string>& lines) {
        return std::ranges::any_of(lines, [](const std::string& line) {
            return line.find(std::generic_category().message(ENOTDIR)) != std::string::npos;
        });
    }));
    std::filesystem::remove(folder);
    {
        // LockedFolder creates the folder, so the file that stood there had to be removed first.
        // The inner scope ends the lock before the last part of the test, which needs the folder
        // writable. Without a working lock only this check is left out, and the rest of the test
        // still runs.
        LockedFolder locked(folder);
        if (locked.locked()) {
            EXPECT_EQ(refused(), fmt::format("Heat can't be downloaded: the downloads folder ({}) doesn't allow "
                                             "writing. Allow it, then download again.",
                                             path_text(folder)));
        }
    }
    // Nothing was queued or asked for; once the folder takes files, the download goes.
    EXPECT_TRUE(downloads.rows(first_account()).empty());
    EXPECT_TRUE(server.requested().empty());
    EXPECT_EQ(downloads.start(signed_in(), movie("Heat"), std::nullopt, server.url("/heat.mkv")),
              ServiceResult<std::string>("Downloading Heat. Progress is under Settings, Downloads."));
    EXPECT_EQ(downloads.wait_for_endings(1), (std::vector<Ended>{{1, "done"}}));
    EXPECT_EQ(read_file(folder / "Heat.mkv"), video_body("film"));
}

TEST(DownloadWorkerTest, AFileTheFolderRefusesReadsAsTheFolderOnItsRow) {
    testing_support::LogCapture log;
    FileServer server;
    // Held, so that the folder can be locked after the start, which would refuse a locked folder
    // at once, and before the finished file gets its name.
    server.serve("/held.mkv", sample_body(100'000), FileServer::Mode::Held);
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    ASSERT_TRUE(downloads.start(signed_in(), movie("Held"), std::nullopt, server.url("/held.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));
    {
        // The finished file can't be put in place.
        LockedFolder locked(folder);
        // Released with the lock in place. A folder's mode governs the names in it, not the bytes
        // of a file already open, so what gets refused is a step that creates or renames an entry.
        // The ending is awaited inside the block because leaving the block unlocks the folder.
        server.release("/held.mkv");
        if (!locked.locked()) GTEST_SKIP() << "no way to lock a folder here";
        EXPECT_EQ(downloads.wait_for_endings(1), (std::vector<Ended>{{1, "failed"}}));
    }
    const std::string phrase = "the downloads folder doesn't allow writing; allow it, then download again";
    EXPECT_EQ(downloads.rows(first_account())[0].message, phrase);
    EXPECT_EQ(downloads.card(signed_in())->status, "Held: failed (" + phrase + ")");
    EXPECT_TRUE(log.wait_for([](const std::vector<std::string>& lines) {
        return std::ranges::any_of(lines, [](const std::string& line) {
            return line.find("download 1 failed: writing file: ") != std::string::npos;
        });
    }));
}

TEST(DownloadWorkerTest, QueuedDownloadsAreFetchedOneAfterAnotherIntoTheirFiles) {
    FileServer server;
    const std::string film = sample_body(300'000);
    const std::string episode = sample_body(70'000, 'k');
    server.serve("/films/heat.MKV", film);
    // A chunked reply announces no length, so this download must succeed without knowing its size
    // beforehand. Its address has no extension either, and the file is named .mkv. "heat.MKV"
    // gives .mkv in lower case, and "empty.mp4" keeps .mp4 although its four bytes are the
    // Matroska signature: the extension follows the address, not the content.
    server.serve("/shows/s01e02", episode, FileServer::Mode::Chunked);
    server.serve("/empty.mp4", video_body(""));
    Downloads downloads;
    const MediaRef show = series("Breaking: Bad");

    // A profile downloads for its account; the address is stored exactly as given.
    const std::string film_url = "HTTP://127.0.0.1:" + server.url("/films/heat.MKV").substr(17);
    auto started = downloads.start(with_profile(), movie("Heat"), std::nullopt, film_url);
    ASSERT_TRUE(started) << started.error().message;
    EXPECT_EQ(*started, "Downloading Heat. Progress is under Settings, Downloads.");
    auto second = downloads.start(signed_in(), show, episode_of(show, 1, 2), server.url("/shows/s01e02"));
    ASSERT_TRUE(second);
    // The notice names the episode as the rest of the app does; its file keeps the stored name.
    EXPECT_EQ(*second, "Downloading Breaking: Bad S1 E2. Progress is under Settings, Downloads.");
    ASSERT_TRUE(downloads.start(signed_in(), movie("Nothing", "tt1"), std::nullopt, server.url("/empty.mp4")));

    const auto ended = downloads.wait_for_endings(3);
    // The profile's request and the account's share one list, hence the ids 1, 2 and 3. The
    // endings and the server's requests both follow the order of the starts, as one worker takes
    // the queue in turn.
    EXPECT_EQ(ended, (std::vector<Ended>{{1, "done"}, {2, "done"}, {3, "done"}}));
    EXPECT_EQ(server.requested(), (std::vector<std::string>{"/films/heat.MKV", "/shows/s01e02", "/empty.mp4"}));
    for (const auto& agent : server.user_agents()) EXPECT_EQ(agent, "Nortavine/0.1.6");

    const auto folder = downloads.folder(first_account());
    EXPECT_EQ(folder_entries(folder),
              (std::set<std::string>{"Heat.mkv", "Breaking_ Bad S01E02.mkv", "Nothing.mp4"}));
    EXPECT_EQ(read_file(folder / "Heat.mkv"), film);
    EXPECT_EQ(read_file(folder / "Breaking_ Bad S01E02.mkv"), episode);
    EXPECT_EQ(read_file(folder / "Nothing.mp4"), video_body(""));

    const auto rows = downloads.rows(first_account());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2],
              (DownloadRow{1, "imdb:tt0113277", "", "Heat", film_url, path_text(folder / "Heat.mkv"), "done", ""}));
    EXPECT_EQ(rows[1].media_id, "imdb:tt0903747");
    // The episode is stored as plain season:episode, while the stored title carries the padded
    // S01E02 that also appears in the file name.
    EXPECT_EQ(rows[1].episode, "1:2");
    EXPECT_EQ(rows[1].title, "Breaking: Bad S01E02");
}

TEST(DownloadedBytesTest, ContainersAreKnownByTheirFirstBytesAndTextsThatNameFilesAreNot) {
    using Kind = DownloadedBytes;
    // Builds a transport stream: each packet is size bytes long, with the sync byte 0x47 right
    // after the prefix in before. With 188 and no prefix that is 1 + 187 bytes; with 192 and four
    // prefix bytes it is 4 + 1 + 187, so the sync bytes of three packets stand at 4, 196 and 388.
    const auto packets = [](std::size_t count, std::size_t size, std::string_view before) {
        std::string stream;
        for (std::size_t i = 0; i < count; ++i) stream += std::string(before) + "\x47" + std::string(size - 1 - before.size(), '\x10');
        return stream;
    };
    // Leading NULs are added as a std::string, since a plain literal is read only up to its first
    // NUL; the RIFF and Ogg heads pass their lengths, 16 and 6, for the same reason. The MP4 head
    // is therefore 12 bytes long and ends with "isom".
    const std::string nul(3, '\0');
    struct Case {
        const char* name;
        std::string head;
        Kind kind;
    };
    // Cases that differ little mark the limits. Two whole packets, 376 bytes, pass, but the same
    // two followed by an x don't, since a third sync byte is due at 376. A text starting with G
    // has 0x47 at 0 but not at 188. RIFF alone isn't enough: AVI passes and WAV doesn't. "\x20"
    // and "ftyp" are separate literals because the f would be read as another hex digit.
    const Case cases[] = {
        {"Matroska", "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01", Kind::Container},
        {"MP4", nul + "\x20" "ftypisom\0\0\x02\0", Kind::Container},
        {"QuickTime", nul + "\x08" "wide" + nul + "\x10" "mdat", Kind::Container},
        {"QuickTime, index first", nul + "\x6c" "moov", Kind::Container},
        {"AVI", std::string("RIFF\x24\0\0\0AVI LIST", 16), Kind::Container},
        {"Ogg", std::string("OggS\0\x02", 6), Kind::Container},
        {"FLV", "FLV\x01\x05", Kind::Container},
        {"MPEG-TS", packets(4, 188, ""), Kind::Container},
        {"MPEG-TS of two packets", packets(2, 188, ""), Kind::Container},
        {"M2TS", packets(3, 192, std::string_view("\0\0\0\0", 4)), Kind::Container},
        {"WAV", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), Kind::Other},
        {"one packet", packets(1, 188, ""), Kind::Other},
        {"a text starting with G", "G" + std::string(400, 'x'), Kind::Other},
        {"a broken stream", packets(2, 188, "") + "x" + std::string(200, 'x'), Kind::Other},
        {"the start of a Matroska header", "\x1A\x45\xDF", Kind::Other},
        {"M3U", "#EXTM3U\n#EXTINF:-1,Film\n/home/anna/Videos/private.mkv\n", Kind::Playlist},
        {"M3U after a byte order mark and blank lines", "\xEF\xBB\xBF\r\n\n  #extm3u\nfile:///x.mkv\n", Kind::Playlist},
        {"HLS", "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\n/tmp/segment.ts\n", Kind::Playlist},
        {"PLS", "[playlist]\nFile1=/home/anna/private.mkv\n", Kind::Playlist},
        {"PLS in capitals", "[Playlist]\nFile1=/x\n", Kind::Playlist},
        {"ffconcat", "ffconcat version 1.0\nfile 'Other.mkv'\n", Kind::Playlist},
        {"DASH", "<?xml version=\"1.0\"?><MPD>", Kind::Playlist},
        {"a list of paths", "/home/anna/Videos/private.mkv\n", Kind::Playlist},
        {"a list of file: addresses", "file:///home/anna/private.mkv\n", Kind::Playlist},
        {"edit list", "# mpv EDL v0\n/home/anna/private.mkv\n", Kind::EditList},
        {"edl: address", "edl:///home/anna/private.mkv\n", Kind::EditList},
        {"nothing", "", Kind::Other},
        {"a web page", "<!DOCTYPE html><html><body>Not found</body></html>", Kind::Other},
        {"a subtitle", "1\n00:00:00,000 --> 00:00:04,000\nHello\n", Kind::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(downloaded_bytes(c.head), c.kind) << c.name;
}

// What the server sent is kept only when it is a media container: a playlist or an edit list
// would lead the player to other files. Such a download fails, says so in a sentence, leaves no
// file behind, and the log says what it was.
TEST(DownloadWorkerTest, OnlyAMediaContainerIsReadyOffline) {
    FileServer server;
    struct Case {
        const char* path;
        std::string body;
        const char* status;
        const char* logged; // what the log calls it
    };
    const std::string private_file = "/home/anna/Videos/private.mkv";
    // An edit list named inside an M3U still counts as a playlist, as the start of the file
    // decides. The .mp4 body is 12 bytes of ftyp head and 996 of filler: substr(4) takes the
    // Matroska signature off, so that ftyp alone makes it a container. A null logged marks the
    // files that are kept.
    const Case cases[] = {
        {"/m3u.mkv", "#EXTM3U\n" + private_file + "\n", "failed", "a text playlist"},
        {"/file.mkv", "#EXTM3U\nfile://" + private_file + "\n", "failed", "a text playlist"},
        {"/pls.mkv", "[playlist]\nFile1=" + private_file + "\n", "failed", "a text playlist"},
        {"/edl.mkv", "# mpv EDL v0\n" + private_file + "\n", "failed", "an edit list"},
        {"/edl-entry.mkv", "#EXTM3U\nedl://" + private_file + "\n", "failed", "a text playlist"},
        {"/hls.ts", "#EXTM3U\n#EXT-X-TARGETDURATION:5\n#EXTINF:4.0,\n/tmp/segment.ts\n#EXT-X-ENDLIST\n", "failed",
         "a text playlist"},
        {"/concat.mkv", "ffconcat version 1.0\nfile 'Other.mkv'\n", "failed", "a text playlist"},
        {"/page.mp4", "<html>Not here</html>", "failed", "no video container"},
        {"/empty.mp4", "", "failed", "no video container"},
        {"/film.mkv", sample_body(100'000), "done", nullptr},
        {"/film.mp4", std::string("\0\0\0\x18" "ftypmp42", 12) + sample_body(1000).substr(4), "done", nullptr},
    };
    testing_support::LogCapture log;
    Downloads downloads;
    int number = 0;
    for (const Case& c : cases) {
        server.serve(c.path, c.body);
        const std::string n = std::to_string(++number);
        ASSERT_TRUE(downloads.start(signed_in(), movie("Film " + n, "tt" + n), std::nullopt, server.url(c.path)));
    }
    const auto ended = downloads.wait_for_endings(std::size(cases));
    const auto rows = downloads.rows(first_account());
    std::set<std::string> kept;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        const auto id = static_cast<std::int64_t>(i + 1);
        ASSERT_LT(i, ended.size());
        EXPECT_EQ(ended[i], (Ended{id, c.status}));
        const DownloadRow row = find_row(rows, id);
        EXPECT_EQ(row.status, c.status);
        if (c.logged) {
            EXPECT_EQ(row.message, "what its source sent is not a video, so it can't play offline");
            const std::string line = fmt::format("[downloads] download {} was not kept: its file is {}", id, c.logged);
            const auto lines = log.lines();
            EXPECT_TRUE(std::ranges::find(lines, line) != lines.end()) << line;
        } else {
            EXPECT_EQ(row.message, "");
            EXPECT_EQ(read_file(row.path), c.body);
            kept.insert(std::filesystem::path(row.path).filename().string());
        }
    }
    // Only the two accepted files may be there. A refused file is removed altogether, unlike a
    // transfer that breaks off, whose .part file stays.
    EXPECT_EQ(folder_entries(downloads.folder(first_account())), kept) << "nothing else is left in the folder";
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(private_file), std::string::npos) << line;
}

TEST(DownloadWorkerTest, FailuresAreRecordedAndKeepWhatWasReceived) {
    testing_support::LogCapture log;
    FileServer server;
    // 3 MiB, so that the row can say "50% of 3 MB": the server cuts the transfer after 1,572,864
    // of 3,145,728 bytes.
    const std::string body = sample_body(3 * 1'048'576);
    server.serve("/broken.mkv", body, FileServer::Mode::Broken);
    server.serve("/fine.mkv", video_body("fine"));
    Downloads downloads;
    // A queued row whose file would lie outside the account's folder is never written.
    TempDir elsewhere;
    // The address is a good one and the server would deliver it, so only the path can make this
    // row fail. add_row() wakes no worker; the row waits until the first start below and, being
    // the oldest, ends first, as id 1.
    auto outside = stored_row("Outside", "queued", path_text(elsewhere.path() / "Outside.mkv"));
    outside.url = server.url("/fine.mkv");
    downloads.add_row(first_account(), outside);
    ASSERT_TRUE(downloads.start(signed_in(), movie("Missing"), std::nullopt, server.url("/missing.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), movie("Broken"), std::nullopt, server.url("/broken.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), movie("Nowhere"), std::nullopt, "http://127.0.0.1:1/a.mkv"));
    EXPECT_EQ(downloads.wait_for_endings(4),
              (std::vector<Ended>{{1, "failed"}, {2, "failed"}, {3, "failed"}, {4, "failed"}}));

    const auto rows = downloads.rows(first_account());
    EXPECT_EQ(find_row(rows, 1).message, "writing file: the file is not inside the downloads folder");
    EXPECT_TRUE(folder_entries(elsewhere.path()).empty());
    EXPECT_EQ(find_row(rows, 2).message, "the server answered with error 404");
    // Half of it had come: the row says the connection was lost part way, the log has the words.
    EXPECT_EQ(find_row(rows, 3).message, "the connection was lost part way, after 50% of 3 MB; download it again");
    EXPECT_TRUE(log.wait_for([](const std::vector<std::string>& lines) {
        return std::ranges::any_of(lines, [](const std::string& line) {
            return line.find("download 3 failed: could not connect: Transferred a partial file") != std::string::npos;
        });
    }));
    // Only the beginning is compared, as the rest depends on how the connection to port 1 fails.
    EXPECT_TRUE(find_row(rows, 4).message.starts_with("could not connect: ")) << find_row(rows, 4).message;
    // Only the download that received something has a temporary file, holding what came.
    const auto folder = downloads.folder(first_account());
    // The 404 and the failed connection leave no file at all. "Broken.part" is the final name with
    // its extension replaced; it holds exactly the half that was sent and is readable and writable
    // by its owner alone.
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"Broken.part"});
    EXPECT_EQ(read_file(folder / "Broken.part"), body.substr(0, body.size() / 2));
    EXPECT_EQ(std::filesystem::status(folder / "Broken.part").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(DownloadWorkerTest, CancelTakesEffectAfterTheNextChunkAndClearsTheTemporaryFile) {
    FileServer server;
    server.serve("/held.mkv", sample_body(100'000), FileServer::Mode::Held);
    server.serve("/next.mkv", sample_body(50'000));
    Downloads downloads;
    ASSERT_TRUE(downloads.start(signed_in(), movie("Held"), std::nullopt, server.url("/held.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), movie("Next", "tt2"), std::nullopt, server.url("/next.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));

    // Both are cancelled while the first is under way; the card shows where they stand.
    auto card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->waiting);
    // Only the start is compared, because how much of Held has been counted depends on timing.
    // There is one action for two downloads: the card offers Cancel for the one under way and none
    // for the one still queued.
    EXPECT_TRUE(card->status.starts_with("Next: waiting\nHeld: ")) << card->status;
    ASSERT_EQ(card->actions.size(), 1u);
    EXPECT_EQ(card->actions[0], (CardAction{"cancel:1", "Cancel Held", false}));
    EXPECT_EQ(downloads.action(signed_in(), "cancel:1"), ServiceResult<std::string>("Cancelling Held."));
    // The queued download can be cancelled by its id though the card offers no action for it. The
    // id is read as a number, so "+2" means 2.
    EXPECT_EQ(downloads.action(signed_in(), "cancel:+2"), ServiceResult<std::string>("Cancelling Next."));
    EXPECT_EQ(downloads.rows(first_account())[0].status, "queued"); // a cancel changes no row itself
    // The card tells at once, before the worker has seen it, and offers Cancel no more.
    card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Next: cancelling\u2026\nHeld: cancelling\u2026");
    EXPECT_TRUE(card->actions.empty());
    server.release("/held.mkv");

    // The queued one is still asked for and stops after its first chunk.
    EXPECT_EQ(downloads.wait_for_endings(2), (std::vector<Ended>{{1, "failed"}, {2, "failed"}}));
    EXPECT_EQ(server.requested(), (std::vector<std::string>{"/held.mkv", "/next.mkv"}));
    // A cancelled row ends with the same status as a failed one, "failed"; its message sets it
    // apart, and the card below words it differently. Its temporary file goes too, where a failed
    // transfer would keep it.
    for (const auto& row : downloads.rows(first_account())) EXPECT_EQ(row.message, "cancelled") << row.title;
    EXPECT_TRUE(folder_entries(downloads.folder(first_account())).empty());
    // Stopped by the household: the rows read as cancelled, not as failed, and can be cleared.
    card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Next: cancelled\nHeld: cancelled");
    EXPECT_EQ(card->actions, (std::vector<CardAction>{{"delete:2", "Clear Next", false}, {"delete:1", "Clear Held", false}}));
}

// A cancel asked while the transfer has stalled (no chunk comes to stop at) still ends as
// cancelled once the transfer gives up, and leaves no file.
TEST(DownloadWorkerTest, ACancelAskedWhileTheTransferStallsEndsAsCancelled) {
    FileServer server;
    server.serve("/stalled.mkv", sample_body(100'000), FileServer::Mode::Stalled);
    // Two seconds leave time to see the first chunk counted and to ask for the cancel before the
    // transfer gives up, and still keep the test short.
    Downloads downloads(2s);
    ASSERT_TRUE(downloads.start(signed_in(), movie("Stalled"), std::nullopt, server.url("/stalled.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/stalled.mkv"));
    // The first chunk has been written and counted: no other comes before the transfer stalls.
    const auto counted = [&] { return downloads.card(signed_in())->status == "Stalled: 16% of 98 KB"; };
    // wait_first_piece() tells that the server has sent the piece, not that the worker has stored
    // it, so the card is polled for about 5 seconds at least before giving up. 16,384 of 100,000
    // bytes is 16%, and 100,000 / 1024 rounds to 98 KB.
    for (int i = 0; i < 500 && !counted(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(counted()) << downloads.card(signed_in())->status;
    EXPECT_EQ(downloads.action(signed_in(), "cancel:1"), ServiceResult<std::string>("Cancelling Stalled."));
    EXPECT_EQ(downloads.wait_for_endings(1), (std::vector<Ended>{{1, "failed"}}));
    // The request to cancel wins over the time limit that really ended the transfer; without it
    // this row would read "the server took too long to respond", and a .part file would stay.
    EXPECT_EQ(downloads.rows(first_account())[0].message, "cancelled");
    EXPECT_EQ(downloads.card(signed_in())->status, "Stalled: cancelled");
    EXPECT_TRUE(folder_entries(downloads.folder(first_account())).empty());
}

TEST(DownloadWorkerTest, StalledTransferFailsAndTheQueueGoesOn) {
    FileServer server;
    const std::string body = sample_body(100'000);
    server.serve("/stalled.mkv", body, FileServer::Mode::Stalled);
    server.serve("/after.mkv", video_body("after"));
    Downloads downloads(300ms);
    ASSERT_TRUE(downloads.start(signed_in(), movie("Stalled"), std::nullopt, server.url("/stalled.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), movie("After", "tt2"), std::nullopt, server.url("/after.mkv")));
    EXPECT_EQ(downloads.wait_for_endings(2), (std::vector<Ended>{{1, "failed"}, {2, "done"}}));
    const auto rows = downloads.rows(first_account());
    EXPECT_EQ(find_row(rows, 1).message, "the server took too long to respond");
    const auto folder = downloads.folder(first_account());
    // A transfer that fails on its own keeps what came: the one piece of 16 KiB the server sent
    // before going silent. The second download finishes all the same.
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"Stalled.part", "After.mkv"}));
    EXPECT_EQ(read_file(folder / "Stalled.part"), body.substr(0, 16 * 1024));
}

TEST(DownloadWorkerTest, DownloadsNeverShareAFileAndDeletingOneKeepsTheOthers) {
    FileServer server;
    server.serve("/one.mkv", video_body("first copy"));
    server.serve("/two.mkv", video_body("second copy"));
    server.serve("/q.mkv", video_body("question"));
    server.serve("/c.mkv", video_body("colon"));
    Downloads downloads;
    const MediaRef heat = movie("Heat");
    ASSERT_TRUE(downloads.start(signed_in(), heat, std::nullopt, server.url("/one.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), heat, std::nullopt, server.url("/two.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), movie("Who?", "tt2"), std::nullopt, server.url("/q.mkv")));
    // "Who?" and "Who:" are different titles that both turn into "Who_", so they clash only once
    // cleaned for the file system. The later one gets the number, as the second Heat does.
    ASSERT_TRUE(downloads.start(signed_in(), movie("Who:", "tt3"), std::nullopt, server.url("/c.mkv")));
    downloads.wait_for_endings(4);

    const auto folder = downloads.folder(first_account());
    EXPECT_EQ(read_file(folder / "Heat.mkv"), video_body("first copy"));
    EXPECT_EQ(read_file(folder / "Heat (2).mkv"), video_body("second copy"));
    EXPECT_EQ(read_file(folder / "Who_.mkv"), video_body("question"));
    EXPECT_EQ(read_file(folder / "Who_ (2).mkv"), video_body("colon"));

    auto offered = downloads.sources(signed_in(), heat);
    ASSERT_TRUE(offered.is_ready());
    ASSERT_EQ(offered.value().size(), 2u);
    EXPECT_EQ(offered.value()[0].key, "download#2"); // newest first

    EXPECT_EQ(downloads.action(signed_in(), "delete:1"), ServiceResult<std::string>("Removed Heat."));
    EXPECT_FALSE(std::filesystem::exists(folder / "Heat.mkv"));
    EXPECT_EQ(read_file(folder / "Heat (2).mkv"), video_body("second copy"));
    offered = downloads.sources(signed_in(), heat);
    ASSERT_TRUE(offered.is_ready());
    ASSERT_EQ(offered.value().size(), 1u);
    // The url that sources() gives is a reference to the download, which resolve() turns into a
    // file path. The expected path goes through canonical() because the answer has its links
    // resolved, and the temporary folder may lie behind one.
    EXPECT_EQ(downloads.resolve(signed_in(), offered.value()[0].url),
              ServiceResult<std::string>(std::filesystem::canonical(folder / "Heat (2).mkv").string()));
}

TEST(DownloadStartTest, ASourceAlreadyHereOrOnItsWayIsNotFetchedAgain) {
    FileServer server;
    server.serve("/film.mkv", video_body("film"));
    server.serve("/other.mkv", video_body("another source"));
    server.serve("/held.mkv", sample_body(100'000), FileServer::Mode::Held);
    server.serve("/left.mkv", video_body("left"));
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    const MediaRef heat = movie("Heat");
    const std::string here = "Heat is already downloaded. It plays offline from the play menu.";
    const std::string coming = "Ronin is already downloading. Progress is under Settings, Downloads.";

    ASSERT_TRUE(downloads.start(signed_in(), heat, std::nullopt, server.url("/film.mkv")));
    downloads.wait_for_endings(1);
    // The same source again, from any profile of the account, and the play menu's own row of it.
    EXPECT_EQ(downloads.start(with_profile(), heat, std::nullopt, server.url("/film.mkv")), ServiceResult<std::string>(here));
    // The address here is the download's own reference as the play menu lists it, and it must be
    // recognised as the same source, just like the web address it was fetched from.
    EXPECT_EQ(downloads.start(signed_in(), heat, std::nullopt, downloads.sources(signed_in(), heat).value()[0].url),
              ServiceResult<std::string>(here));
    EXPECT_EQ(downloads.rows(first_account()).size(), 1u);
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"Heat.mkv"});
    // Another source of the title is another download.
    EXPECT_EQ(downloads.start(signed_in(), heat, std::nullopt, server.url("/other.mkv")),
              ServiceResult<std::string>("Downloading Heat. Progress is under Settings, Downloads."));
    downloads.wait_for_endings(2);

    // On its way: asked again while it downloads.
    const MediaRef ronin = movie("Ronin", "tt0122690");
    ASSERT_TRUE(downloads.start(signed_in(), ronin, std::nullopt, server.url("/held.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));
    // Held keeps Ronin unfinished while it is asked for again. The repeated starts, here and
    // above, must not reach the server, which the list of three requests below shows.
    EXPECT_EQ(downloads.start(signed_in(), ronin, std::nullopt, server.url("/held.mkv")), ServiceResult<std::string>(coming));
    server.release("/held.mkv");
    downloads.wait_for_endings(3);
    EXPECT_EQ(server.requested(), (std::vector<std::string>{"/film.mkv", "/other.mkv", "/held.mkv"}));

    // A finished file removed by hand is downloaded again.
    std::filesystem::remove(folder / "Heat.mkv");
    // The row still says done, but its file is gone, so the row alone doesn't count as downloaded.
    // Rows 1 and 2 go on claiming "Heat.mkv" and "Heat (2).mkv", so the new file gets the number
    // 3.
    EXPECT_EQ(downloads.start(signed_in(), heat, std::nullopt, server.url("/film.mkv")),
              ServiceResult<std::string>("Downloading Heat. Progress is under Settings, Downloads."));
    downloads.wait_for_endings(4);
    EXPECT_EQ(read_file(folder / "Heat (3).mkv"), video_body("film")); // the first row still names Heat.mkv

    // A row an earlier run left queued is not queued twice, and is fetched now.
    auto left = stored_row("Left", "queued", path_text(folder / "Left.mkv"), "imdb:tt7");
    left.url = server.url("/left.mkv");
    // Stored without the state's knowledge, so no worker is set going for it. The start below adds
    // no row and answers as for a running download, but it does wake the worker, and the old row
    // is fetched as id 5. The five rows at the end are three of Heat, one of Ronin and this one.
    const auto waiting = downloads.add_row(first_account(), left);
    EXPECT_EQ(downloads.start(signed_in(), movie("Left", "tt7"), std::nullopt, server.url("/left.mkv")),
              ServiceResult<std::string>("Left is already downloading. Progress is under Settings, Downloads."));
    EXPECT_EQ(downloads.wait_for_endings(5).back(), (Ended{waiting, "done"}));
    EXPECT_EQ(read_file(folder / "Left.mkv"), video_body("left"));
    EXPECT_EQ(downloads.rows(first_account()).size(), 5u);
}

TEST(DownloadStartTest, AFileReplacedByWhatIsNotItsOwnIsNeitherOfferedNorPlayedAndIsFetchedAgain) {
    // What can stand at a finished download's path once the file is gone: for the play menu, the
    // offline page, a second Download and play alike, none of them is the download's file.
    using Replace = void (*)(const std::filesystem::path& file, const std::filesystem::path& elsewhere);
    // replace is called once the finished file has been removed and puts something else at its
    // path. The lambdas capture nothing, so they convert to the plain function pointer.
    struct Case {
        const char* what;
        Replace replace;
    };
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& file, const std::filesystem::path&) {
             std::filesystem::create_directory(file);
             write_file(file / "inside.mkv", "film");
         }},
        {"a FIFO", [](const std::filesystem::path& file, const std::filesystem::path&) {
             // A FIFO without a writer blocks a plain open for reading, so a check that simply
             // opened the file would hang here. The assertion ends only this lambda, not the test.
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }},
        {"a link out of the folder", [](const std::filesystem::path& file, const std::filesystem::path& elsewhere) {
             write_file(elsewhere / "private.mkv", "private");
             std::filesystem::create_symlink(elsewhere / "private.mkv", file);
         }},
        {"a link to another file of the folder", [](const std::filesystem::path& file, const std::filesystem::path&) {
             // The target lies inside the account's own folder, so a check of the location alone
             // would let it through; it would still be another file than the download's.
             write_file(file.parent_path() / "Other.mkv", "other");
             std::filesystem::create_symlink(file.parent_path() / "Other.mkv", file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileServer server;
        server.serve("/film.mkv", video_body("film"));
        Downloads downloads;
        TempDir elsewhere("nortavine-elsewhere");
        const auto folder = downloads.folder(first_account());
        const MediaRef heat = movie("Heat");
        ASSERT_TRUE(downloads.start(signed_in(), heat, std::nullopt, server.url("/film.mkv")));
        ASSERT_EQ(downloads.wait_for_endings(1).back().status, "done");
        const std::int64_t first = downloads.rows(first_account()).at(0).id;
        ASSERT_TRUE(downloads.sources(signed_in(), heat).is_ready());

        std::filesystem::remove(folder / "Heat.mkv");
        c.replace(folder / "Heat.mkv", elsewhere.path());
        // The download finished, so its row alone would still offer it; each of the three readers
        // has to look at what is on disk. A file that isn't the download's gives an empty answer
        // in the menu and on the page, but an error for play, which asked for that very download.
        EXPECT_TRUE(downloads.sources(signed_in(), heat).is_empty()) << "offered in the play menu";
        EXPECT_TRUE(downloads.finished(signed_in(), heat.id).is_empty()) << "listed on the offline page";
        EXPECT_FALSE(downloads.resolve(signed_in(), download_reference(first_account(), first))) << "played";

        EXPECT_EQ(downloads.start(signed_in(), heat, std::nullopt, server.url("/film.mkv")),
                  ServiceResult<std::string>("Downloading Heat. Progress is under Settings, Downloads."));
        ASSERT_EQ(downloads.wait_for_endings(2).back().status, "done");
        EXPECT_EQ(server.requested(), (std::vector<std::string>{"/film.mkv", "/film.mkv"}));
        const DownloadRow again = downloads.rows(first_account()).at(0);
        // "Heat.mkv" isn't reused, so whatever stands there isn't overwritten, and the new file
        // takes the next name.
        EXPECT_EQ(again.path, path_text(folder / "Heat (2).mkv"));
        EXPECT_EQ(read_file(again.path), video_body("film"));
        // The new copy is what the menu offers, the page lists and play opens.
        auto offered = downloads.sources(signed_in(), heat);
        ASSERT_TRUE(offered.is_ready());
        ASSERT_EQ(offered.value().size(), 1u);
        EXPECT_EQ(offered.value()[0].url, download_reference(first_account(), again.id));
        EXPECT_EQ(downloads.resolve(signed_in(), offered.value()[0].url),
                  ServiceResult<std::string>(std::filesystem::canonical(again.path).string()));
        EXPECT_TRUE(downloads.finished(signed_in(), heat.id).is_ready());
    }
}

TEST(DownloadWorkerTest, DeletingARunningDownloadStopsItAndLeavesNoFile) {
    FileServer server;
    server.serve("/held.mkv", sample_body(100'000), FileServer::Mode::Held);
    server.serve("/stalled.mkv", sample_body(100'000), FileServer::Mode::Stalled);
    Downloads downloads(std::chrono::milliseconds(300));
    // Stopped by the cancel that comes with the delete, after its next chunk.
    ASSERT_TRUE(downloads.start(signed_in(), movie("Held"), std::nullopt, server.url("/held.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));
    EXPECT_EQ(downloads.action(signed_in(), "delete:1"), ServiceResult<std::string>("Removed Held."));
    server.release("/held.mkv");
    // The row is already gone, yet its ending is still reported. The test waits for it because the
    // transfer is still running when the delete is answered, and the folder can only be judged
    // once the worker has stopped.
    EXPECT_EQ(downloads.wait_for_endings(1), (std::vector<Ended>{{1, "failed"}}));
    // Failing on its own after the delete: its temporary file goes as well.
    ASSERT_TRUE(downloads.start(signed_in(), movie("Stalled"), std::nullopt, server.url("/stalled.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/stalled.mkv"));
    // The id is 2 although row 1 has been deleted: the number isn't given out again, so the two
    // endings below can be told apart.
    EXPECT_EQ(downloads.action(signed_in(), "delete:2"), ServiceResult<std::string>("Removed Stalled."));
    EXPECT_EQ(downloads.wait_for_endings(2), (std::vector<Ended>{{1, "failed"}, {2, "failed"}}));
    EXPECT_TRUE(downloads.rows(first_account()).empty());
    EXPECT_TRUE(folder_entries(downloads.folder(first_account())).empty());
}

TEST(DownloadWorkerTest, RowsOfAnInterruptedRunAreMarkedFailedAndKeepTheirPartialFile) {
    FileServer server;
    server.serve("/new.mkv", video_body("new"));
    server.serve("/old.mkv", video_body("old"));
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    // What a run that stopped mid-download leaves: a row still downloading with its partial
    // file, and a row that never started.
    const auto partial = folder / "Cut.part";
    write_file(partial, "partial bytes");
    downloads.add_row(first_account(), stored_row("Cut", "downloading", path_text(folder / "Cut.mkv")));
    auto waiting = stored_row("Old", "queued", path_text(folder / "Old.mkv"), "imdb:tt2");
    waiting.url = server.url("/old.mkv");
    downloads.add_row(first_account(), waiting);

    // No worker of this state is running, so a row marked "downloading" can only stem from a run
    // that ended early. Asking for the card is enough to show it as failed, with Clear as its
    // action, while the queued row stays waiting and has none.
    auto card = downloads.card(signed_in());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Old: waiting\nCut: failed (interrupted: Nortavine closed before it finished)");
    EXPECT_EQ(card->actions, (std::vector<CardAction>{{"delete:1", "Clear Cut", false}}));
    EXPECT_EQ(read_file(partial), "partial bytes");

    // The next start in the account serves what waited first; the failed row stays failed.
    ASSERT_TRUE(downloads.start(signed_in(), movie("New", "tt3"), std::nullopt, server.url("/new.mkv")));
    // Endings come for 2 and 3 only: row 1 is neither fetched again nor reported. Row 2 goes
    // before the download whose start set the worker going.
    EXPECT_EQ(downloads.wait_for_endings(2), (std::vector<Ended>{{2, "done"}, {3, "done"}}));
    const auto rows = downloads.rows(first_account());
    EXPECT_EQ(find_row(rows, 1).status, "failed");
    EXPECT_EQ(read_file(partial), "partial bytes");
}

TEST(DownloadWorkerTest, AccountsShareTheOneWorkerButNotTheirDownloadIds) {
    FileServer server;
    server.serve("/held.mkv", sample_body(100'000), FileServer::Mode::Held);
    server.serve("/other.mkv", video_body("other account"));
    Downloads downloads;
    ASSERT_TRUE(downloads.start(signed_in(), movie("Mine"), std::nullopt, server.url("/held.mkv")));
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));
    // The other account's first download has the same id, 1; cancelling this account's 1
    // must not touch it, and it is fetched once the worker is free.
    ASSERT_TRUE(downloads.start(signed_in_other(), movie("Theirs"), std::nullopt, server.url("/other.mkv")));
    ASSERT_TRUE(downloads.action(signed_in(), "cancel:1"));
    server.release("/held.mkv");
    // Both endings carry id 1, since each account numbers its own rows; the order tells them
    // apart. If the cancel were kept by id alone, it would stop the second download as well.
    EXPECT_EQ(downloads.wait_for_endings(2), (std::vector<Ended>{{1, "failed"}, {1, "done"}}));
    EXPECT_EQ(read_file(downloads.folder(second_account()) / "Theirs.mkv"), video_body("other account"));
    EXPECT_EQ(downloads.rows(second_account())[0].status, "done");
    EXPECT_TRUE(folder_entries(downloads.folder(first_account())).empty());
}

TEST(DownloadsModuleTest, RegistersItsServicesInTheHost) {
    FileServer server;
    server.serve("/film.mp4", video_body("film"));
    TempDir data;
    // Declared before the host, whose module holds a callback referring to it, so that it outlives
    // the host. A promise takes one value, which suits the single download this test makes.
    std::promise<void> ended;
    DownloadsOptions options;
    options.on_download_ended = [&ended](std::int64_t, std::string_view) { ended.set_value(); };
    LinkedModules modules;
    modules.emplace_back("downloads", new_downloads_module(std::move(options)));
    auto host = ModuleHost::start(composition(), std::move(modules), data.path(), RuntimeOptions{2, 4});
    ASSERT_TRUE(host) << host.error();
    auto status = (*host)->module_start_status("downloads");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->started) << status->reason;
    // Registering opened no database.
    EXPECT_TRUE(folder_entries(data.path()).empty());

    auto registry = (*host)->capabilities();
    // From here on the services are reached through the host's registry, not through the Downloads
    // helper, so the test covers the link between keys and services. The four lookups are checked
    // together before one of them is dereferenced.
    auto start = require_service<DownloadsService>(*registry, capability_downloads());
    auto provider =
        require_service<SourceProviderService>(*registry, *parse_capability_key("SourceProviderDownloads@1"));
    auto card = require_service<ConnectionService>(*registry, *parse_capability_key("ConnectionDownloads@1"));
    auto files = require_service<AddressAccessService>(*registry, *parse_capability_key("AddressAccessDownloads@1"));
    ASSERT_TRUE(start && provider && card && files);

    const RuntimeHandle runtime = (*host)->runtime();
    auto answer = run(runtime, (*start)->start_download(signed_in(), movie("Film"), std::nullopt,
                                                                  server.url("/film.mp4")));
    ASSERT_TRUE(answer) << answer.error().message;
    auto finished = ended.get_future();
    ASSERT_EQ(finished.wait_for(15s), std::future_status::ready);
    auto offered = run(runtime, (*provider)->sources(signed_in(), movie("Film"), std::nullopt));
    ASSERT_TRUE(offered.is_ready());
    auto file = run(runtime, (*files)->resolve(signed_in(), offered.value().at(0).url));
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(read_file(*file), video_body("film"));
    // Waits directly, since run() has no overload for a list of finished downloads. The entry
    // below has no episode, as Film is a movie.
    auto listed = wait_for_task(runtime, (*start)->finished_downloads(signed_in(), movie("Film").id));
    ASSERT_TRUE(listed.is_ready());
    EXPECT_EQ(listed.value(), (std::vector<FinishedDownload>{{std::nullopt, "Film"}}));
    auto shown = run(runtime, (*card)->card(signed_in()));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, "Film: ready offline");
    auto submitted = run(runtime, (*card)->submit(signed_in(), {}));
    EXPECT_EQ(submitted, ServiceResult<std::string>(""));
}

} // namespace
} // namespace nortavine::downloads
