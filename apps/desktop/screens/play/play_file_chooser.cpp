// "Open file…": the file chooser over the source picker. It starts in the user's Videos folder
// and lists a folder's sub-folders and video files; a folder chosen opens, a file chosen plays
// as the household's own (through `play_local_file`, as a file URL), Back goes up a folder and
// at the top of the file system closes the chooser, back to the picker. The picker closing (a
// stream that started by itself, a file played) closes the chooser with it.
//
// Folders are read on the blocking pool, one listing at a time: leaving a folder cancels its
// listing, and a listing that lands for a folder left since is dropped by its number. Only the
// folders the household walks to are read, from the start folder down and up again; the rules
// (what is listed, the order, the cap, the start folder, the way up) are core/file_chooser.hpp.
#include "screens/play/play_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "screens/play/core/file_chooser.hpp"
#include "screens/play/file_chooser_rows.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace nortavine::desktop {

// One folder read for the chooser.
struct PlayScreen::FolderReading {
    std::string folder; // the folder read: the one asked for, or the start folder found
    bool readable = false;
    ChooserListing listing;
};

namespace {

constexpr log::Logger kLog("shell");

namespace fs = std::filesystem;

// What a listing needs: the folder, or "" for the start folder with the environment it is found
// from (read on the UI thread).
struct FolderAsk {
    std::string folder;
    std::string home;
    std::string config_home;
};

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool is_folder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The user-dirs file's text; none when it is missing, no regular file (a pipe would never end)
// or larger than the cap.
std::optional<std::string> read_user_dirs(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kUserDirsMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto read = static_cast<std::size_t>(in.gcount());
    if (read > kUserDirsMaxBytes || in.bad()) return std::nullopt;
    text.resize(read);
    return text;
}

std::string find_start_folder(const FolderAsk& ask) {
    std::optional<std::string> text;
    if (auto path = user_dirs_path(ask.config_home, ask.home)) text = read_user_dirs(*path);
    const std::optional<std::string_view> view = text ? std::optional<std::string_view>(*text) : std::nullopt;
    return chooser_start_folder(ask.home, view, is_folder);
}

ChooserEntryKind kind_of(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status status = entry.status(error); // links followed; a broken one is Other
    if (error) return ChooserEntryKind::Other;
    if (fs::is_directory(status)) return ChooserEntryKind::Folder;
    if (fs::is_regular_file(status)) return ChooserEntryKind::File;
    return ChooserEntryKind::Other;
}

// On the blocking pool: the folder's entries as the chooser lists them.
PlayScreen::FolderReading read_folder(const FolderAsk& ask) {
    PlayScreen::FolderReading reading;
    reading.folder = ask.folder.empty() ? find_start_folder(ask) : ask.folder;
    std::error_code error;
    fs::directory_iterator it(reading.folder, fs::directory_options::none, error);
    if (error) return reading;
    ChooserEntries entries;
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // Hidden entries are left out before their status is asked for.
        if (name.empty() || name.front() == '.') continue;
        const ChooserEntryKind kind = kind_of(*it);
        entries.add(std::move(name), kind);
    }
    if (error) return reading;
    reading.readable = true;
    reading.listing = std::move(entries).finish();
    return reading;
}

Task<PlayScreen::FolderReading> read_folder_on_pool(RuntimeHandle runtime, FolderAsk ask) {
    auto work = [ask] { return read_folder(ask); };
    auto read = co_await runtime.run_blocking(std::move(work));
    if (!read) {
        PlayScreen::FolderReading failed;
        failed.folder = ask.folder;
        co_return failed;
    }
    co_return std::move(*read);
}

} // namespace

// ---------------------------------------------------------------- signals

void PlayScreen::on_file_chooser_choose(int row) { choose_in_file_chooser(row); }
void PlayScreen::on_file_chooser_back() { file_chooser_back(); }
void PlayScreen::on_close_file_chooser() { close_file_chooser(); }

void PlayScreen::on_source_picker_open_changed() {
    if (!app_.root_value("sourcePickerOpen").toBool()) close_file_chooser();
}

// ---------------------------------------------------------------- the chooser

void PlayScreen::open_file_chooser() {
    if (!app_.ui_ready()) return;
    state_.chooser.open = true;
    list_chooser_folder({}, {});
    app_.set_root("fileChooserOpen", true);
}

