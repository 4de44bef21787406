// Which file a finished download's reference plays: the module's own file in the account's
// downloads folder, and nothing else on the disk, however the row's path or the folder try to
// lead elsewhere.
#include "application/file_access.hpp"
#include "test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace nortavine::downloads {
namespace {

using namespace downloads_testing;

// Puts files, links, a folder and a pipe on the real disk, adds rows that point at them, and
// checks what resolve answers for each row's reference. The first test varies the row's path and
// status, the second the identity and the text of the reference, the third the downloads folder
// itself. Each expected answer is a whole result, so the kind of an error is compared as well as
// its sentence.
const std::string kRefused = "This downloaded file can't be played.";
const std::string kMissing = "The downloaded file is missing. Delete it under Settings, Downloads, and download it again.";

TEST(DownloadFileAccessTest, OnlyTheModulesOwnFinishedFileIsAnswered) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    const auto data = downloads.data_folder();
    TempDir elsewhere;
    const auto outside = elsewhere.path();
    write_file(folder / "Heat.mkv", "film");
    // The files outside the folder really exist, so their refusal can only come from where they
    // lie: a path inside the folder with no file behind it gets kMissing instead.
    write_file(outside / "Secret.mkv", "not a download");
    write_file(data / "escape.mkv", "in the data folder, not in the downloads");
    std::filesystem::create_symlink(outside / "Secret.mkv", folder / "Link out.mkv");
    std::filesystem::create_symlink(folder / "Heat.mkv", folder / "Link in.mkv");
    std::filesystem::create_symlink(folder / "Heat.mkv", outside / "Into.mkv");
    // "sub" looks like a folder of this account but leads to `outside`, so a path through it
    // passes a comparison of texts and still reaches a file elsewhere.
    std::filesystem::create_directory_symlink(outside, folder / "sub");
    std::filesystem::create_directories(folder / "Folder.mkv");
    // Opening a pipe for reading normally blocks until something writes to it, so a check that
    // opened the file before looking at its type would hang here.
    ASSERT_EQ(::mkfifo((folder / "Pipe.mkv").c_str(), 0600), 0);
    // The other account's folder lies beside this one's.
    write_file(downloads.folder(second_account()) / "Theirs.mkv", "theirs");
    const std::string other = fmt_account_id(second_account());
    // The expected answer is resolved too, since the temporary directory may itself lie behind a
    // link and its plain path would then not match.
    const auto real = [](const std::filesystem::path& path) { return std::filesystem::canonical(path).string(); };

