// What the storage layer costs over the plain sqlite3 API, opening included: every "Layer"
// figure is one run_database_task call as a module makes it (find or open the blocking
// thread's connection, run the work there, hand the answer back), timed from the calling
// thread. The raw figures use one connection opened before the timing starts:
//   Raw        the plain sqlite3 calls on the benchmark's own thread;
//   RawOnPool  the same calls handed to the same blocking pool in the same way, so that
//              Layer / RawOnPool is the storage layer alone and RawOnPool - Raw is the
//              runtime's hand-over;
//   OpenEach   the layer as it was before connections were kept: open (folders, pragmas,
//              migration check), work, close, on the blocking pool;
//   LayerHere  what run_database_task does on the pool thread (take the thread's connection,
//              check it, run the work, give it back), done on the benchmark's own thread: the
//              layer's own cost without the hand-over, against Raw.
// Both sides run the same statements on the same schema with the same connection settings.
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nortavine::Database;
using nortavine::RuntimeHandle;
using nortavine::StorageError;
using nortavine::Task;

constexpr std::size_t kRows = 10'000;
constexpr std::int64_t kSeededRows = 1'000;
constexpr std::array<std::string_view, 1> kMigrations = {
    "-- items: titles with a score and a year, one row per title\n"
    "CREATE TABLE items(id INTEGER PRIMARY KEY, title TEXT NOT NULL, score REAL, year INTEGER);"};
constexpr const char* kInsert = "INSERT INTO items(id, title, score, year) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kInsertOne = "INSERT INTO items(title, score, year) VALUES (?1, ?2, ?3)";
constexpr const char* kSelectOne = "SELECT title FROM items WHERE id = ?1";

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

