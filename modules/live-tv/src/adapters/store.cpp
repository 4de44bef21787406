#include "adapters/store.hpp"

#include "application/pins.hpp"

#include <fmt/format.h>

namespace nortavine::live_tv {

namespace {

constexpr std::string_view kMigrations[] = {
    "-- Favourite and recently watched channels of this account. profile is '' for\n"
    "-- the account's default scope.\n"
    "CREATE TABLE favorites (\n"
    "    profile TEXT NOT NULL,\n"
    "    channel TEXT NOT NULL,\n"
    "    added_unix INTEGER NOT NULL,\n"
    "    PRIMARY KEY (profile, channel)\n"
    ");\n"
    "CREATE TABLE recents (\n"
    "    profile TEXT NOT NULL,\n"
    "    channel TEXT NOT NULL,\n"
    "    watched_unix INTEGER NOT NULL,\n"
    "    PRIMARY KEY (profile, channel)\n"
    ");\n",
    "-- Programme guide kept on disk (two days either side of the last download),\n"
    "-- so it survives restarts and serves catch-up and the sports view.\n"
    "CREATE TABLE programmes (\n"
    "    channel TEXT NOT NULL,\n"
    "    start INTEGER NOT NULL,\n"
    "    stop INTEGER NOT NULL,\n"
    "    title TEXT NOT NULL,\n"
    "    description TEXT,\n"
    "    category TEXT,\n"
    "    sport INTEGER NOT NULL DEFAULT 0\n"
    ");\n"
    "CREATE INDEX programmes_by_channel ON programmes (channel, start);\n"
    "CREATE INDEX programmes_by_sport ON programmes (sport, start);\n"
    "CREATE TABLE guide_meta (\n"
    "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
    "    fetched_unix INTEGER NOT NULL\n"
    ");\n",
    "-- Live TV options for this account, e.g. which countries' channels to show.\n"
    "CREATE TABLE settings (\n"
    "    key TEXT PRIMARY KEY,\n"
    "    value TEXT NOT NULL\n"
    ");\n",
    "-- Provider channels matched to a channel in one of the user's extra guides.\n"
    "CREATE TABLE guide_alias (\n"
    "    channel TEXT PRIMARY KEY,\n"
    "    guide_id TEXT NOT NULL\n"
    ");\n",
    "-- New accounts start with the requested Canada/US lineup. Existing choices,\n"
    "-- including an explicitly empty list (all countries), remain unchanged.\n"
    "INSERT OR IGNORE INTO settings (key, value) VALUES ('countries', 'US, CA');\n"
    "INSERT OR IGNORE INTO settings (key, value) VALUES ('hide-languages', 'French');\n",
    "-- The provider (its slot) whose guide each provider programme came from, so that a\n"
    "-- refresh replaces only the guides that answered; -1 for rows of no known provider.\n"
    "ALTER TABLE programmes ADD COLUMN provider INTEGER NOT NULL DEFAULT -1;\n",
};

constexpr std::string_view kProgrammeColumns = "SELECT channel, start, stop, title, description, category FROM programmes";

std::optional<std::string> optional_text(const Statement& statement, int column) {
    if (statement.column_is_null(column)) return std::nullopt;
    return std::string(statement.column_text(column));
}

Programme read_programme(const Statement& statement) {
    Programme programme;
    programme.channel = std::string(statement.column_text(0));
    programme.start = statement.column_int64(1);
    programme.stop = statement.column_int64(2);
    programme.title = std::string(statement.column_text(3));
    programme.description = optional_text(statement, 4);
    programme.category = optional_text(statement, 5);
    return programme;
}

std::expected<std::vector<std::string>, StorageError> channel_column(Database& db, std::string_view sql,
                                                                     std::string_view profile, std::int64_t limit) {
    auto select = db.prepare(sql);
    if (!select) return std::unexpected(select.error());
    select->bind(1, profile).bind(2, limit);
    std::vector<std::string> out;
    while (true) {
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        out.emplace_back(select->column_text(0));
    }
    return out;
}

std::expected<void, StorageError> insert_programmes(Database& db, const std::vector<Programme>& programmes,
                                                    std::int64_t provider) {
    auto insert = db.prepare(
        "INSERT INTO programmes (channel, start, stop, title, description, category, sport, provider)\n"
        "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!insert) return std::unexpected(insert.error());
    insert->bind(8, provider);
    for (const auto& programme : programmes) {
        insert->bind(1, programme.channel)
            .bind(2, programme.start)
            .bind(3, programme.stop)
            .bind(4, programme.title)
            .bind(5, programme.description)
            .bind(6, programme.category)
            .bind(7, is_sport(programme.category) ? 1 : 0);
        if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
    }
    return {};
}

template <class Work>
std::expected<void, StorageError> in_transaction(Database& db, Work work) {
    auto transaction = db.transaction(TransactionMode::Immediate);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto done = work(); !done) return done; // rolled back when dropped
    return transaction->commit();
}

} // namespace

std::span<const std::string_view> live_tv_migrations() { return kMigrations; }

std::expected<FavoritesAndRecents, StorageError> load_favorites_and_recents_in(Database& db, std::string_view profile) {
    auto favorites =
        channel_column(db, "SELECT channel FROM favorites WHERE profile = ?1 ORDER BY added_unix DESC LIMIT ?2", profile, 2000);
    if (!favorites) return std::unexpected(favorites.error());
    auto recents =
        channel_column(db, "SELECT channel FROM recents WHERE profile = ?1 ORDER BY watched_unix DESC LIMIT ?2", profile, 30);
    if (!recents) return std::unexpected(recents.error());
    return FavoritesAndRecents{std::move(*favorites), std::move(*recents)};
}

std::expected<void, StorageError> toggle_favorite_in(Database& db, std::string_view profile, std::string_view channel,
                                                     std::int64_t now) {
    return in_transaction(db, [&]() -> std::expected<void, StorageError> {
        auto remove = db.prepare("DELETE FROM favorites WHERE profile = ?1 AND channel = ?2");
        if (!remove) return std::unexpected(remove.error());
        remove->bind(1, profile).bind(2, channel);
        if (auto ran = remove->run(); !ran) return ran;
        if (db.changes() > 0) return {};
        auto insert = db.prepare("INSERT INTO favorites (profile, channel, added_unix) VALUES (?1, ?2, ?3)");
        if (!insert) return std::unexpected(insert.error());
        insert->bind(1, profile).bind(2, channel).bind(3, now);
        return insert->run();
    });
}

std::expected<void, StorageError> record_recent_in(Database& db, std::string_view profile, std::string_view channel,
                                                   std::int64_t now) {
    auto upsert = db.prepare("INSERT OR REPLACE INTO recents (profile, channel, watched_unix) VALUES (?1, ?2, ?3)");
    if (!upsert) return std::unexpected(upsert.error());
    upsert->bind(1, profile).bind(2, channel).bind(3, now);
    return upsert->run();
}

std::expected<std::vector<Programme>, StorageError> search_programmes_in(Database& db,
                                                                         const std::vector<std::string>& words,
                                                                         std::int64_t at) {
    std::string clauses;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) clauses += " OR ";
        clauses += "(title LIKE ? OR description LIKE ?)";
    }
    const std::string sql = fmt::format("{}\n             WHERE start <= ? AND stop > ? AND ({})", kProgrammeColumns, clauses);
    auto select = db.prepare(sql);
    if (!select) return std::unexpected(select.error());
    select->bind(1, at).bind(2, at);
    int index = 3;
    for (const auto& word : words) {
        const std::string pattern = "%" + word + "%";
        select->bind(index, pattern).bind(index + 1, pattern);
        index += 2;
    }
    std::vector<Programme> out;
    while (true) {
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        out.push_back(read_programme(*select));
    }
    return out;
}

