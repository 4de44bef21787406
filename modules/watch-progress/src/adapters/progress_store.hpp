// The progress table: one row per profile scope, title and episode, and the eight statements
// that read and write it. Each function runs one statement on an open connection; the caller
// runs it on the blocking pool through the module's store.
#pragma once

#include "nortavine/contracts/media.hpp"
#include "nortavine/storage/storage.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::watch_progress {

std::span<const std::string_view> progress_migrations();

// The episode key of the table: "season:episode", or "" for a film.
std::string episode_key(const std::optional<EpisodeRef>& episode);
// The episode a key names, with `series` as its series id; none for "" and anything malformed.
std::optional<EpisodeRef> parse_episode_key(std::string_view key, const MediaId& series);

// Stored kind texts: "movie" for a film, "series" for everything else; only "movie" reads back
// as a film.
std::string_view kind_text(MediaKind kind);
MediaKind kind_from_text(std::string_view text);

// Whole milliseconds of a span, truncated toward zero.
std::int64_t whole_milliseconds(std::chrono::nanoseconds span);

struct ProgressWrite {
    std::string profile;
    MediaRef media;
    std::string episode; // "" or the episode key
    std::int64_t position_ms = 0;
    std::optional<std::int64_t> duration_ms;
    bool finished = false;
    std::int64_t updated_unix = 0;
    bool only_if_newer = false; // an existing row changes only for a strictly newer write
    // A play's position short of the resume threshold (a play begun from the start): a row that
    // holds a resume point (unfinished, at or past the threshold) keeps it.
    bool keeps_resume_point = false;
};

using StoreResult = std::expected<std::vector<ProgressEntry>, StorageError>;

std::expected<std::optional<ProgressEntry>, StorageError> read_entry(Database& db, const std::string& profile,
                                                                    const std::string& media_id,
                                                                    const std::string& episode);
StoreResult read_episode_entries(Database& db, const std::string& profile, const std::string& media_id);
// The newest row of each title of the scope that marks a place (finished, or at the resume
// threshold or past it), at most 40, the title changed last first. A shorter row after it (a few
// seconds of the next episode) leaves the title where it was reached.
StoreResult read_latest_entries(Database& db, const std::string& profile);
std::expected<std::optional<std::int64_t>, StorageError> read_movie_finished(Database& db, const std::string& profile,
                                                                            const std::string& media_id);
std::expected<void, StorageError> write_progress(Database& db, const ProgressWrite& write);
std::expected<void, StorageError> delete_movie(Database& db, const std::string& profile, const std::string& media_id);
std::expected<void, StorageError> delete_unfinished(Database& db, const std::string& profile,
                                                    const std::string& media_id);
// Copies the profile's rows into the account scope where they are newer; answers the rows changed.
std::expected<std::int64_t, StorageError> copy_profile_into_account(Database& db, const std::string& profile);

} // namespace nortavine::watch_progress
