// Downloads from reference addresses, whose credential the module that handed them out adds
// when the download starts, and what a download leaves on disk: files and folders of the
// user's alone, names that fit the file system, no link followed.
#include "test_support.hpp"

#include "function_module.hpp"
#include "hosted_module.hpp"
#include "log_capture.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/storage/storage.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace nortavine::downloads {
namespace {

using namespace downloads_testing;
using namespace std::chrono_literals;
using testing_support::FunctionModule;
using testing_support::HostedModule;
using testing_support::LogCapture;

// The credential that the fake resolver adds to the film's address. The text is distinctive, so a
// match in a stored file or a log line means the credential itself got there.
constexpr std::string_view kToken = "SECRET-TOKEN-4f1c9e";

// Answers references from a table the test fills, and remembers who asked for what.
class FakeAddressAccess final : public AddressAccessService {
public:
    // Sets what a reference resolves to, an address or an error. A second call for the same
    // reference replaces the first answer.
    void answer(std::string reference, ServiceResult<std::string> address) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(std::move(reference), std::move(address));
    }
    std::vector<std::pair<IdentityState, std::string>> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Notes the request before looking it up, so references with no answer in the table still show
    // in asked(). Those get the Invalid error set up here.
    Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) override {
        ServiceResult<std::string> answer =
            std::unexpected(make_service_error(ServiceErrorKind::Invalid, "Unknown reference."));
        {
            // The answer is copied out under the lock, and the inner block releases it before the
            // coroutine returns.
            std::lock_guard lock(mutex_);
            asked_.emplace_back(identity, reference);
            if (auto found = answers_.find(reference); found != answers_.end()) answer = found->second;
        }
        co_return answer;
    }

private:
    // Mutable because asked() is const yet must lock. The test reads the list while the module may
    // still be resolving.
    mutable std::mutex mutex_;
    std::map<std::string, ServiceResult<std::string>> answers_;
    std::vector<std::pair<IdentityState, std::string>> asked_;
};

// The endings the module reports, to wait for.
class Endings {
public:
    void add(std::int64_t id, std::string_view status) {
        std::lock_guard lock(mutex_);
        ended_.push_back(Ended{id, std::string(status)});
        changed_.notify_all();
    }
    // Waits until at least `count` endings have arrived, including those reported before the call.
    // On timeout it records a failure without throwing and returns what there is, so the caller's
    // comparison still shows which endings are missing.
    std::vector<Ended> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 15s, [&] { return ended_.size() >= count; }))
            ADD_FAILURE() << "only " << ended_.size() << " downloads ended in time";
        return ended_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Ended> ended_;
};

// Every file below the folder that holds `needle` anywhere in its bytes.
std::vector<std::string> files_holding(const std::filesystem::path& folder, std::string_view needle) {
    std::vector<std::string> found;
    // Walks subfolders too, and reads each file whole and in binary, so text embedded in a
    // database file is found as well. An empty needle would match every regular file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(needle) != std::string::npos) found.push_back(entry.path().string());
    }
    return found;
}

// Gives the permission bits without the file type. It uses lstat, so a link reports its own mode
// and not its target's. If the path cannot be read the result is 0, which equals none of the modes
// expected below.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) return 0;
    return seen.st_mode & 07777;
}