std::expected<ProgrammeMap, StorageError> programmes_in_window_in(Database& db, const std::vector<std::string>& keys,
                                                                  std::int64_t from, std::int64_t to) {
    ProgrammeMap map;
    constexpr std::size_t kChunk = 400;
    for (std::size_t begin = 0; begin < keys.size(); begin += kChunk) {
        const std::size_t count = std::min(kChunk, keys.size() - begin);
        std::string marks;
        for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ",?";
        const std::string sql = fmt::format("{}\n                 WHERE stop > ? AND start < ? AND channel IN ({}) ORDER BY start",
                                            kProgrammeColumns, marks);
        auto select = db.prepare(sql);
        if (!select) return std::unexpected(select.error());
        select->bind(1, from).bind(2, to);
        for (std::size_t i = 0; i < count; ++i) select->bind(static_cast<int>(i) + 3, keys[begin + i]);
        while (true) {
            auto row = select->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            Programme programme = read_programme(*select);
            auto& list = map[programme.channel];
            list.push_back(std::move(programme));
        }
    }
    return map;
}

std::expected<std::unordered_set<std::string>, StorageError> channels_with_guide_in(Database& db, std::int64_t from,
                                                                                    std::int64_t to) {
    auto select = db.prepare("SELECT DISTINCT channel FROM programmes WHERE stop > ?1 AND start < ?2");
    if (!select) return std::unexpected(select.error());
    select->bind(1, from).bind(2, to);
    std::unordered_set<std::string> out;
    while (true) {
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        out.emplace(select->column_text(0));
    }
    return out;
}

