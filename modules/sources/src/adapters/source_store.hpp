// The sources module's account database (sources.sqlite): the account's source add-ons, the
// last source played per title and how often each kind of source was picked.
#pragma once

#include "application/stream_ranking.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/storage/storage.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::sources {

struct StoredAddon {
    std::string url; // the normalised manifest address
    std::string name;
    std::string description;
    std::uint64_t added_unix = 0; // filled by the listing only
    friend bool operator==(const StoredAddon&, const StoredAddon&) = default;
};

// What one remembered pick writes.
struct StreamChoice {
    std::string media_id; // the value text of the title's (or series') media id
    std::string name;
    std::optional<std::string> release_group;
    std::uint32_t resolution = 0;
    std::vector<std::string> tags;
};

// The module database's migrations, oldest first.
std::span<const std::string_view> source_store_migrations();

// The add-ons in install order (oldest first), without their install time.
Task<std::expected<std::vector<StoredAddon>, StorageError>> load_source_addons(RuntimeHandle runtime,
                                                                               std::filesystem::path database);
// The same with each add-on's install time.
Task<std::expected<std::vector<StoredAddon>, StorageError>> list_stored_addons(RuntimeHandle runtime,
                                                                               std::filesystem::path database);
// Inserts or replaces the add-on's row, stamped with `added_unix`.
Task<std::expected<void, StorageError>> save_source_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                          StoredAddon addon);
// Deletes the row of exactly `url`; a missing row is not an error.
Task<std::expected<void, StorageError>> delete_source_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                            std::string url);
// Replaces the title's last pick, then counts each tag in order. No transaction: the first
// failing statement ends the work and what was written before it stays.
Task<std::expected<void, StorageError>> save_stream_choice(RuntimeHandle runtime, std::filesystem::path database,
                                                           StreamChoice choice);
// The title's last pick, if any, and every tag count.
Task<std::expected<ChoiceHistory, StorageError>> load_choice_history(RuntimeHandle runtime,
                                                                     std::filesystem::path database,
                                                                     std::string media_id);

} // namespace nortavine::sources
