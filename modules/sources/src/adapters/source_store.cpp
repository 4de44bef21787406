/*
 * Keeps an account's source add-ons and its playing history in SQLite. Each public function packs
 * its arguments into a piece of work, a lambda over an open Database, and passes it to a
 * ModuleStore together with the path of the database file. The work prepares its statements, binds
 * or reads the columns by position, and returns the first error it meets. Playing a stream writes
 * two tables, the last source of the title and the tag counts, and load_choice_history reads both
 * back as one ChoiceHistory.
 */
#include "adapters/source_store.hpp"

#include "nortavine/storage/module_store.hpp"

#include <sqlite3.h>

#include <array>
#include <limits>
#include <utility>

namespace nortavine::sources {

namespace {

constexpr std::string_view kMigration1 =
    "-- Stream source add-ons installed by this account (all its profiles share them).\n"
    "CREATE TABLE addons (\n"
    "    url TEXT PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    description TEXT NOT NULL DEFAULT '',\n"
    "    added_unix INTEGER NOT NULL\n"
    ");\n";
// Pins the length of the text: an edit that adds or removes a character, even in an SQL comment,
// stops the build here.
static_assert(kMigration1.size() == 231);

constexpr std::string_view kMigration2 =
    "-- What this account played, so sources like it rank higher next time.\n"
    "-- The last source played per title (series share one entry across episodes).\n"
    "CREATE TABLE last_source (\n"
    "    media_id TEXT PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    release_group TEXT,\n"
    "    resolution INTEGER NOT NULL,\n"
    "    picked_unix INTEGER NOT NULL\n"
    ");\n"
    "-- How often each kind of source (4K, HDR, CACHED, ...) was picked.\n"
    "CREATE TABLE tag_picks (\n"
    "    tag TEXT PRIMARY KEY,\n"
    "    count INTEGER NOT NULL\n"
    ");\n";
static_assert(kMigration2.size() == 473);

// Both source_store_migrations and store_at use this one list, so they cannot disagree about the
// schema.
constexpr std::array<std::string_view, 2> kMigrations{kMigration1, kMigration2};

// The first three columns must stay in the same order as in kListAddons, because load_addons_work
// reads both results by position. Add-ons with an equal added_unix come in no fixed order.
constexpr std::string_view kLoadAddons = "SELECT url, name, description FROM addons ORDER BY added_unix";
constexpr std::string_view kListAddons = "SELECT url, name, description, added_unix FROM addons ORDER BY added_unix";
// Saving an address that is already there replaces the whole row, added_unix included, so the
// add-on can change its place in the lists.
constexpr std::string_view kSaveAddon =
    "INSERT OR REPLACE INTO addons (url, name, description, added_unix) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kDeleteAddon = "DELETE FROM addons WHERE url = ?1";
constexpr std::string_view kSaveLastSource =
    "INSERT OR REPLACE INTO last_source (media_id, name, release_group, resolution, picked_unix) VALUES (?1, ?2, ?3, "
    "?4, ?5)";
// The first pick of a tag inserts 1 and later ones add to the stored count, so three picks go 1,
// 2, 3.
constexpr std::string_view kCountTag =
    "INSERT INTO tag_picks (tag, count) VALUES (?1, 1) ON CONFLICT(tag) DO UPDATE SET count = count + 1";
constexpr std::string_view kLoadLastSource =
    "SELECT name, release_group, resolution FROM last_source WHERE media_id = ?1";
// Not limited to a title: the counts cover everything the account has picked.
constexpr std::string_view kLoadTagPicks = "SELECT tag, count FROM tag_picks";

// Typed column reads: a value of another type fails the whole operation.
std::expected<std::string, StorageError> text_column(const Statement& statement, int column, std::string_view what) {
    // The type is checked before the text is read, because SQLite converts a value of another type
    // to text on request and the mismatch would go unnoticed.
    if (sqlite3_column_type(statement.raw(), column) != SQLITE_TEXT)
        return std::unexpected(StorageError{std::string(what) + " is not a text"});
    // Copied into a string, since SQLite's own text lasts only until the statement moves on or is
    // reset.
    return std::string(statement.column_text(column));
}

std::expected<std::optional<std::string>, StorageError> nullable_text_column(const Statement& statement, int column,
                                                                            std::string_view what) {
    // Null is a valid answer here, an empty optional inside a successful result, and not an error.
    if (statement.column_is_null(column)) return std::optional<std::string>();
    auto text = text_column(statement, column, what);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::optional<std::string>(std::move(*text));
}

std::expected<std::uint32_t, StorageError> u32_column(const Statement& statement, int column, std::string_view what) {
    if (sqlite3_column_type(statement.raw(), column) == SQLITE_INTEGER) {
        // Read as 64 bits first, so that a value out of range is seen. Narrowed at once, -1 would
        // turn into 4294967295 and 4294967296 into 0.
        const std::int64_t value = statement.column_int64(column);
        if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(value);
    }
    return std::unexpected(StorageError{std::string(what) + " is not a whole number from 0 to 4294967295"});
}

// The returned lambda runs later, on a database the store opens, so it captures by value. The
// other work functions below do the same.
auto load_addons_work(bool with_time) {
    return [with_time](Database& db) -> std::expected<std::vector<StoredAddon>, StorageError> {
        auto statement = db.prepare(with_time ? kListAddons : kLoadAddons);
        if (!statement) return std::unexpected(std::move(statement.error()));
        std::vector<StoredAddon> rows;
        while (true) {
            auto row = statement->step();
            // Two separate outcomes: an error ends the whole operation, while a false value just
            // means there are no more rows.
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            auto url = text_column(*statement, 0, "addons.url");
            auto name = text_column(*statement, 1, "addons.name");
            auto description = text_column(*statement, 2, "addons.description");
            // One bad column fails the whole list; the rows read so far are not returned. If
            // several are bad, the first in column order is reported.
            if (!url) return std::unexpected(std::move(url.error()));
            if (!name) return std::unexpected(std::move(name.error()));
            if (!description) return std::unexpected(std::move(description.error()));
            StoredAddon addon{std::move(*url), std::move(*name), std::move(*description), 0};
            // Column 3 exists only in kListAddons. With the shorter query it must not be read, and
            // added_unix stays 0.
            if (with_time) {
                const std::int64_t added = statement->column_int64(3);
                // A negative time becomes 0; cast directly, -1 would become 18446744073709551615.
                addon.added_unix = added < 0 ? 0 : static_cast<std::uint64_t>(added);
            }
            rows.push_back(std::move(addon));
        }
        return rows;
    };
}

auto save_addon_work(StoredAddon addon) {
    return [addon = std::move(addon)](Database& db) -> std::expected<void, StorageError> {
        auto statement = db.prepare(kSaveAddon);
        if (!statement) return std::unexpected(std::move(statement.error()));
        // Parameters are numbered from 1, to match ?1 to ?4, while the column reads elsewhere in
        // this file start at 0.
        statement->bind(1, addon.url).bind(2, addon.name).bind(3, addon.description).bind(4, addon.added_unix);
        return statement->run();
    };
}

auto delete_addon_work(std::string url) {
    return [url = std::move(url)](Database& db) -> std::expected<void, StorageError> {
        auto statement = db.prepare(kDeleteAddon);
        if (!statement) return std::unexpected(std::move(statement.error()));
        // An address that is not in the table matches no row, which SQLite does not treat as an
        // error.
        statement->bind(1, url);
        return statement->run();
    };
}

auto save_choice_work(StreamChoice choice) {
    return [choice = std::move(choice)](Database& db) -> std::expected<void, StorageError> {
        auto last = db.prepare(kSaveLastSource);
        if (!last) return std::unexpected(std::move(last.error()));
        // The time stored is that of the moment this work runs. A title has one row, so the new
        // choice replaces the previous one.
        last->bind(1, choice.media_id)
            .bind(2, choice.name)
            .bind(3, choice.release_group)
            .bind(4, choice.resolution)
            .bind(5, unix_now_seconds());
        if (auto ran = last->run(); !ran) return ran;
        // Without tags the title is still remembered, and the second statement is not even
        // prepared.
        if (choice.tags.empty()) return {};
        auto count = db.prepare(kCountTag);
        if (!count) return std::unexpected(std::move(count.error()));
        // One prepared statement serves all tags. SQLite refuses to bind while a statement is in
        // the middle of a run, so this relies on run leaving it reset. A tag listed twice counts
        // twice, and a failure leaves the tags after it uncounted.
        for (const auto& tag : choice.tags) {
            count->bind(1, tag);
            if (auto ran = count->run(); !ran) return ran;
        }
        return {};
    };
}

auto load_history_work(std::string media_id) {
    return [media_id = std::move(media_id)](Database& db) -> std::expected<ChoiceHistory, StorageError> {
        ChoiceHistory history;
        auto last = db.prepare(kLoadLastSource);
        if (!last) return std::unexpected(std::move(last.error()));
        last->bind(1, media_id);
        auto row = last->step();
        if (!row) return std::unexpected(std::move(row.error()));
        // No row means the title has not been played yet: last_source stays as constructed and the
        // tag counts are loaded all the same.
        if (*row) {
            auto name = text_column(*last, 0, "last_source.name");
            auto group = nullable_text_column(*last, 1, "last_source.release_group");
            auto resolution = u32_column(*last, 2, "last_source.resolution");
            if (!name) return std::unexpected(std::move(name.error()));
            if (!group) return std::unexpected(std::move(group.error()));
            if (!resolution) return std::unexpected(std::move(resolution.error()));
            history.last_source = LastPick{std::move(*name), std::move(*group), *resolution};
        }
        // The query was stepped only once, so SQLite may still hold its read open; the reset ends
        // it before the next query starts.
        last->reset();

        auto picks = db.prepare(kLoadTagPicks);
        if (!picks) return std::unexpected(std::move(picks.error()));
        while (true) {
            auto next = picks->step();
            if (!next) return std::unexpected(std::move(next.error()));
            if (!*next) break;
            auto tag = text_column(*picks, 0, "tag_picks.tag");
            auto count = u32_column(*picks, 1, "tag_picks.count");
            if (!tag) return std::unexpected(std::move(tag.error()));
            if (!count) return std::unexpected(std::move(count.error()));
            // Added in whatever order SQLite returns them, as the query sorts nothing.
            history.tag_picks.push_back(TagPick{std::move(*tag), *count});
        }
        return history;
    };
}

// The callers name the account database file themselves.
ModuleStore store_at(RuntimeHandle runtime) { return ModuleStore(std::move(runtime), StorageLocation{}, kMigrations); }

} // namespace

// The span points at a constant that lives as long as the program, so callers may keep it.
std::span<const std::string_view> source_store_migrations() { return kMigrations; }

Task<std::expected<std::vector<StoredAddon>, StorageError>> load_source_addons(RuntimeHandle runtime,
                                                                               std::filesystem::path database) {
    // Without the time: every add-on comes back with added_unix 0, so a caller that needs the date
    // has to use list_stored_addons.
    auto work = load_addons_work(false);
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<std::vector<StoredAddon>, StorageError>> list_stored_addons(RuntimeHandle runtime,
                                                                               std::filesystem::path database) {
    auto work = load_addons_work(true);
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<void, StorageError>> save_source_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                          StoredAddon addon) {
    auto work = save_addon_work(std::move(addon));
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<void, StorageError>> delete_source_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                            std::string url) {
    auto work = delete_addon_work(std::move(url));
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<void, StorageError>> save_stream_choice(RuntimeHandle runtime, std::filesystem::path database,
                                                           StreamChoice choice) {
    auto work = save_choice_work(std::move(choice));
    // The work owns the choice by now, so nothing the caller passed in has to outlive this call.
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<ChoiceHistory, StorageError>> load_choice_history(RuntimeHandle runtime,
                                                                     std::filesystem::path database,
                                                                     std::string media_id) {
    auto work = load_history_work(std::move(media_id));
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

} // namespace nortavine::sources
