/*
 * Presents an account's download rows to the household and carries out what it asks of them. The
 * rows feed three views: sources for the play menu, a list of finished titles, and a card whose
 * buttons carry ids such as "delete:7". Those ids come back to downloads_action, which reads the
 * rows afresh before it acts. Database and file work runs inside DatabaseWork callbacks that fill
 * locals of the waiting coroutine, so the callbacks must be awaited before those locals are used.
 * A finished row is offered for playing only when own_download_file accepts its file, the same
 * test that resolve_download makes.
 */
#include "application/offline.hpp"

#include "application/failure_words.hpp"
#include "application/file_access.hpp"
#include "application/naming.hpp"
#include "nortavine/log/log.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <map>
#include <system_error>

namespace nortavine::downloads {

namespace {

constexpr log::Logger kLog("downloads");

constexpr std::string_view kSignedInHelp =
    "Use Download in the play menu to save a title. Downloaded titles appear first in the play menu and work offline.";
constexpr std::string_view kSignedOutHelp = "Sign in to download titles for offline playback.";

// The account's rows, newest first; none when its database does not exist yet.
Task<std::expected<std::vector<DownloadRow>, StorageError>> account_rows(std::shared_ptr<DownloadsState> state,
                                                                        AccountId account) {
    std::vector<DownloadRow> rows;
    // The callback writes through a reference into this coroutine's frame, which stays alive
    // because the call is awaited below. If the callback is not run, `rows` stays empty and the
    // result is an empty list, not an error.
    DatabaseWork list = [&rows](Database& db) -> std::expected<void, StorageError> {
        auto listed = list_downloads(db);
        if (!listed) return std::unexpected(listed.error());
        rows = std::move(*listed);
        return {};
    };
    auto read = co_await state->with_existing_database(account, std::move(list));
    if (!read) co_return std::unexpected(std::move(read.error()));
    co_return rows;
}

// A signed 64-bit decimal: an optional sign, then digits only.
std::optional<std::int64_t> parse_download_id(std::string_view text) {
    std::string_view digits = text;
    if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
    // Looks at what follows one sign, so "+-5" is refused here; with its plus removed below,
    // from_chars would otherwise read it as -5.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    // from_chars accepts a minus but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Stopping short of the end refuses "12x"; a number beyond 64 bits sets `error`.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// Removes a file the module wrote into the account's folder. Anything else at the name (nothing,
// a link, a folder, a path that leads out of the folder) is left as it is. Answers the system's
// error number when the file is there and stays.
std::optional<int> remove_own_file(const std::filesystem::path& folder, const std::filesystem::path& file) {
    // A refused or missing file gives the same answer as a deleted one: nothing stands in the way
    // of removing the row.
    if (!own_download_file(folder, path_text(file))) return std::nullopt;
    // ENOENT means that the file went away between the check and this call, which is as good as
    // deleted.
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) return std::nullopt;
    return errno;
}

} // namespace

// Units are steps of 1024, rounded to the nearest: 1536 bytes give (1536 + 512) / 1024 = "2 KB".
// One byte would round to 0 and is raised to "1 KB"; only an empty file reads "0 KB".
std::string size_text(std::uint64_t bytes) {
    // Under a megabyte in kilobytes, so that a small file never reads as "0 MB".
    if (bytes < 1'048'576) return fmt::format("{} KB", bytes == 0 ? 0 : std::max<std::uint64_t>(1, (bytes + 512) / 1024));
    const double mebibytes = static_cast<double>(bytes) / 1'048'576.0;
    // 1536 mebibytes read "1.5 GB"; anything below 1024 is shown in whole megabytes.
    if (mebibytes >= 1024.0) return fmt::format("{:.1f} GB", mebibytes / 1024.0);
    return fmt::format("{:.0f} MB", mebibytes);
}

std::vector<std::string> card_titles(const std::vector<DownloadRow>& rows) {
    // Rows come newest first; the oldest of a name keeps it as it is.
    std::map<std::string, unsigned, std::less<>> seen;
    std::vector<std::string> titles(rows.size());
    // Walks from the oldest row to the newest while filling `titles` by the row's own index. Three
    // rows named "Heat" come out, newest first, as "Heat (3)", "Heat (2)", "Heat", so a new
    // download does not renumber those already listed. Testing before the decrement lets the
    // unsigned index stop at zero and copes with an empty list.
    for (std::size_t i = rows.size(); i-- > 0;) {
        const unsigned number = ++seen[rows[i].title];
        titles[i] = number == 1 ? rows[i].title : fmt::format("{} ({})", rows[i].title, number);
    }
    return titles;
}

// Expects the title as it is to be shown, already numbered by downloads_card. The tests run from
// the passing states to the final ones, and a status that none of them names ends as a failure.
std::pair<std::string, std::optional<CardAction>> card_entry(const DownloadRow& row,
                                                             const std::optional<TransferProgress>& progress,
                                                             bool cancelling) {
    const std::string& title = row.title;
    // The id is what downloads_action later splits at its colon. "Clear" and "Delete" are two
    // labels for the same "delete" verb.
    auto action = [&](std::string_view verb, std::string_view label) {
        return CardAction{fmt::format("{}:{}", verb, row.id), fmt::format("{} {}", label, title), false};
    };
    // No button is offered while a stop is under way. The status is tested too, so that a request
    // that came too late does not hide a finished or failed row.
    if (cancelling && (row.status == kQueued || row.status == kDownloading))
        return {title + ": cancelling\u2026", std::nullopt};
    if (row.status == kQueued) return {title + ": waiting", std::nullopt};
    if (row.status == kDownloading) {
        std::string line;
        // The row says it is downloading, but no progress has been recorded for it yet.
        if (!progress) {
            line = title + ": starting\u2026";
        } else if (progress->total && *progress->total > 0) {
            // Whole-number division rounds down, so 999 of 1000 bytes read 99% and 100% waits for
            // the last byte. The test above keeps a total of zero out of the division.
            const std::uint64_t percent = progress->received * 100 / *progress->total;
            line = fmt::format("{}: {}% of {}", title, percent, size_text(*progress->total));
        } else {
            // Without a usable total there is no percentage, so the line shows what has arrived so
            // far.
            line = fmt::format("{}: {}", title, size_text(progress->received));
        }
        return {std::move(line), action("cancel", "Cancel")};
    }
    if (row.status == kDone) return {title + ": ready offline", action("delete", "Delete")};
    // The household stopped it: nothing failed.
    if (row.message == kCancelledMessage) return {title + ": cancelled", action("delete", "Clear")};
    return {fmt::format("{}: failed ({})", title, shown_failure(row.message)), action("delete", "Clear")};
}

// `row` must carry the stored title, because series_title_of looks for the stored " S01E05" at its
// end; the numbered title for the label comes in separately as `shown_title`.
std::optional<CardAction> open_action(const DownloadRow& row, std::string_view shown_title) {
    if (row.status != kDone) return std::nullopt;
    auto id = parse_media_id(row.media_id);
    if (!id) return std::nullopt;
    CardTitleLink link;
    link.title.title = row.title;
    link.title.kind = MediaKind::Movie;
    if (!row.episode.empty()) {
        const auto numbers = read_episode_text(row.episode);
        // Without readable numbers there is no telling which episode to open, so the row gets no
        // Open button rather than a link to a film.
        if (!numbers) return std::nullopt;
        // Copies the id, which is moved into the title only further down; the order matters.
        link.episode = EpisodeRef{*id, numbers->first, numbers->second};
        link.title.kind = MediaKind::Series;
        // The row keeps the series' title with the episode added: the page is the series'.
        if (auto series = series_title_of(row.title, numbers->first, numbers->second)) link.title.title = std::move(*series);
    }
    link.title.id = std::move(*id);
    CardAction action{fmt::format("open:{}", row.id), fmt::format("Open {}", shown_title), false};
    action.opens = std::move(link);
    return action;
}

Task<ServiceOutcome<std::vector<SourceEntry>>> offline_sources(std::shared_ptr<DownloadsState> state,
                                                               IdentityState identity, MediaRef title,
                                                               std::optional<EpisodeRef> episode) {
    using Outcome = ServiceOutcome<std::vector<SourceEntry>>;
    if (!identity.account_id()) co_return Outcome::empty();
    const std::string media_id = fmt_media_id(title.id);
    // Empty for a film, which then matches just the rows stored without an episode.
    const std::string wanted_episode = episode_text(episode);
    // The rows are read and their files looked at on the blocking pool.
    std::vector<SourceEntry> entries;
    const AccountId account = *identity.account_id();
    const std::filesystem::path folder = state->downloads_folder(account);
    // The captured references point into this coroutine's frame and stay valid until the await
    // below returns.
    DatabaseWork find = [&media_id, &wanted_episode, &entries, &account,
                         &folder](Database& db) -> std::expected<void, StorageError> {
        auto rows = list_downloads(db);
        if (!rows) return std::unexpected(rows.error());
        for (const auto& row : *rows) {
            // The ids are compared in their text forms, so the row must have been stored with the
            // same fmt_media_id and episode_text forms.
            if (row.status != kDone || row.media_id != media_id || row.episode != wanted_episode) continue;
            // Offered only when its reference will play.
            if (!own_download_file(folder, row.path)) continue;
            entries.push_back(offline_source(account, row));
        }
        return {};
    };
    auto found = co_await state->with_existing_database(account, std::move(find));
    // A failed read is answered like a title without downloads, so the caller sees no error.
    if (!found || entries.empty()) co_return Outcome::empty();
    co_return std::move(entries);
}

SourceEntry offline_source(const AccountId& account, const DownloadRow& row) {
    SourceEntry entry;
    // The part before '#' is no web address, so source_key gives "" for this entry.
    entry.key = fmt::format("download#{}", row.id);
    entry.provider = "Downloads";
    entry.name = "Downloaded \u00b7 Plays offline";
    // What the household reads on the row: the name it was saved under, never where the file is.
    entry.title = shown_title(row.title, row.episode);
    entry.url = download_reference(account, row.id);
    return entry;
}

// Gives one entry for each episode text, or a single one for a film, taken from the newest row
// whose file passes the check.
Task<ServiceOutcome<std::vector<FinishedDownload>>> finished_downloads(std::shared_ptr<DownloadsState> state,
                                                                      IdentityState identity, MediaId title) {
    using Outcome = ServiceOutcome<std::vector<FinishedDownload>>;
    const auto account = identity.account_id();
    if (!account) co_return Outcome::empty();
    const std::string media_id = fmt_media_id(title);
    std::vector<FinishedDownload> finished;
    // The episode texts already taken; the empty text stands for the film.
    std::vector<std::string> seen;
    const std::filesystem::path folder = state->downloads_folder(*account);
    DatabaseWork find = [&media_id, &title, &finished, &seen, &folder](Database& db) -> std::expected<void, StorageError> {
        auto rows = list_downloads(db);
        if (!rows) return std::unexpected(rows.error());
        for (const auto& row : *rows) {
            if (row.status != kDone || row.media_id != media_id) continue;
            // Rows come newest first, so an older copy of an episode already taken is passed over.
            if (std::ranges::find(seen, row.episode) != seen.end()) continue;
            std::optional<EpisodeRef> episode;
            if (!row.episode.empty()) {
                const auto numbers = read_episode_text(row.episode);
                if (!numbers) continue;
                episode = EpisodeRef{title, numbers->first, numbers->second};
            }
            if (!own_download_file(folder, row.path)) continue;
            // Noted only after the file check: a newer row whose file is gone must not hide an
            // older one that still plays.
            seen.push_back(row.episode);
            finished.push_back(FinishedDownload{std::move(episode), shown_title(row.title, row.episode)});
        }
        return {};
    };
    auto found = co_await state->with_existing_database(*account, std::move(find));
    if (!found || finished.empty()) co_return Outcome::empty();
    // Sorts by number, so episode 10 follows episode 2, which a sort by text would reverse. An
    // entry without an episode counts as 0:0 and comes first among later numbers.
    std::ranges::stable_sort(finished, [](const FinishedDownload& a, const FinishedDownload& b) {
        const auto key = [](const FinishedDownload& d) {
            return d.episode ? std::pair(d.episode->season, d.episode->episode) : std::pair(0u, 0u);
        };
        return key(a) < key(b);
    });
    co_return std::move(finished);
}

Task<ServiceResult<ConnectionCard>> downloads_card(std::shared_ptr<DownloadsState> state, IdentityState identity) {
    ConnectionCard card;
    card.title = "Downloads";
    const auto account = identity.account_id();
    if (!account) {
        card.description = std::string(kSignedOutHelp);
        co_return card;
    }
    auto rows = co_await account_rows(state, *account);
    // Rows that could not be read leave the list empty, and the card then looks like that of an
    // account without downloads.
    std::vector<DownloadRow> listed = rows ? std::move(*rows) : std::vector<DownloadRow>();
    const auto progress = state->progress_snapshot();

    card.description = std::string(kSignedInHelp);
    card.connected = !listed.empty();
    // The rows as the household reads them: the episode's numbers in the app's form.
    std::vector<DownloadRow> shown = listed;
    // Done before numbering, so that card_titles counts repeats among the titles as they are read.
    // `listed` keeps the stored form for open_action.
    for (DownloadRow& row : shown) row.title = shown_title(row.title, row.episode);
    // Numbers all the rows, not just those the card has room for, so a row's number also counts
    // older ones of its name that are not shown.
    const std::vector<std::string> titles = card_titles(shown);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < listed.size() && i < kCardRows; ++i) {
        DownloadRow row = listed[i];
        row.title = titles[i];
        std::optional<TransferProgress> live;
        // A row without a live transfer leaves `live` empty, which card_entry shows as starting if
        // the row is downloading.
        if (auto found = progress.find(DownloadKey{*account, row.id}); found != progress.end()) live = found->second;
        auto [line, action] = card_entry(row, live, state->cancel_requested(DownloadKey{*account, row.id}));
        // Each download is a row of the card: its line with its own buttons.
        CardEntry entry{fmt::format("download:{}", row.id), line, {}};
        // The entry has taken its copy of the line above, so the original can be moved here.
        lines.push_back(std::move(line));
        // Open is added ahead of Cancel, Delete or Clear. The entry refers to its buttons by id
        // while the card holds the actions themselves, so the id is copied before the action is
        // moved.
        if (auto open = open_action(listed[i], row.title)) {
            entry.actions.push_back(open->id);
            card.actions.push_back(std::move(*open));
        }
        if (action) {
            entry.actions.push_back(action->id);
            card.actions.push_back(std::move(*action));
        }
        card.entries.push_back(std::move(entry));
        // Rows beyond kCardRows do not count here.
        if (row.status == kQueued || row.status == kDownloading) card.waiting = true;
    }
    if (lines.empty()) card.status = "Nothing downloaded yet.";
    // Repeats the entries' lines as one text, with a line break between them.
    for (const auto& line : lines) {
        if (!card.status.empty()) card.status += '\n';
        card.status += line;
    }
    co_return card;
}