// A held download occupies the queue while four more are accepted and three addresses are refused
// outright. That gives a moment at which nothing may have been resolved yet; after the release,
// the endings, stored rows, server requests, files and log are checked.
TEST(DownloadReferenceTest, AReferenceIsResolvedWhenItsDownloadStartsAndOnlyTheReferenceIsKept) {
    FileServer server;
    const std::string film = sample_body(120'000);
    server.serve("/held.mkv", sample_body(50'000), FileServer::Mode::Held);
    server.serve("/library/parts/5/file.mkv", film);
    auto plex = std::make_shared<FakeAddressAccess>();
    const std::string reference = "plex://server-1/library/parts/5/file.mkv";
    plex->answer(reference, server.url("/library/parts/5/file.mkv") + "?X-Plex-Token=" + std::string(kToken));
    plex->answer("plex://server-1/gone.mkv",
                 std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That Plex server is gone.")));
    // The reference itself is acceptable, but it resolves to a local file. The address must
    // therefore be checked again after resolving, not only when the download is requested.
    plex->answer("plex://server-1/local.mkv", std::string("file:///etc/passwd"));

    // Shared, because the callback moves into the module with the options and keeps its own hold
    // on the list.
    auto endings = std::make_shared<Endings>();
    DownloadsOptions options;
    options.on_download_ended = [endings](std::int64_t id, std::string_view status) { endings->add(id, status); };
    LinkedModules modules;
    modules.emplace_back("downloads", new_downloads_module(std::move(options)));
    modules.emplace_back("plex", std::make_unique<FunctionModule>([plex](ModuleContext& context) {
                             return context.provide_named<AddressAccessService>("AddressAccessPlex", plex);
                         }));
    HostedModule hosted("downloads", std::move(modules), "nortavine-downloads");
    LogCapture log;
    auto service = hosted.service<DownloadsService>("Downloads@1");
    ASSERT_TRUE(service);
    auto start = [&](std::string title, std::string url) {
        return run(hosted.runtime(), service->start_download(with_profile(), movie(std::move(title), "tt9"),
                                                             std::nullopt, std::move(url)));
    };

    ASSERT_TRUE(start("Held", server.url("/held.mkv")));
    // Makes sure the first download is really running before the others are queued behind it.
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));
    EXPECT_EQ(start("Film", reference), ServiceResult<std::string>(
                                            "Downloading Film. Progress is under Settings, Downloads."));
    ASSERT_TRUE(start("Gone", "plex://server-1/gone.mkv"));
    ASSERT_TRUE(start("Local", "plex://server-1/local.mkv"));
    // No module here provides address access for this scheme. The download is still accepted,
    // upper-case scheme included, and fails only when its turn comes.
    ASSERT_TRUE(start("Elsewhere", "JELLYFIN://server-2/Videos/1/stream.mkv"));
    // The last of these shows that a scheme must match in full: "plexx" is not taken for "plex".
    // Refused addresses leave no row, as the count of five further down confirms.
    for (std::string_view url : {"ftp://h/a.mkv", "file:///home/me/a.mkv", "plexx://s/a.mkv"}) {
        auto refused = start("Refused", std::string(url));
        ASSERT_FALSE(refused) << url;
        EXPECT_EQ(refused.error().message, "Only web links can be downloaded.");
    }
    // Queued behind the running download, nothing has been resolved yet.
    EXPECT_TRUE(plex->asked().empty());
    server.release("/held.mkv");

    // The comparison includes order, so the downloads must end in the order they were started, and
    // a failed one must not stop those after it.
    EXPECT_EQ(endings->wait_for(5),
              (std::vector<Ended>{{1, "done"}, {2, "done"}, {3, "failed"}, {4, "failed"}, {5, "failed"}}));
    // The account's connection resolves, whichever profile started the download.
    const IdentityState account = IdentityState::account(first_account());
    // Download 5 is absent because there was no service to ask for its scheme.
    EXPECT_EQ(plex->asked(), (std::vector<std::pair<IdentityState, std::string>>{
                                 {account, reference},
                                 {account, "plex://server-1/gone.mkv"},
                                 {account, "plex://server-1/local.mkv"}}));
    // The server was asked with the credential; nothing else was fetched.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{
                                    "/held.mkv", "/library/parts/5/file.mkv?X-Plex-Token=" + std::string(kToken)}));

    const auto database = account_database_path(StorageLocation{hosted.data_folder(), "downloads"}, first_account());
    // Declared outside the block so the rows outlive the database handle, which is closed before
    // the data folder is searched.
    std::expected<std::vector<DownloadRow>, StorageError> rows;
    {
        auto db = open_module_database(database, download_migrations());
        ASSERT_TRUE(db) << db.error().display();
        rows = list_downloads(*db);
    }
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 5u);
    const auto folder = hosted.data_folder() / "downloads" / fmt_account_id(first_account());
    // Rows come newest first, so with five of them download 2 sits at index 3. Its address column
    // must hold the reference, not the resolved address with the credential.
    EXPECT_EQ(rows->at(3), (DownloadRow{2, "imdb:tt9", "", "Film", reference, path_text(folder / "Film.mkv"), "done", ""}));
    EXPECT_EQ(rows->at(2).message, "its server did not give the address: That Plex server is gone.");
    EXPECT_EQ(rows->at(1).message, "its server gave an address that is not a web link");
    EXPECT_EQ(rows->at(0).message, "its server is not connected; connect it and start the download again");
    EXPECT_EQ(read_file(folder / "Film.mkv"), film);

    // No byte of the credential in any file of the data folder, nor in the log.
    EXPECT_EQ(files_holding(hosted.data_folder(), kToken), std::vector<std::string>{});
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