// A folder of its own for one benchmark, with one database file brought up to the schema.
class Scratch {
public:
    explicit Scratch(std::string_view name)
        : folder_(fs::temp_directory_path() / fmt::format("nortavine-bench-{}-{}", name, ::getpid())) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~Scratch() {
        nortavine::close_cached_connections(folder_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path file() const { return folder_ / "bench.sqlite"; }

private:
    fs::path folder_;
};

bool raw_exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
bool raw_insert_rows(sqlite3* db, std::size_t count);

enum class Way { Raw, RawOnPool, Layer, OpenEach, LayerHere };

// The job of run_database_task, on the calling thread.
template <class Work>
bool layer_here(const fs::path& file, Work& work) {
    auto lease = nortavine::detail::lease_connection(file, kMigrations, nortavine::detail::OpenMode::CreateMissing);
    return lease && nortavine::detail::run_work(work, (*lease)->database()).has_value();
}

// A file the layer has migrated, seeded with `seeded` rows; for the raw ways also a
// connection to it with the settings the layer uses, open for the whole benchmark. (For the
// layer's ways no other connection is left open, so closing a connection there costs what it
// costs in the application.)
class RawConnection {
public:
    RawConnection(const fs::path& file, Way way, std::size_t seeded) {
        auto db = nortavine::open_module_database(file, kMigrations);
        ok_ = db.has_value() && (seeded == 0 || raw_insert_rows(db->raw(), seeded));
        if (!ok_ || (way != Way::Raw && way != Way::RawOnPool)) return;
        ok_ = sqlite3_open_v2(file.c_str(), &db_, 0x8046, nullptr) == SQLITE_OK &&
              sqlite3_busy_timeout(db_, 5000) == SQLITE_OK && raw_exec(db_, "PRAGMA journal_mode=WAL") &&
              raw_exec(db_, "PRAGMA foreign_keys=ON");
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection() { sqlite3_close_v2(db_); }
    bool ok() const { return ok_; }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

std::unique_ptr<nortavine::Runtime> start_runtime(benchmark::State& state) {
    auto started = nortavine::Runtime::start();
    if (!started) {
        state.SkipWithError(started.error().c_str());
        return nullptr;
    }
    return std::move(*started);
}

// ---------------------------------------------------------------- the work, raw and through the layer

bool raw_insert_rows(sqlite3* db, std::size_t count) {
    sqlite3_stmt* insert = nullptr;
    if (!raw_exec(db, "BEGIN DEFERRED") || sqlite3_prepare_v3(db, kInsert, -1, 0, &insert, nullptr) != SQLITE_OK) {
        sqlite3_finalize(insert);
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < count && ok; ++i) {
        const Row& row = rows()[i];
        sqlite3_bind_int64(insert, 1, row.id);
        sqlite3_bind_text64(insert, 2, row.title.data(), row.title.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_double(insert, 3, row.score);
        sqlite3_bind_int64(insert, 4, row.year);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return raw_exec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
}

std::expected<void, StorageError> layer_insert_rows(Database& db, std::size_t count) {
    auto tx = db.transaction();
    if (!tx) return std::unexpected(std::move(tx.error()));
    auto insert = db.prepare(kInsert);
    if (!insert) return std::unexpected(std::move(insert.error()));
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows()[i];
        auto done = insert->bind(1, row.id).bind(2, row.title).bind(3, row.score).bind(4, row.year).run();
        if (!done) [[unlikely]]
            return done;
    }
    return tx->commit();
}

std::optional<std::string> raw_read(sqlite3* db, std::int64_t id) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v3(db, kSelectOne, -1, 0, &select, nullptr) != SQLITE_OK) return std::nullopt;
    sqlite3_bind_int64(select, 1, id);
    std::optional<std::string> title;
    if (sqlite3_step(select) == SQLITE_ROW)
        title.emplace(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    sqlite3_finalize(select);
    return title;
}

std::expected<std::optional<std::string>, StorageError> layer_read(Database& db, std::int64_t id) {
    auto select = db.prepare(kSelectOne);
    if (!select) return std::unexpected(std::move(select.error()));
    auto row = select->bind(1, id).step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>(select->column_text(0));
}

bool raw_write(sqlite3* db, std::int64_t n) {
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v3(db, kInsertOne, -1, 0, &insert, nullptr) != SQLITE_OK) return false;
    const Row& row = rows()[static_cast<std::size_t>(n) % kRows];
    sqlite3_bind_text64(insert, 1, row.title.data(), row.title.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_double(insert, 2, row.score);
    sqlite3_bind_int64(insert, 3, row.year);
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_finalize(insert);
    return ok;
}

std::expected<void, StorageError> layer_write(Database& db, std::int64_t n) {
    auto insert = db.prepare(kInsertOne);
    if (!insert) return std::unexpected(std::move(insert.error()));
    const Row& row = rows()[static_cast<std::size_t>(n) % kRows];
    return insert->bind(1, row.title).bind(2, row.score).bind(3, row.year).run();
}

// The raw work handed to the blocking pool the way run_database_task hands over its job.
template <class Job>
Task<bool> raw_on_pool(RuntimeHandle runtime, Job job) {
    auto done = co_await runtime.run_blocking(job);
    co_return done && static_cast<bool>(*done);
}

// The layer as it was: open and migrate, work, close, all on the blocking pool.
template <class Work>
Task<bool> open_each_time(RuntimeHandle runtime, fs::path file, Work work) {
    auto job = [&file, &work] {
        auto db = nortavine::open_module_database(file, kMigrations);
        return db && work(*db).has_value();
    };
    auto done = co_await runtime.run_blocking(job);
    co_return done && *done;
}

template <class Answer>
bool succeeded(const std::expected<Answer, StorageError>& answer) {
    return answer.has_value();
}

// ---------------------------------------------------------------- (a) one small read

void BM_SmallRead(benchmark::State& state, Way way) {
    Scratch scratch("read");
    const fs::path file = scratch.file();
    RawConnection raw(file, way, kSeededRows);
    auto runtime = start_runtime(state);
    if (!raw.ok() || !runtime) {
        if (runtime) state.SkipWithError("could not prepare the database");
        return;
    }
    const RuntimeHandle handle = runtime->handle();
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::int64_t id = n++ % kSeededRows + 1;
        bool ok = false;
        switch (way) {
        case Way::Raw:
            ok = raw_read(raw.get(), id).has_value();
            break;
        case Way::RawOnPool: {
            auto job = [db = raw.get(), id] { return raw_read(db, id).has_value(); };
            ok = nortavine::wait_for_task(handle, raw_on_pool(handle, job));
            break;
        }
        case Way::Layer: {
            auto work = [id](Database& db) { return layer_read(db, id); };
            auto answer = nortavine::wait_for_task(handle, nortavine::run_database_task(handle, file, kMigrations, work));
            ok = answer && answer->has_value();
            break;
        }
        case Way::OpenEach: {
            auto work = [id](Database& db) { return layer_read(db, id); };
            ok = nortavine::wait_for_task(handle, open_each_time(handle, file, work));
            break;
        }
        case Way::LayerHere: {
            auto work = [id](Database& db) { return layer_read(db, id); };
            ok = layer_here(file, work);
            break;
        }
        }
        if (!ok) [[unlikely]] {
            state.SkipWithError("the read failed");
            break;
        }
    }
}

// ---------------------------------------------------------------- (b) one small write, its own transaction

void BM_SmallWrite(benchmark::State& state, Way way) {
    Scratch scratch("write");
    const fs::path file = scratch.file();
    RawConnection raw(file, way, 0);
    auto runtime = start_runtime(state);
    if (!raw.ok() || !runtime) {
        if (runtime) state.SkipWithError("could not prepare the database");
        return;
    }
    const RuntimeHandle handle = runtime->handle();
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::int64_t which = n++;
        bool ok = false;
        switch (way) {
        case Way::Raw:
            ok = raw_write(raw.get(), which);
            break;
        case Way::RawOnPool: {
            auto job = [db = raw.get(), which] { return raw_write(db, which); };
            ok = nortavine::wait_for_task(handle, raw_on_pool(handle, job));
            break;
        }
        case Way::Layer: {
            auto work = [which](Database& db) { return layer_write(db, which); };
            ok = succeeded(
                nortavine::wait_for_task(handle, nortavine::run_database_task(handle, file, kMigrations, work)));
            break;
        }
        case Way::OpenEach: {
            auto work = [which](Database& db) { return layer_write(db, which); };
            ok = nortavine::wait_for_task(handle, open_each_time(handle, file, work));
            break;
        }
        case Way::LayerHere: {
            auto work = [which](Database& db) { return layer_write(db, which); };
            ok = layer_here(file, work);
            break;
        }
        }
        if (!ok) [[unlikely]] {
            state.SkipWithError("the write failed");
            break;
        }
    }
}

// ---------------------------------------------------------------- (c) 10,000 rows in one transaction

// Each iteration starts from an empty table; the emptying is left out of the timing and done
// through the same path as the timed work, so that both keep their connection's cache warm.
void BM_Insert10k(benchmark::State& state, Way way) {
    Scratch scratch("insert");
    const fs::path file = scratch.file();
    RawConnection raw(file, way, 0);
    auto runtime = start_runtime(state);
    if (!raw.ok() || !runtime) {
        if (runtime) state.SkipWithError("could not prepare the database");
        return;
    }
    const RuntimeHandle handle = runtime->handle();
    auto empty = [](Database& db) { return db.exec("DELETE FROM items"); };
    for (auto _ : state) {
        bool ok = false;
        if (way == Way::Raw) {
            ok = raw_insert_rows(raw.get(), kRows);
            state.PauseTiming();
            ok = raw_exec(raw.get(), "DELETE FROM items") && ok;
            state.ResumeTiming();
        } else {
            auto work = [](Database& db) { return layer_insert_rows(db, kRows); };
            ok = succeeded(
                nortavine::wait_for_task(handle, nortavine::run_database_task(handle, file, kMigrations, work)));
            state.PauseTiming();
            ok = succeeded(nortavine::wait_for_task(
                     handle, nortavine::run_database_task(handle, file, kMigrations, empty))) &&
                 ok;
            state.ResumeTiming();
        }
        if (!ok) [[unlikely]] {
            state.SkipWithError("the insert failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}

BENCHMARK_CAPTURE(BM_SmallRead, Raw, Way::Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallRead, RawOnPool, Way::RawOnPool)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallRead, Layer, Way::Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallRead, OpenEach, Way::OpenEach)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallRead, LayerHere, Way::LayerHere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallWrite, Raw, Way::Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallWrite, RawOnPool, Way::RawOnPool)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallWrite, Layer, Way::Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallWrite, OpenEach, Way::OpenEach)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallWrite, LayerHere, Way::LayerHere)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Insert10k, Raw, Way::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Insert10k, Layer, Way::Layer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