std::expected<std::vector<std::pair<std::string, std::int64_t>>, StorageError>
first_sport_starts_in(Database& db, std::int64_t from, std::int64_t to) {
    auto select = db.prepare(
        "SELECT channel, MIN(start) AS first FROM programmes\n"
        "             WHERE sport = 1 AND stop > ?1 AND start < ?2\n"
        "             GROUP BY channel ORDER BY first");
    if (!select) return std::unexpected(select.error());
    select->bind(1, from).bind(2, to);
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (true) {
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        out.emplace_back(std::string(select->column_text(0)), select->column_int64(1));
    }
    return out;
}

std::expected<AliasMap, StorageError> load_guide_aliases_in(Database& db) {
    auto select = db.prepare("SELECT channel, guide_id FROM guide_alias");
    if (!select) return std::unexpected(select.error());
    AliasMap out;
    while (true) {
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        out.emplace(std::string(select->column_text(0)), std::string(select->column_text(1)));
    }
    return out;
}

std::expected<std::optional<std::int64_t>, StorageError> read_guide_fetched_unix_in(Database& db) {
    auto select = db.prepare("SELECT fetched_unix FROM guide_meta WHERE id = 1");
    if (!select) return std::unexpected(select.error());
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(select->column_int64(0));
}

std::expected<void, StorageError> replace_provider_guide_in(Database& db, const std::vector<ProviderGuide>& guides,
                                                           std::int64_t fetched) {
    return in_transaction(db, [&]() -> std::expected<void, StorageError> {
        if (auto cleared = db.exec("DELETE FROM programmes WHERE provider < 0 AND channel NOT LIKE '+%'"); !cleared)
            return cleared;
        auto remove = db.prepare("DELETE FROM programmes WHERE provider = ?1 AND channel NOT LIKE '+%'");
        if (!remove) return std::unexpected(remove.error());
        for (const auto& guide : guides) {
            remove->bind(1, static_cast<std::int64_t>(guide.slot));
            if (auto ran = remove->run(); !ran) return ran;
        }
        for (const auto& guide : guides)
            if (auto inserted = insert_programmes(db, guide.programmes, guide.slot); !inserted) return inserted;
        auto mark = db.prepare("INSERT OR REPLACE INTO guide_meta (id, fetched_unix) VALUES (1, ?1)");
        if (!mark) return std::unexpected(mark.error());
        mark->bind(1, fetched);
        return mark->run();
    });
}

std::expected<void, StorageError> replace_extra_guide_in(Database& db, const std::vector<Programme>& programmes,
                                                         const AliasMap& aliases, std::int64_t fetched) {
    return in_transaction(db, [&]() -> std::expected<void, StorageError> {
        if (auto cleared = db.exec("DELETE FROM programmes WHERE channel LIKE '+%'"); !cleared) return cleared;
        if (auto cleared = db.exec("DELETE FROM guide_alias"); !cleared) return cleared;
        if (auto inserted = insert_programmes(db, programmes, -1); !inserted) return inserted;
        auto alias = db.prepare("INSERT INTO guide_alias (channel, guide_id) VALUES (?1, ?2)");
        if (!alias) return std::unexpected(alias.error());
        for (const auto& [channel, key] : aliases) {
            alias->bind(1, channel).bind(2, key);
            if (auto ran = alias->run(); !ran) return ran;
        }
        return write_setting_in(db, "guides-fetched", std::to_string(fetched));
    });
}

std::expected<void, StorageError> reset_guide_fetch_times_in(Database& db) {
    if (auto cleared = db.exec("DELETE FROM guide_meta"); !cleared) return cleared;
    auto remove = db.prepare("DELETE FROM settings WHERE key = ?1");
    if (!remove) return std::unexpected(remove.error());
    remove->bind(1, "guides-fetched");
    return remove->run();
}

// ---------------------------------------------------------------- on the blocking pool

