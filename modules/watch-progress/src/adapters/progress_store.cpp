/*
 * Stores playback progress in one SQLite table with a row per profile, title and episode, and
 * turns the rows back into entries. Each call prepares its own statement on the database it is
 * given, and the first storage error is handed to the caller. An empty profile stands for the
 * account's own scope and an empty episode for a film, and queries and writes both depend on these
 * two marks. Rules about which write wins are kept in the SQL itself, so a write that is held back
 * still counts as a success.
 */
#include "adapters/progress_store.hpp"

#include "nortavine/contracts/services/progress.hpp"

#include <sqlite3.h>

#include <charconv>
#include <limits>
#include <utility>

namespace nortavine::watch_progress {

namespace {

// The empty texts are used instead of NULL because SQLite treats NULLs in a key as different from
// each other, which would let a film have several rows. A NULL duration means that the length is
// not known.
constexpr std::string_view kMigration1 =
    "-- Playback positions. profile is '' for the account's default scope;\n"
    "-- episode is '' for movies, otherwise 'season:episode'.\n"
    "CREATE TABLE progress (\n"
    "    profile TEXT NOT NULL,\n"
    "    media_id TEXT NOT NULL,\n"
    "    episode TEXT NOT NULL,\n"
    "    kind TEXT NOT NULL,\n"
    "    title TEXT NOT NULL,\n"
    "    year TEXT,\n"
    "    poster TEXT,\n"
    "    position_ms INTEGER NOT NULL,\n"
    "    duration_ms INTEGER,\n"
    "    finished INTEGER NOT NULL DEFAULT 0,\n"
    "    updated_unix INTEGER NOT NULL,\n"
    "    PRIMARY KEY (profile, media_id, episode)\n"
    ");\n"
    "CREATE INDEX progress_recent ON progress (profile, updated_unix DESC);\n";

// The connection must have the SQL function address_without_credentials registered before this
// runs. Row ids are carried over because the queries use them to settle equal times. The blob
// takes as many bytes as the free pages hold: 100 pages of 4096 bytes give 409,600, and the cap is
// 67,108,864.
constexpr std::string_view kMigration2 =
    "-- Posters used to carry the credentials of their servers (tokens, api keys, a provider's\n"
    "-- login); now they are references. Take the credentials out; a poster that cannot do\n"
    "-- without them goes. Every row is written anew (row ids kept) with freed space\n"
    "-- overwritten, so that no old copy stays.\n"
    "PRAGMA secure_delete = ON;\n"
    "CREATE TEMP TABLE progress_cleaned (row_id, profile, media_id, episode, kind, title, year, poster,\n"
    "    position_ms, duration_ms, finished, updated_unix);\n"
    "INSERT INTO temp.progress_cleaned SELECT rowid, profile, media_id, episode, kind, title, year,\n"
    "    address_without_credentials(poster), position_ms, duration_ms, finished, updated_unix FROM progress;\n"
    "DELETE FROM progress;\n"
    "-- Pages freed before now still hold what they held: take them all once and give them back\n"
    "-- zeroed (at most 64 MiB of them).\n"
    "CREATE TABLE freed_pages_wipe (zeros BLOB);\n"
    "INSERT INTO freed_pages_wipe SELECT zeroblob(min((SELECT freelist_count FROM pragma_freelist_count())\n"
    "    * (SELECT page_size FROM pragma_page_size()), 67108864));\n"
    "DROP TABLE freed_pages_wipe;\n"
    "INSERT INTO progress (rowid, profile, media_id, episode, kind, title, year, poster, position_ms, duration_ms,\n"
    "    finished, updated_unix)\n"
    "    SELECT row_id, profile, media_id, episode, kind, title, year, poster, position_ms, duration_ms, finished,\n"
    "    updated_unix FROM temp.progress_cleaned;\n"
    "DROP TABLE temp.progress_cleaned;\n";

// The order matters: the second step reads the table that the first one creates.
constexpr std::array<std::string_view, 2> kMigrations{kMigration1, kMigration2};

// entry_of reads these columns by number, from media_id at 0 to updated_unix at 9, so a change of
// order here has to be made there too. It is a macro so that the text can be joined to the
// literals around it.
#define NORTAVINE_PROGRESS_COLUMNS                                                                                    \
    "media_id, episode, kind, title, year, poster, position_ms, duration_ms, finished, updated_unix"

constexpr std::string_view kReadEntry = "SELECT " NORTAVINE_PROGRESS_COLUMNS
                                        " FROM progress WHERE profile = ?1 AND media_id = ?2 AND episode = ?3";
// Leaves out the film row and gives the newest episode first. Times are whole numbers and can be
// equal, and then the row id decides.
constexpr std::string_view kReadEpisodes =
    "SELECT " NORTAVINE_PROGRESS_COLUMNS
    " FROM progress WHERE profile = ?1 AND media_id = ?2 AND episode != '' ORDER BY updated_unix DESC, rowid DESC";
// Per title, the newest row that marks a place (finished, or at ?2 ms or past it); the titles in
// the order of their newest row of any kind, so a title just played stays in front.
#define NORTAVINE_PROGRESS_NEWEST(column)                                                                             \
    "(SELECT r." column " FROM progress r WHERE r.profile = p.profile AND r.media_id = p.media_id "                   \
    "ORDER BY r.updated_unix DESC, r.rowid DESC LIMIT 1)"
// Example: episode 4 was finished at time 100 and episode 5 was opened at time 200 but left before
// ?2. The row given is that of episode 4, while the title is sorted by 200. A title with no row
// that marks a place is left out, and as each title gives one row at most, the limit counts
// titles.
constexpr std::string_view kReadLatest =
    "SELECT " NORTAVINE_PROGRESS_COLUMNS " FROM progress p WHERE profile = ?1\n"
    "                     AND p.rowid = (SELECT q.rowid FROM progress q WHERE q.profile = p.profile AND q.media_id = "
    "p.media_id AND (q.finished = 1 OR q.position_ms >= ?2) ORDER BY q.updated_unix DESC, q.rowid DESC LIMIT 1)\n"
    "                     ORDER BY " NORTAVINE_PROGRESS_NEWEST("updated_unix") " DESC, " NORTAVINE_PROGRESS_NEWEST(
        "rowid") " DESC LIMIT 40";
#undef NORTAVINE_PROGRESS_NEWEST
#undef NORTAVINE_PROGRESS_COLUMNS

constexpr std::string_view kReadMovieFinished =
    "SELECT finished FROM progress WHERE profile = ?1 AND media_id = ?2 AND episode = ''";
// The conditions at the end apply to an existing row only; a first write goes in regardless. With
// ?12 set, an equal time does not replace. With ?13 set, an unfinished row at ?14 or later is left
// alone. Example: a row at 600,000 of 1,200,000 ms that is marked finished without a duration
// keeps both numbers. Kind and year stay as first written.
constexpr std::string_view kWrite =
    "INSERT INTO progress (profile, media_id, episode, kind, title, year, poster, position_ms, duration_ms, finished, "
    "updated_unix)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)\n"
    "             ON CONFLICT (profile, media_id, episode) DO UPDATE SET\n"
    "                position_ms = CASE WHEN excluded.finished = 1 AND excluded.duration_ms IS NULL THEN "
    "progress.position_ms ELSE excluded.position_ms END,\n"
    "                duration_ms = COALESCE(excluded.duration_ms, progress.duration_ms),\n"
    "                finished = excluded.finished, updated_unix = excluded.updated_unix,\n"
    "                title = excluded.title, poster = excluded.poster\n"
    "             WHERE (?12 = 0 OR excluded.updated_unix > progress.updated_unix)\n"
    "               AND NOT (?13 = 1 AND progress.finished = 0 AND progress.position_ms >= ?14)";
constexpr std::string_view kDeleteMovie = "DELETE FROM progress WHERE profile = ?1 AND media_id = ?2 AND episode = ''";
// Covers the film row and the episodes of a title alike; finished rows stay.
constexpr std::string_view kDeleteUnfinished =
    "DELETE FROM progress WHERE profile = ?1 AND media_id = ?2 AND finished = 0";
// Rows go to the account's scope and also stay in the profile. On a clash the account's row gives
// way only to a strictly newer one, so equal times keep what is there and a second copy changes
// nothing. A SELECT that feeds ON CONFLICT needs a WHERE, as SQLite could otherwise take ON for
// part of a join.
constexpr std::string_view kCopyProfile =
    "INSERT INTO progress (profile, media_id, episode, kind, title, year, poster, position_ms, duration_ms, finished, "
    "updated_unix)\n"
    "                     SELECT '', media_id, episode, kind, title, year, poster, position_ms, duration_ms, "
    "finished, updated_unix\n"
    "                     FROM progress WHERE profile = ?1 AND true\n"
    "                     ON CONFLICT (profile, media_id, episode) DO UPDATE SET\n"
    "                        position_ms = excluded.position_ms, duration_ms = excluded.duration_ms,\n"
    "                        finished = excluded.finished, updated_unix = excluded.updated_unix,\n"
    "                        title = excluded.title, year = excluded.year, poster = excluded.poster\n"
    "                     WHERE excluded.updated_unix > progress.updated_unix";

StorageError wrong_type(std::string_view column, std::string_view type) {
    return StorageError{"progress." + std::string(column) + " is not " + std::string(type)};
}

// The stored type is checked before the text is read, because SQLite would silently convert a
// number to text, and its type is no longer reliable after a conversion. A NULL is an error here
// too.
std::expected<std::string, StorageError> text_at(const Statement& row, int column, std::string_view name) {
    if (sqlite3_column_type(row.raw(), column) != SQLITE_TEXT) return std::unexpected(wrong_type(name, "a text"));
    return std::string(row.column_text(column));
}

// NULL means that the value is absent, while a value of another type is still an error.
std::expected<std::optional<std::string>, StorageError> optional_text_at(const Statement& row, int column,
                                                                        std::string_view name) {
    if (row.column_is_null(column)) return std::optional<std::string>();
    auto text = text_at(row, column, name);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::optional<std::string>(std::move(*text));
}

// Asked without this check, SQLite would turn a text such as "abc" into 0, which would pass for a
// real position.
std::expected<std::int64_t, StorageError> integer_at(const Statement& row, int column, std::string_view name) {
    if (sqlite3_column_type(row.raw(), column) != SQLITE_INTEGER)
        return std::unexpected(wrong_type(name, "an integer"));
    return row.column_int64(column);
}

// A negative stored value counts as zero, so -5 gives 0 ms.
std::chrono::nanoseconds span_of(std::int64_t milliseconds) {
    return std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
}

// One row in the order of the column list; an id that no longer parses gives no entry.
std::expected<std::optional<ProgressEntry>, StorageError> entry_of(const Statement& row) {
    // The numbers below are places in the shared column list. A column of the wrong type ends the
    // read with an error that names it.
    auto media_id = text_at(row, 0, "media_id");
    if (!media_id) return std::unexpected(std::move(media_id.error()));
    auto episode = text_at(row, 1, "episode");
    if (!episode) return std::unexpected(std::move(episode.error()));
    auto kind = text_at(row, 2, "kind");
    if (!kind) return std::unexpected(std::move(kind.error()));
    auto title = text_at(row, 3, "title");
    if (!title) return std::unexpected(std::move(title.error()));
    auto year = optional_text_at(row, 4, "year");
    if (!year) return std::unexpected(std::move(year.error()));
    auto poster = optional_text_at(row, 5, "poster");
    if (!poster) return std::unexpected(std::move(poster.error()));
    auto position = integer_at(row, 6, "position_ms");
    if (!position) return std::unexpected(std::move(position.error()));
    std::optional<std::int64_t> duration;
    if (!row.column_is_null(7)) {
        auto read = integer_at(row, 7, "duration_ms");
        if (!read) return std::unexpected(std::move(read.error()));
        duration = *read;
    }
    auto finished = integer_at(row, 8, "finished");
    if (!finished) return std::unexpected(std::move(finished.error()));
    auto updated = integer_at(row, 9, "updated_unix");
    if (!updated) return std::unexpected(std::move(updated.error()));

    auto id = parse_media_id(*media_id);
    // No entry is not an error: a single id that cannot be read leaves out its own row and does
    // not spoil the whole list.
    if (!id) return std::optional<ProgressEntry>();
    ProgressEntry entry;
    // Must come before the title is built, because the id is moved away there and the episode
    // needs it as its series.
    entry.episode = parse_episode_key(*episode, *id);
    entry.title = MediaRef{std::move(*id), std::move(*title), std::move(*year), std::move(*poster),
                           kind_from_text(*kind)};
    entry.position = span_of(*position);
    if (duration) entry.duration = span_of(*duration);
    entry.updated_unix = *updated;
    entry.finished = *finished != 0;
    return std::optional<ProgressEntry>(std::move(entry));
}

// Expects a statement that is already bound. An error halfway drops the entries read so far, so
// the caller gets either the full list or the error.
StoreResult entries_of(Statement& statement) {
    std::vector<ProgressEntry> entries;
    while (true) {
        auto row = statement.step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return entries;
        auto entry = entry_of(statement);
        if (!entry) return std::unexpected(std::move(entry.error()));
        // Rows without an entry are passed over, so the list can be shorter than the number of
        // rows found.
        if (*entry) entries.push_back(std::move(**entry));
    }
}

// Shared by the two deletes, which both take the profile as ?1 and the title as ?2. Finding no row
// to delete is a success.
std::expected<void, StorageError> run_on_title(Database& db, std::string_view sql, const std::string& profile,
                                               const std::string& media_id) {
    auto statement = db.prepare(sql);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, profile).bind(2, media_id);
    return statement->run();
}

// Accepts digits with one plus sign before them at most: "+5" gives 5, while "++5", "-5", " 5" and
// an empty text give nothing. A number past 32 bits, such as 4294967296, is refused and not
// wrapped.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// The span points at constants that last as long as the program, so it may be kept.
std::span<const std::string_view> progress_migrations() {
    return kMigrations;
}

// Season 2, episode 5 gives "2:5", and no episode gives the empty text that marks a film row. The
// result is part of the table's key, so a change of form would cut off the stored rows.
std::string episode_key(const std::optional<EpisodeRef>& episode) {
    if (!episode) return {};
    return std::to_string(episode->season) + ":" + std::to_string(episode->episode);
}

// The opposite of episode_key. The text holds just the two numbers, so the series has to be
// supplied. The split is at the first colon, so "1:2:3" leaves "2:3" as the episode and gives
// nothing, as does the empty key of a film.
std::optional<EpisodeRef> parse_episode_key(std::string_view key, const MediaId& series) {
    const auto colon = key.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto season = parse_u32(key.substr(0, colon));
    auto episode = parse_u32(key.substr(colon + 1));
    if (!season || !episode) return std::nullopt;
    return EpisodeRef{series, *season, *episode};
}

// Each kind other than a film is stored as "series", so such a kind does not come back as it was.
std::string_view kind_text(MediaKind kind) { return kind == MediaKind::Movie ? "movie" : "series"; }

MediaKind kind_from_text(std::string_view text) { return text == "movie" ? MediaKind::Movie : MediaKind::Series; }

// Cuts toward zero: 1,999,999 ns gives 1 ms.
std::int64_t whole_milliseconds(std::chrono::nanoseconds span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// The three parts form the primary key, so there is one row at most. An empty result means either
// that there is no row or that its id no longer parses.
std::expected<std::optional<ProgressEntry>, StorageError> read_entry(Database& db, const std::string& profile,
                                                                    const std::string& media_id,
                                                                    const std::string& episode) {
    auto statement = db.prepare(kReadEntry);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, profile).bind(2, media_id).bind(3, episode);
    auto row = statement->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<ProgressEntry>();
    return entry_of(*statement);
}

StoreResult read_episode_entries(Database& db, const std::string& profile, const std::string& media_id) {
    auto statement = db.prepare(kReadEpisodes);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, profile).bind(2, media_id);
    return entries_of(*statement);
}

