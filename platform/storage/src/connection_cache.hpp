// Inside the storage library: what the statement layer tells the connection cache.
#pragma once

struct sqlite3;

namespace nortavine::detail {

// How long a statement waits for another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

// True for result codes after which a connection is not kept: the file is corrupt, is not a
// database, could not be read or written, was moved, or the connection ran out of memory.
bool is_connection_error(int rc);

// Called when a statement on `db` failed with `rc`: a cached connection of this thread that
// met a connection-level error is closed when its work gives it back, instead of being kept.
void note_statement_failure(sqlite3* db, int rc);

} // namespace nortavine::detail