// Handles the "cancel" and "delete" ids that card_entry makes. The row is looked up before the
// verb is judged, so an unknown verb on a row that no longer exists is answered as gone.
Task<ServiceResult<std::string>> downloads_action(std::shared_ptr<DownloadsState> state, IdentityState identity,
                                                  std::string action_id) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(make_request_error("Not signed in."));
    const auto colon = action_id.find(':');
    if (colon == std::string::npos) co_return std::unexpected(make_request_error("Unknown action."));
    const std::string verb = action_id.substr(0, colon);
    const auto id = parse_download_id(std::string_view(action_id).substr(colon + 1));
    if (!id) co_return std::unexpected(make_request_error("Unknown download."));

    auto rows = co_await account_rows(state, *account);
    if (!rows) co_return std::unexpected(storage_error_for_user(std::move(rows.error())));
    // Searches the signed-in account's rows alone, so an id from another account's list cannot
    // reach that account's download.
    const auto row = std::ranges::find(*rows, *id, &DownloadRow::id);
    if (row == rows->end())
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That download is gone."));
    const DownloadKey key{*account, *id};
    const std::string title = shown_title(row->title, row->episode);

    if (verb == "cancel") {
        // This just records the request and answers at once; the row is not changed here.
        state->request_cancel(key);
        co_return "Cancelling " + title + ".";
    }
    if (verb != "delete") co_return std::unexpected(make_request_error("Unknown action."));

    // A download still queued or running stops too, so that no file of a deleted row is
    // left behind when the worker gets to it (the worker clears what it wrote).
    const bool running = row->status == kQueued || row->status == kDownloading;
    // The request goes out before the row is erased, so that the worker can learn of it while the
    // row still exists.
    if (running) state->request_cancel(key);
    const std::int64_t row_id = *id;
    const std::string path = row->path;
    // A finished row leaves its file; one that did not finish, what it received.
    const std::filesystem::path file =
        row->status == kDone ? std::filesystem::path(path) : temporary_path(std::filesystem::path(path));
    const std::filesystem::path folder = state->downloads_folder(*account);
    // Carries the system's error number out of the callback, apart from storage errors.
    std::optional<int> refused;
    // The file goes first and the row after it: the other way round, a file that refuses to go
    // would be left with no row to delete it by. If erasing the row fails after the file has gone,
    // a second try still works, because a missing file does not count as refused.
    DatabaseWork erase = [row_id, running, &path, &file, &folder, &refused](Database& db) -> std::expected<void, StorageError> {
        // A file another row names stays with it.
        auto shared = path_in_use_elsewhere(db, row_id, path);
        if (!shared) return std::unexpected(shared.error());
        // For a queued or running row the file is left alone, since the worker may still be
        // writing it.
        if (!*shared && !running) {
            refused = remove_own_file(folder, file);
            // The row stays with its file, so that the household can try again.
            if (refused) return {};
        }
        // Reached when the file is gone, was not ours to remove, is shared with another row, or is
        // left to the worker.
        auto erased = delete_download_row(db, row_id, path);
        if (!erased) return std::unexpected(erased.error());
        return {};
    };
    auto erased = co_await state->with_database(*account, std::move(erase));
    // Storage errors are answered first; `refused` is set only when the callback itself ended
    // without one.
    if (!erased) co_return std::unexpected(storage_error_for_user(std::move(erased.error())));
    if (refused) {
        // The system's words go to the log, while the household gets the phrase that file_problem
        // picks for the same number.
        kLog.warning("download {} was kept: its file could not be deleted: {}", row_id,
                     std::generic_category().message(*refused));
        co_return std::unexpected(make_service_error(
            ServiceErrorKind::Failed, removal_refused_notice(title, folder, file_problem(*refused))));
    }
    co_return "Removed " + title + ".";
}

} // namespace nortavine::downloads