StoreResult read_latest_entries(Database& db, const std::string& profile) {
    auto statement = db.prepare(kReadLatest);
    if (!statement) return std::unexpected(std::move(statement.error()));
    // The threshold is compared with position_ms, so its count has to be in milliseconds.
    statement->bind(1, profile).bind(2, static_cast<std::int64_t>(kResumeThreshold.count()));
    return entries_of(*statement);
}

// Tells three cases apart: an empty result when the film has no row, 0 when it was started and not
// finished, and another number when it was finished.
std::expected<std::optional<std::int64_t>, StorageError> read_movie_finished(Database& db, const std::string& profile,
                                                                            const std::string& media_id) {
    auto statement = db.prepare(kReadMovieFinished);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, profile).bind(2, media_id);
    auto row = statement->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<std::int64_t>();
    auto finished = integer_at(*statement, 0, "finished");
    if (!finished) return std::unexpected(std::move(finished.error()));
    return std::optional<std::int64_t>(*finished);
}

// The bind numbers follow the ?n in kWrite, where 12 and 13 switch on its two guards. Success does
// not tell whether a row changed, since a guard may have held the write back.
std::expected<void, StorageError> write_progress(Database& db, const ProgressWrite& write) {
    auto statement = db.prepare(kWrite);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, write.profile)
        .bind(2, fmt_media_id(write.media.id))
        .bind(3, write.episode)
        .bind(4, kind_text(write.media.kind))
        .bind(5, write.media.title)
        .bind(6, write.media.year)
        .bind(7, write.media.poster)
        .bind(8, write.position_ms)
        .bind(9, write.duration_ms)
        .bind(10, write.finished ? 1 : 0)
        .bind(11, write.updated_unix)
        .bind(12, write.only_if_newer ? 1 : 0)
        .bind(13, write.keeps_resume_point ? 1 : 0)
        .bind(14, static_cast<std::int64_t>(kResumeThreshold.count()));
    return statement->run();
}

// Removes the row without an episode, finished or not; episode rows stored under the same id stay.
std::expected<void, StorageError> delete_movie(Database& db, const std::string& profile, const std::string& media_id) {
    return run_on_title(db, kDeleteMovie, profile, media_id);
}

std::expected<void, StorageError> delete_unfinished(Database& db, const std::string& profile,
                                                    const std::string& media_id) {
    return run_on_title(db, kDeleteUnfinished, profile, media_id);
}

// The result counts the rows added or replaced. Of three profile rows, one new to the account, one
// newer than the account's and one older, two are counted.
std::expected<std::int64_t, StorageError> copy_profile_into_account(Database& db, const std::string& profile) {
    auto statement = db.prepare(kCopyProfile);
    if (!statement) return std::unexpected(std::move(statement.error()));
    statement->bind(1, profile);
    if (auto ran = statement->run(); !ran) return std::unexpected(std::move(ran.error()));
    // Read straight after the copy, because the next write on this connection would change the
    // count.
    return db.changes();
}

} // namespace nortavine::watch_progress