// Sets the process's umask for one test.
class Umask {
public:
    // umask returns the previous mask as it sets the new one, and the destructor puts that back.
    // The mask belongs to the whole process, so it also governs files the module creates on other
    // threads.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    // A copy would restore the saved mask a second time, possibly while another mask is meant to
    // be in force.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

TEST(DownloadFilesTest, FilesAndFoldersAreTheUsersAloneAndALinkAtTheTemporaryNameIsNotFollowed) {
    // With this mask a plain create gives folders 0755 and files at most 0644. The 0700 and 0600
    // expected at the end can then only come from the module, not from a strict environment.
    const Umask umask(022);
    FileServer server;
    const std::string body = sample_body(40'000);
    server.serve("/held.mkv", sample_body(50'000), FileServer::Mode::Held);
    server.serve("/target.mkv", body);
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    // Folders an earlier build made open to everyone.
    std::filesystem::create_directories(folder);
    // Confirms the starting point; had the folder been private already, the final mode check would
    // prove nothing.
    ASSERT_EQ(mode_of(folder), 0755u);
    TempDir elsewhere;
    const auto victim = elsewhere.path() / "victim.txt";
    write_file(victim, "not yours");

    ASSERT_TRUE(downloads.start(signed_in(), movie("Held"), std::nullopt, server.url("/held.mkv")));
    ASSERT_TRUE(downloads.start(signed_in(), movie("Target", "tt2"), std::nullopt, server.url("/target.mkv")));
    // While this download is held, the second one waits its turn and has not yet opened its
    // temporary file, so the link is in place first.
    ASSERT_TRUE(server.wait_first_piece("/held.mkv"));
    // Planted at the next download's temporary name while the first one runs.
    std::filesystem::create_symlink(victim, folder / "Target.part");
    server.release("/held.mkv");
    EXPECT_EQ(downloads.wait_for_endings(2), (std::vector<Ended>{{1, "done"}, {2, "done"}}));

    EXPECT_EQ(read_file(victim), "not yours");
    // symlink_status looks at the entry itself. A link renamed to the final name would pass a
    // check that follows links.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / "Target.mkv")));
    EXPECT_EQ(read_file(folder / "Target.mkv"), body);
    // Neither the planted link nor any temporary file may remain.
    EXPECT_EQ(folder_entries(folder), (std::set<std::string>{"Held.mkv", "Target.mkv"}));
    EXPECT_EQ(mode_of(folder / "Target.mkv"), 0600u);
    EXPECT_EQ(mode_of(folder / "Held.mkv"), 0600u);
    EXPECT_EQ(mode_of(folder), 0700u);
    // The parent was also created open by create_directories above, so it has to be tightened as
    // well.
    EXPECT_EQ(mode_of(folder.parent_path()), 0700u);
}

TEST(DownloadFilesTest, LongNamesAreCutToFitTheFileSystemWithRoomForATemporaryName) {
    FileServer server;
    server.serve("/a.webm", video_body("wide letters"));
    Downloads downloads;
    // Eighty letters of four bytes each (U+1D400), far beyond 255 bytes.
    std::string title;
    for (int i = 0; i < 80; ++i) title += "\xF0\x9D\x90\x80";
    ASSERT_TRUE(downloads.start(signed_in(), movie(title), std::nullopt, server.url("/a.webm")));
    EXPECT_EQ(downloads.wait_for_endings(1), (std::vector<Ended>{{1, "done"}}));

    const auto folder = downloads.folder(first_account());
    const auto entries = folder_entries(folder);
    ASSERT_EQ(entries.size(), 1u);
    const std::string name = *entries.begin();
    // The title is 80 * 4 = 320 bytes. It is cut to 55 letters, 220 bytes, which with ".webm"
    // makes 225. The cut falls between letters, so no multi-byte sequence is split.
    EXPECT_EQ(name, title.substr(0, 55 * 4) + ".webm");
    EXPECT_EQ(read_file(folder / name), video_body("wide letters"));
    // The highest number a name gets and a temporary name with a token still fit.
    const std::string numbered = numbered_stem(file_stem(title), 10'000) + ".webm";
    // The temporary ending takes 1 + 16 + 5 = 22 bytes. With 5 for ".webm", 255 - 22 - 5 = 228
    // bytes are left for the stem, so numbering may add at most 8 to the 220. Raising the cut
    // length would break this.
    EXPECT_LE(numbered.size() + std::string_view(".0123456789abcdef.part").size(), 255u);
    // Creating the file checks the limit against the real file system, not just by arithmetic.
    write_file(folder / (numbered + ".0123456789abcdef.part"), "fits");
    EXPECT_EQ(read_file(folder / (numbered + ".0123456789abcdef.part")), "fits");
}

} // namespace
} // namespace nortavine::downloads