    struct Case {
        const char* what;
        std::string path;
        std::string status;
        ServiceResult<std::string> answer;
    };
    // The return type is written out because std::unexpected alone is not a ServiceResult; the
    // lambda converts it to the type the field holds.
    const auto refused = [](const std::string& sentence, ServiceErrorKind kind) -> ServiceResult<std::string> {
        return std::unexpected(make_service_error(kind, sentence));
    };
    // Each case departs from the first in its path or its status. The last two point at the good
    // Heat.mkv, so there the status alone causes the refusal.
    const Case cases[] = {
        {"its own finished file", path_text(folder / "Heat.mkv"), "done", real(folder / "Heat.mkv")},
        // Read as text it stays inside; the system takes ".." after the link to `outside`'s parent.
        {"'.' and '..' that seem to stay inside", path_text(folder / "." / "sub" / ".." / "Heat.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a file elsewhere", path_text(outside / "Secret.mkv"), "done", refused(kRefused, ServiceErrorKind::Invalid)},
        {"'..' out to the data folder", path_text(folder / ".." / ".." / "escape.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"'..' into the other account's folder", path_text(folder / ".." / other / "Theirs.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a link in the folder to a file elsewhere", path_text(folder / "Link out.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a link in the folder to its own file", path_text(folder / "Link in.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a link elsewhere into the folder", path_text(outside / "Into.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a folder of the path that links out", path_text(folder / "sub" / "Secret.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a folder", path_text(folder / "Folder.mkv"), "done", refused(kRefused, ServiceErrorKind::Invalid)},
        {"a pipe", path_text(folder / "Pipe.mkv"), "done", refused(kRefused, ServiceErrorKind::Invalid)},
        {"a file: address", "file://" + path_text(folder / "Heat.mkv"), "done",
         refused(kRefused, ServiceErrorKind::Invalid)},
        {"a relative path", "Heat.mkv", "done", refused(kRefused, ServiceErrorKind::Invalid)},
        {"an empty path", "", "done", refused(kRefused, ServiceErrorKind::Invalid)},
        {"a file removed by hand", path_text(folder / "Gone.mkv"), "done", refused(kMissing, ServiceErrorKind::NotFound)},
        {"a download still on its way", path_text(folder / "Heat.mkv"), "downloading",
         refused("This download hasn't finished yet.", ServiceErrorKind::NotFound)},
        {"a failed download", path_text(folder / "Heat.mkv"), "failed",
         refused("This download hasn't finished yet.", ServiceErrorKind::NotFound)},
    };
    for (const Case& c : cases) {
        // Rows pile up from case to case, several with the same path, but each reference carries
        // the id just given, so earlier rows do not affect the answer.
        const auto id = downloads.add_row(first_account(), stored_row("Heat", c.status, c.path));
        EXPECT_EQ(downloads.resolve(signed_in(), download_reference(first_account(), id)), c.answer) << c.what;
    }
    // Nothing the refusals looked at was changed.
    EXPECT_EQ(read_file(outside / "Secret.mkv"), "not a download");
    EXPECT_EQ(read_file(folder / "Heat.mkv"), "film");
}

TEST(DownloadFileAccessTest, TheReferenceNamesADownloadOfTheSignedInAccount) {
    Downloads downloads;
    const auto folder = downloads.folder(first_account());
    write_file(folder / "Heat.mkv", "film");
    const auto id = downloads.add_row(first_account(), stored_row("Heat", "done", path_text(folder / "Heat.mkv")));
    const std::string mine = download_reference(first_account(), id);
    const std::string account = fmt_account_id(first_account());
    // One answer serves each malformed reference, whatever is wrong with it; a well-formed one
    // that cannot be played gets a sentence of its own.
    const auto invalid = std::unexpected(make_request_error("This download's address isn't one this app made."));
    const auto not_found = [](const char* sentence) -> ServiceResult<std::string> {
        return std::unexpected(make_service_error(ServiceErrorKind::NotFound, sentence));
    };
    struct Case {
        IdentityState who;
        std::string reference;
        ServiceResult<std::string> answer;
    };
    // The scheme is read without regard to case, but the id must be digits and nothing else: "+1"
    // and "1?x=1" are invalid although a lenient number reader would take 1 from both. The next id
    // after the row's is well formed, so it answers that the download is gone.
    const Case cases[] = {
        {with_profile(), mine, std::filesystem::canonical(folder / "Heat.mkv").string()},
        {signed_in(), "DOWNLOAD://" + account + "/" + std::to_string(id),
         std::filesystem::canonical(folder / "Heat.mkv").string()},
        {IdentityState::anonymous(), mine, not_found("Sign in to play your downloads.")},
        {signed_in_other(), mine, not_found("This download belongs to another account.")},
        {signed_in(), download_reference(first_account(), id + 1), not_found("That download is gone.")},
        {signed_in(), "download://" + account + "/+1", invalid},
        {signed_in(), "download://" + account + "/1?x=1", invalid},
        {signed_in(), "download://" + account + "//1", invalid},
        {signed_in(), "download://" + account + "/1/../1", invalid},
        {signed_in(), "download:///1", invalid},
        {signed_in(), "download://not-an-account/1", invalid},
        {signed_in(), "plex://" + account + "/1", invalid},
    };
    for (const Case& c : cases) EXPECT_EQ(downloads.resolve(c.who, c.reference), c.answer) << c.reference;
}

TEST(DownloadFileAccessTest, ADownloadsFolderMovedBehindALinkStillServesItsFiles) {
    Downloads downloads;
    TempDir moved;
    const auto folder = downloads.folder(second_account());
    // Only the parent is created: the link takes the folder's own name, and making it would fail
    // if a folder already stood there.
    std::filesystem::create_directories(folder.parent_path());
    std::filesystem::create_directory_symlink(moved.path(), folder);
    write_file(moved.path() / "Heat.mkv", "film");
    const auto id = downloads.add_row(second_account(), stored_row("Heat", "done", path_text(folder / "Heat.mkv")));
    // The row names the file through the link and the answer names it under `moved`. A link
    // standing for the whole folder is therefore accepted, while the first test refuses links
    // below it.
    EXPECT_EQ(downloads.resolve(signed_in_other(), download_reference(second_account(), id)),
              ServiceResult<std::string>(std::filesystem::canonical(moved.path() / "Heat.mkv").string()));
}

} // namespace
} // namespace nortavine::downloads
