// Prepares a fresh data folder as a household would leave it after a first evening: a master
// account with a password, a family account without one that was signed in last (so the
// application opens signed in to it), titles from a catalogue add-on's first movie and series
// catalogues saved to that account's library, and a few of the movies after them half watched
// (For you's "Continue watching", with their progress). Given a TMDB key, it is checked with TMDB
// and kept for the family account in the credential store, as the TMDB card would keep it. Given
// a source add-on, it is installed for the family account, as Settings would install it, so that
// Play finds its streams.
//
// Everything goes through the modules' own services (Accounts@1, Catalog@1, Library@1,
// ProgressImport@1, ConnectionTmdb@1, SourceAddons@1) in a
// module host over the folder, so the files are exactly what the application writes.
#pragma once

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::tools {

// The length the part-watched movies are recorded with: that of the clips the try-outs play
// (scripts/try-session.sh), so that their resume points lie inside what plays.
inline constexpr std::chrono::seconds kWatchedLength{90};

struct SeedOptions {
    std::filesystem::path data_folder;  // must not exist yet, or be empty
    std::string addon_manifest;         // the catalogue add-on's manifest address
    std::size_t movies = 10;            // from the first movie catalogue's first page
    std::size_t series = 6;             // from the first series catalogue's first page
    std::size_t watching = 4;           // the movies after those, part watched
    std::string master_password = "nortavine";
    // The family account's TMDB key, kept in `credentials` (the store the application will
    // read) once TMDB has taken it; none: no TMDB key.
    std::optional<std::string> tmdb_key;
    std::shared_ptr<CredentialStore> credentials;
    // Where TMDB is asked ("http://127.0.0.1:8080"); none: where the application asks it
    // (NORTAVINE_TMDB_API, else TMDB itself).
    std::optional<std::string> tmdb_api;
    // A source add-on's manifest address, installed for the family account; none: no source
    // add-on (Play finds no stream).
    std::optional<std::string> source_addon;
};

struct SeedReport {
    std::string master_name;
    std::string family_name;
    AccountId family{};
    std::vector<MediaRef> saved;           // movies first, in catalogue order, then series
    std::vector<ProgressEntry> watching;   // the most recently watched first
};

// A clear sentence on failure; a folder that already holds anything is left as it is.
std::expected<SeedReport, std::string> seed_library(const SeedOptions& options);

} // namespace nortavine::tools