Task<FavoritesAndRecents> LiveTvStore::load_favorites_and_recents(std::filesystem::path db, std::string profile) const {
    auto work = [&profile](Database& d) { return load_favorites_and_recents_in(d, profile); };
    auto loaded = co_await store_.at(std::move(db), std::move(work));
    if (!loaded) co_return FavoritesAndRecents{};
    co_return std::move(*loaded);
}

Task<std::expected<void, StorageError>> LiveTvStore::toggle_favorite(std::filesystem::path db, std::string profile,
                                                                     std::string channel) const {
    const std::int64_t now = static_cast<std::int64_t>(unix_now_seconds());
    auto work = [&](Database& d) { return toggle_favorite_in(d, profile, channel, now); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<void> LiveTvStore::record_recent(std::filesystem::path db, std::string profile, std::string channel) const {
    const std::int64_t now = static_cast<std::int64_t>(unix_now_seconds());
    auto work = [&](Database& d) { return record_recent_in(d, profile, channel, now); };
    (void)co_await store_.at(std::move(db), std::move(work));
}

Task<std::string> LiveTvStore::read_setting(std::filesystem::path db, std::string key) const {
    auto work = [&key](Database& d) { return read_setting_in(d, key); };
    auto value = co_await store_.at(std::move(db), std::move(work));
    if (!value || !*value) co_return std::string();
    co_return std::move(**value);
}

Task<std::expected<void, StorageError>> LiveTvStore::write_setting(std::filesystem::path db, std::string key,
                                                                   std::string value) const {
    auto work = [&](Database& d) { return write_setting_in(d, key, value); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<std::expected<std::vector<Programme>, StorageError>>
LiveTvStore::search_programmes(std::filesystem::path db, std::vector<std::string> words, std::int64_t at) const {
    auto work = [&](Database& d) { return search_programmes_in(d, words, at); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<ProgrammeMap> LiveTvStore::programmes_in_window(std::filesystem::path db, std::vector<std::string> keys,
                                                     std::int64_t from, std::int64_t to) const {
    if (keys.empty()) co_return ProgrammeMap{};
    auto work = [&](Database& d) { return programmes_in_window_in(d, keys, from, to); };
    auto found = co_await store_.at(std::move(db), std::move(work));
    if (!found) co_return ProgrammeMap{};
    co_return std::move(*found);
}

Task<std::expected<std::unordered_set<std::string>, StorageError>>
LiveTvStore::channels_with_guide(std::filesystem::path db, std::int64_t from, std::int64_t to) const {
    auto work = [&](Database& d) { return channels_with_guide_in(d, from, to); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<std::expected<std::vector<std::pair<std::string, std::int64_t>>, StorageError>>
LiveTvStore::first_sport_starts(std::filesystem::path db, std::int64_t from, std::int64_t to) const {
    auto work = [&](Database& d) { return first_sport_starts_in(d, from, to); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<AliasMap> LiveTvStore::load_guide_aliases(std::filesystem::path db) const {
    auto work = [](Database& d) { return load_guide_aliases_in(d); };
    auto aliases = co_await store_.at(std::move(db), std::move(work));
    if (!aliases) co_return AliasMap{};
    co_return std::move(*aliases);
}

Task<std::optional<std::int64_t>> LiveTvStore::read_guide_fetched_unix(std::filesystem::path db) const {
    auto work = [](Database& d) { return read_guide_fetched_unix_in(d); };
    auto fetched = co_await store_.at(std::move(db), std::move(work));
    if (!fetched) co_return std::nullopt;
    co_return *fetched;
}

Task<std::expected<void, StorageError>> LiveTvStore::replace_provider_guide(std::filesystem::path db,
                                                                            std::vector<ProviderGuide> guides,
                                                                            std::int64_t fetched) const {
    auto work = [&](Database& d) { return replace_provider_guide_in(d, guides, fetched); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<std::expected<void, StorageError>> LiveTvStore::replace_extra_guide(std::filesystem::path db,
                                                                         std::vector<Programme> programmes,
                                                                         AliasMap aliases, std::int64_t fetched) const {
    auto work = [&](Database& d) { return replace_extra_guide_in(d, programmes, aliases, fetched); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

Task<std::expected<void, StorageError>> LiveTvStore::reset_guide_fetch_times(std::filesystem::path db) const {
    auto work = [](Database& d) { return reset_guide_fetch_times_in(d); };
    co_return co_await store_.at(std::move(db), std::move(work));
}

} // namespace nortavine::live_tv
