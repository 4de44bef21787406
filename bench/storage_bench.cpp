// The cost of the storage layer's Database/Statement over the plain sqlite3 API: one storage
// operation that inserts 10,000 rows in one transaction with one reused prepared statement.
// Both sides use the same schema, rows, connection settings and text copying; each iteration
// writes a fresh file, and opening and closing it are left out of the timing on both sides.
#include "nortavine/storage/storage.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nortavine::Database;

constexpr std::size_t kRows = 10'000;
constexpr std::array<std::string_view, 1> kMigrations = {
    "-- items: titles with a score and a year, one row per title\n"
    "CREATE TABLE items(id INTEGER PRIMARY KEY, title TEXT NOT NULL, score REAL, year INTEGER);"};
constexpr const char* kInsert = "INSERT INTO items(id, title, score, year) VALUES (?1, ?2, ?3, ?4)";

struct Row {
    std::int64_t id;
    std::string title;
    double score;
    std::int64_t year;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> data = [] {
        std::vector<Row> out;
        out.reserve(kRows);
        for (std::size_t i = 0; i < kRows; ++i)
            out.push_back(Row{static_cast<std::int64_t>(i + 1), fmt::format("Title number {} of the catalogue", i),
                              static_cast<double>(i % 100) / 10.0, static_cast<std::int64_t>(1950 + i % 75)});
        return out;
    }();
    return data;
}

// A folder of its own for one benchmark; every iteration's file is removed after it.
class Scratch {
public:
    explicit Scratch(std::string_view name)
        : folder_(fs::temp_directory_path() / fmt::format("nortavine-bench-{}-{}", name, ::getpid())) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path next() { return folder_ / fmt::format("run-{}.sqlite", count_++); }
    static void remove(const fs::path& file) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    }

private:
    fs::path folder_;
    int count_ = 0;
};

void check(bool ok, benchmark::State& state, const std::string& what) {
    if (!ok) state.SkipWithError(what.c_str());
}

void BM_InsertThroughStorageLayer(benchmark::State& state) {
    Scratch scratch("layer");
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path file = scratch.next();
        auto opened = nortavine::open_module_database(file, kMigrations);
        if (!opened) {
            state.SkipWithError(opened.error().message.c_str());
            break;
        }
        Database db = std::move(*opened);
        state.ResumeTiming();

        {
            auto tx = db.transaction();
            auto insert = db.prepare(kInsert);
            if (!tx || !insert) {
                state.SkipWithError("could not start the transaction or prepare the insert");
                break;
            }
            for (const Row& row : rows()) {
                auto done = insert->bind(1, row.id).bind(2, row.title).bind(3, row.score).bind(4, row.year).run();
                if (!done) [[unlikely]] {
                    check(false, state, done.error().message);
                    break;
                }
            }
            auto committed = tx->commit();
            if (!committed) check(false, state, committed.error().message);
        }

        state.PauseTiming();
        { Database closed = std::move(db); }
        Scratch::remove(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

bool raw_exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void BM_InsertThroughRawSqlite(benchmark::State& state) {
    Scratch scratch("raw");
    const std::string schema(kMigrations[0]);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path file = scratch.next();
        sqlite3* db = nullptr;
        bool ready = sqlite3_open_v2(file.c_str(), &db, 0x8046, nullptr) == SQLITE_OK &&
                     sqlite3_busy_timeout(db, 5000) == SQLITE_OK && raw_exec(db, "PRAGMA journal_mode=WAL") &&
                     raw_exec(db, "PRAGMA foreign_keys=ON") && raw_exec(db, schema.c_str());
        if (!ready) {
            state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_close_v2(db);
            break;
        }
        state.ResumeTiming();

        sqlite3_stmt* insert = nullptr;
        if (!raw_exec(db, "BEGIN DEFERRED") || sqlite3_prepare_v3(db, kInsert, -1, 0, &insert, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        for (const Row& row : rows()) {
            sqlite3_bind_int64(insert, 1, row.id);
            sqlite3_bind_text64(insert, 2, row.title.data(), row.title.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            sqlite3_bind_double(insert, 3, row.score);
            sqlite3_bind_int64(insert, 4, row.year);
            int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE) [[unlikely]] {
                check(false, state, sqlite3_errmsg(db));
                break;
            }
        }
        sqlite3_finalize(insert);
        if (!raw_exec(db, "COMMIT")) check(false, state, sqlite3_errmsg(db));

        state.PauseTiming();
        sqlite3_close_v2(db);
        Scratch::remove(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

BENCHMARK(BM_InsertThroughRawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertThroughStorageLayer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