void PlayScreen::list_chooser_folder(std::string folder, std::string came_from) {
    FileChooserState& chooser = state_.chooser;
    // The folder left goes with its listing.
    chooser.reads.cancel();
    chooser.reads = CancelSource();
    const std::uint64_t listing = ++chooser.listings;
    chooser.folder = folder;
    chooser.entries.clear();
    write_chooser_rows({});
    app_.set_root("fileChooserPath", QString::fromStdString(folder));
    app_.set_root("fileChooserMessage", QString());
    app_.set_root("fileChooserNote", QString());
    app_.set_root("fileChooserLoading", true);

    FolderAsk ask;
    ask.folder = std::move(folder);
    if (ask.folder.empty()) {
        ask.home = environment_value("HOME");
        ask.config_home = environment_value("XDG_CONFIG_HOME");
    }
    auto work = read_folder_on_pool(app_.host().runtime(), std::move(ask));
    QPointer<PlayScreen> self(this);
    auto landed = [self, listing, came_from = std::move(came_from)](TaskOutcome<FolderReading> outcome) {
        if (!self) return;
        FolderReading reading;
        if (outcome) reading = std::move(*outcome);
        else kLog.warning("a folder listing failed: {}", outcome.error().text);
        self->apply_chooser_listing(listing, came_from, std::move(reading));
    };
    app_.run_ui_task_outcome<FolderReading>(std::move(work), chooser.reads, std::move(landed));
}

void PlayScreen::apply_chooser_listing(std::uint64_t listing, const std::string& came_from, FolderReading reading) {
    FileChooserState& chooser = state_.chooser;
    if (!app_.ui_ready() || !chooser.open || chooser.listings != listing) return; // left since
    if (!reading.folder.empty()) chooser.folder = std::move(reading.folder);
    chooser.entries = reading.listing.entries;
    const int highlight = chooser_highlight(chooser.entries, came_from);
    std::string message;
    if (!reading.readable) message = std::string(kChooserUnreadableText);
    else if (chooser.entries.empty()) message = std::string(kChooserEmptyText);

    app_.set_root("fileChooserPath", QString::fromStdString(chooser.folder));
    write_chooser_rows(std::move(reading.listing.entries));
    app_.set_root("fileChooserMessage", QString::fromStdString(message));
    app_.set_root("fileChooserNote",
                  QString::fromStdString(chooser_left_out_line(chooser.entries.size(), reading.listing.left_out)));
    app_.set_root("fileChooserIndex", highlight);
    app_.set_root("fileChooserLoading", false);
    // Last: the chooser puts its highlight on `fileChooserIndex` as the count moves.
    if (chooser.listed < std::numeric_limits<int>::max()) ++chooser.listed;
    app_.set_root("fileChooserListed", chooser.listed);
}

void PlayScreen::write_chooser_rows(std::vector<ChooserEntry> rows) {
    FileChooserState& chooser = state_.chooser;
    if (!chooser.rows) {
        chooser.rows = new FileChooserRowModel(this);
        app_.set_root("fileChooserRows", QVariant::fromValue<QObject*>(chooser.rows.data()));
    }
    chooser.rows->set_rows(std::move(rows));
}

void PlayScreen::choose_in_file_chooser(int row) {
    FileChooserState& chooser = state_.chooser;
    if (!chooser.open || row < 0 || static_cast<std::size_t>(row) >= chooser.entries.size()) return;
    const ChooserEntry entry = chooser.entries[static_cast<std::size_t>(row)];
    std::string path = child_path(chooser.folder, entry.name);
    if (entry.folder) {
        list_chooser_folder(std::move(path), {});
        return;
    }
    // Names that are not UTF-8 would reach the player changed.
    if (!chooser_path_playable(path)) {
        app_.show_notice(utf8_text(kChooserNameUnplayableText));
        return;
    }
    const QString file_url = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    close_file_chooser();
    play_local_file(file_url);
}

void PlayScreen::file_chooser_back() {
    FileChooserState& chooser = state_.chooser;
    if (!chooser.open) return;
    std::optional<FolderUp> up = folder_up(chooser.folder);
    if (!up) {
        close_file_chooser();
        return;
    }
    list_chooser_folder(std::move(up->parent), std::move(up->from));
}

void PlayScreen::close_file_chooser() {
    FileChooserState& chooser = state_.chooser;
    const bool was_open = chooser.open;
    chooser.open = false;
    ++chooser.listings; // a listing on its way lands nowhere
    chooser.reads.cancel();
    chooser.reads = CancelSource();
    chooser.entries.clear();
    chooser.folder.clear();
    if (!was_open) return;
    write_chooser_rows({});
    app_.set_root("fileChooserLoading", false);
    app_.set_root("fileChooserOpen", false);
}

} // namespace nortavine::desktop
