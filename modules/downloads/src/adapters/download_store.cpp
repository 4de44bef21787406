/*
 * Keeps the downloads table through plain SQL on the connection the caller passes in. A download
 * enters as queued, after a search for the same source and for a free file name, and its status is
 * then changed by id until the row is deleted. File names are settled against both the table and
 * the disk, because a queued row can own a name before its file exists. Storage errors are
 * returned to the caller at the first step that fails.
 */
#include "adapters/download_store.hpp"

#include "application/file_access.hpp"
#include "application/naming.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>

#include <set>
#include <system_error>

namespace nortavine::downloads {

namespace {

// In the second step the temporary table has no constraints, so it can hold the NULL addresses
// that the real table's NOT NULL would refuse; they go back as ''. Finished rows keep their status
// even then. The wipe takes the free pages times the page size: 1000 free pages of 4096 bytes make
// a blob of 4,096,000 zero bytes. Rows from before the third step get an empty source and are
// matched by address alone.
constexpr std::string_view kMigrations[] = {
    "-- Downloaded or queued files for this account.\n"
    "CREATE TABLE downloads (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    media_id TEXT NOT NULL,\n"
    "    episode TEXT NOT NULL,\n"
    "    title TEXT NOT NULL,\n"
    "    url TEXT NOT NULL,\n"
    "    path TEXT NOT NULL,\n"
    "    status TEXT NOT NULL CHECK (status IN ('queued', 'downloading', 'done', 'failed')),\n"
    "    message TEXT NOT NULL DEFAULT '',\n"
    "    created_unix INTEGER NOT NULL\n"
    ");\n",
    "-- Addresses used to carry the credentials of their servers (tokens, api keys, a provider's\n"
    "-- login); now they are references. Take the credentials out. An address that cannot do\n"
    "-- without them is cleared: its download fails unless it has finished (the file stays).\n"
    "-- Every row is written anew with freed space overwritten, so that no old copy stays.\n"
    "PRAGMA secure_delete = ON;\n"
    "CREATE TEMP TABLE downloads_cleaned (id, media_id, episode, title, url, path, status, message, created_unix);\n"
    "INSERT INTO temp.downloads_cleaned SELECT id, media_id, episode, title, address_without_credentials(url), path,\n"
    "    status, message, created_unix FROM downloads;\n"
    "UPDATE temp.downloads_cleaned SET status = 'failed',\n"
    "    message = 'its address held a password and had to be removed; start the download again'\n"
    "    WHERE url IS NULL AND status != 'done';\n"
    "DELETE FROM downloads;\n"
    "-- Pages freed before now still hold what they held: take them all once and give them back\n"
    "-- zeroed (at most 64 MiB of them).\n"
    "CREATE TABLE freed_pages_wipe (zeros BLOB);\n"
    "INSERT INTO freed_pages_wipe SELECT zeroblob(min((SELECT freelist_count FROM pragma_freelist_count())\n"
    "    * (SELECT page_size FROM pragma_page_size()), 67108864));\n"
    "DROP TABLE freed_pages_wipe;\n"
    "INSERT INTO downloads (id, media_id, episode, title, url, path, status, message, created_unix)\n"
    "    SELECT id, media_id, episode, title, COALESCE(url, ''), path, status, message, created_unix\n"
    "    FROM temp.downloads_cleaned;\n"
    "DROP TABLE temp.downloads_cleaned;\n",
    "-- What the source is apart from its address (a key of the add-on and the stream's own texts),\n"
    "-- so that a fresh signed link to the same stream is no new download; '' when the address\n"
    "-- alone says it.\n"
    "ALTER TABLE downloads ADD COLUMN source TEXT NOT NULL DEFAULT '';\n",
};

// Numbered names tried before giving up; far more than one title ever gets.
constexpr unsigned kMostNumberedNames = 10'000;

// Whether something is at `path`; a place that cannot be examined counts as taken.
bool occupied(const std::filesystem::path& path) {
    // symlink_status does not follow links, so a link with a missing target still counts as taken.
    // A missing file may be reported as an error or as the not_found type, and both mean the name
    // is free.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error) return error != std::errc::no_such_file_or_directory;
    return status.type() != std::filesystem::file_type::not_found;
}

// File names compare without case, so that a case-blind file system never sees two as one.
std::string name_key(const std::filesystem::path& stem) { return to_lower_full(path_text(stem)); }

} // namespace

std::span<const std::string_view> download_migrations() {
    return kMigrations;
}

std::expected<std::vector<DownloadRow>, StorageError> list_downloads(Database& db) {
    auto select = db.prepare(
        "SELECT id, media_id, episode, title, url, path, status, message FROM downloads ORDER BY id DESC");
    if (!select) return std::unexpected(select.error());
    std::vector<DownloadRow> rows;
    for (;;) {
        // A step has three outcomes: an error, false after the last row, or true with a row to
        // read.
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        DownloadRow read;
        // The indexes follow the column order of the SELECT above, so the two must change
        // together. Texts are copied because SQLite's column text lasts only until the next step.
        read.id = select->column_int64(0);
        read.media_id = std::string(select->column_text(1));
        read.episode = std::string(select->column_text(2));
        read.title = std::string(select->column_text(3));
        read.url = std::string(select->column_text(4));
        read.path = std::string(select->column_text(5));
        read.status = std::string(select->column_text(6));
        read.message = std::string(select->column_text(7));
        rows.push_back(std::move(read));
    }
    return rows;
}

std::expected<InsertedDownload, StorageError> insert_download(Database& db, const NewDownload& download) {
    // Immediate takes SQLite's write lock before the first read, so no other connection can add a
    // row between the searches below and the insert.
    auto transaction = db.transaction(TransactionMode::Immediate);
    if (!transaction) return std::unexpected(transaction.error());

    // The same source, on its way or finished with its file there, is not fetched twice.
    {
        // The test for a non-empty source keeps two rows without one from matching each other
        // through ''. Failed rows are not looked for, so a failed or cancelled download can be
        // started again.
        auto same = db.prepare("SELECT status, path FROM downloads WHERE media_id = ?1 AND episode = ?2 "
                               "AND (url = ?3 OR (?4 != '' AND source = ?4)) "
                               "AND status IN ('queued', 'downloading', 'done') ORDER BY id DESC");
        if (!same) return std::unexpected(same.error());
        same->bind(1, download.media_id).bind(2, download.episode).bind(3, download.url).bind(4, download.source);
        for (;;) {
            auto row = same->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            const std::string status(same->column_text(0));
            // A done row whose file is no longer there does not count; the loop goes on to older
            // rows, and if none fits the source is downloaded anew. A match returns with id 0 and
            // an empty path.
            if (status != kDone || own_download_file(download.folder, same->column_text(1))) {
                InsertedDownload found;
                found.already = status;
                return found;
            }
        }
    }

    // The stems of the rows' files in this folder (a file and its temporary file share one).
    std::set<std::string> taken;
    {
        // Rows of every status are read, as failed and queued ones hold their names too.
        auto select = db.prepare("SELECT path FROM downloads");
        if (!select) return std::unexpected(select.error());
        const auto folder = download.folder.lexically_normal();
        for (;;) {
            auto row = select->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            const std::filesystem::path path = std::filesystem::path(select->column_text(0)).lexically_normal();
            // Only the stem counts, whatever the extension: a row for Film.mkv makes a new
            // Film.mp4 take the next number. Both folders are normalised first, since the
            // comparison is by path text.
            if (path.parent_path() == folder) taken.insert(name_key(path.stem()));
        }
    }

    std::optional<std::filesystem::path> chosen;
    // Number 1 is the plain stem. If a row holds "film" and "Film (2).mkv" lies on disk, the third
    // round picks "Film (3)". The stem is cut from the full path again so that it is formed the
    // same way as those in the set.
    for (unsigned number = 1; number <= kMostNumberedNames && !chosen; ++number) {
        const std::string stem = numbered_stem(download.stem, number);
        const auto path = download.folder / fmt::format("{}.{}", stem, download.extension);
        if (taken.contains(name_key(path.stem())) || occupied(path) || occupied(temporary_path(path))) continue;
        chosen = path;
    }
    if (!chosen) return std::unexpected(StorageError{"no free file name for the download in its folder"});

    InsertedDownload inserted;
    inserted.path = path_text(*chosen);
    auto insert = db.prepare("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix, source) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, 'queued', ?6, ?7)");
    if (!insert) return std::unexpected(insert.error());
    insert->bind(1, download.media_id)
        .bind(2, download.episode)
        .bind(3, download.title)
        .bind(4, download.url)
        .bind(5, inserted.path)
        .bind(6, static_cast<std::int64_t>(download.created_unix))
        .bind(7, download.source);
    if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
    // Belongs to the latest insert on this connection, so it is read before any other statement
    // can insert.
    inserted.id = db.last_insert_rowid();
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return inserted;
}

std::expected<bool, StorageError> set_download_status(Database& db, std::int64_t id, std::string_view status,
                                                      std::string_view message) {
    auto update = db.prepare("UPDATE downloads SET status = ?1, message = ?2 WHERE id = ?3");
    if (!update) return std::unexpected(update.error());
    update->bind(1, status).bind(2, message).bind(3, id);
    if (auto ran = update->run(); !ran) return std::unexpected(ran.error());
    // SQLite counts rows matched, even when the values stay the same, so 0 means the row was
    // deleted in the meantime. The old status is not checked.
    return db.changes() > 0;
}

std::expected<bool, StorageError> delete_download_row(Database& db, std::int64_t id, std::string_view path) {
    auto transaction = db.transaction(TransactionMode::Immediate);
    if (!transaction) return std::unexpected(transaction.error());
    auto erase = db.prepare("DELETE FROM downloads WHERE id = ?1");
    if (!erase) return std::unexpected(erase.error());
    erase->bind(1, id);
    if (auto ran = erase->run(); !ran) return std::unexpected(ran.error());
    // Asked after the delete, so the row cannot find itself, and inside the same transaction, so
    // no row for this file can be added in between. An id that does not exist is no error.
    auto shared = path_in_use(db, path);
    if (!shared) return std::unexpected(shared.error());
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return *shared;
}

// Compares the exact text, so the path must be passed as it was stored.
std::expected<bool, StorageError> path_in_use(Database& db, std::string_view path) {
    auto select = db.prepare("SELECT 1 FROM downloads WHERE path = ?1 LIMIT 1");
    if (!select) return std::unexpected(select.error());
    select->bind(1, path);
    return select->step();
}

// For use while the row itself still exists, which path_in_use would count as well.
std::expected<bool, StorageError> path_in_use_elsewhere(Database& db, std::int64_t id, std::string_view path) {
    auto select = db.prepare("SELECT 1 FROM downloads WHERE path = ?1 AND id != ?2 LIMIT 1");
    if (!select) return std::unexpected(select.error());
    select->bind(1, path).bind(2, id);
    return select->step();
}

// Cannot tell a stale row from a running download, so it has to run before any download starts.
// Queued rows are left as they are.
std::expected<void, StorageError> fail_interrupted_downloads(Database& db) {
    auto update = db.prepare("UPDATE downloads SET status = 'failed', message = ?1 WHERE status = 'downloading'");
    if (!update) return std::unexpected(update.error());
    update->bind(1, kInterruptedMessage);
    return update->run();
}

} // namespace nortavine::downloads
