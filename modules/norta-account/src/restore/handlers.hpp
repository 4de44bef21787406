// The record handlers of a restore: each reads one website record's value, turns it into what
// a local module expects and hands it to that module's service in the record's scope. A
// handler answers applied (with the counter to raise), not applicable, or failed; it keeps no
// state and never ends the restore.
#pragma once

#include "api/records.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::norta_account {

// The counters of one restore; the summary names them.
struct RestoreCounts {
    std::uint32_t profiles = 0;
    std::uint32_t library_titles = 0;
    std::uint32_t progress_entries = 0;
    std::uint32_t preferences_services = 0;
    std::uint32_t addons = 0;
    std::uint32_t unsupported = 0;
    std::uint32_t failed = 0;
    // Records left out because the snapshot held more of their kind than a restore takes; the
    // restore logs it. Not part of the summary.
    std::uint32_t dropped = 0;
    friend bool operator==(const RestoreCounts&, const RestoreCounts&) = default;
};

enum class RestoreCounter : std::uint8_t { None, PreferencesServices, Addons, LibraryTitles, ProgressEntries };

struct HandlerOutcome {
    // Unavailable: the service the record belongs to is not running (yet); the record is tried
    // again the next time rather than remembered as not applying. AheadOfClock: a progress
    // record stamped later than this device's clock allows; refused, and read again the next
    // time (the clock may have caught up by then).
    enum class Kind : std::uint8_t { Applied, NotApplicable, Failed, Unavailable, AheadOfClock };
    Kind kind = Kind::NotApplicable;
    RestoreCounter counter = RestoreCounter::None; // raised when applied
    std::uint32_t addons_added = 0;                 // add-ons installed, whatever the outcome
    // A playlist the live TV service accepted: the hash under which the restore remembers it,
    // so that the same address is never added as a second provider.
    std::optional<std::string> playlist_fingerprint;
    friend bool operator==(const HandlerOutcome&, const HandlerOutcome&) = default;
};

// record key -> value of every live "settings/" record (the later of two with one key wins).
using SettingsByKey = std::map<std::string, nlohmann::json, std::less<>>;

struct HandlerContext {
    std::shared_ptr<const CapabilityReader> capabilities;
    RuntimeHandle runtime;   // the playlist hashes run on its blocking pool
    AccountId account;       // the restore's local account
    const SettingsByKey* settings = nullptr;
    // Hashes (Argon2id PHC strings) of the playlist addresses restored before.
    const std::vector<std::string>* playlist_fingerprints = nullptr;
};

// A record key split on '/', every piece kept (empty ones too).
std::vector<std::string_view> record_key_pieces(std::string_view key);
// A key of the account's settings family: it starts with "settings/".
bool is_settings_key(std::string_view key);

// Applies one live record in its scope (the account default scope for "settings/" records,
// the website profile's target for "profiles/<remote>/<section>/<item>").
Task<HandlerOutcome> apply_restored_record(const HandlerContext& context, const Record& record, IdentityState scope);

// A saved title or progress record ("profiles/<remote>/library|saved|unlistedLibrary|progress/
// <item>"): those of one scope are applied together.
bool is_title_record_key(std::string_view key);
// Applies the saved-title and progress records of one scope as apply_restored_record would one
// by one, in their order, with one call to the library and one to the progress service in all:
// an outcome for each record.
Task<std::vector<HandlerOutcome>> apply_title_records(const HandlerContext& context, std::vector<const Record*> records,
                                                      IdentityState scope);

// The service of `key` in the registry `capabilities` reads, or none (no registry, or the
// service is missing).
template <class I>
std::shared_ptr<I> service_or_null(const std::shared_ptr<const CapabilityReader>& capabilities, const Capability<I>& key) {
    if (!capabilities) return nullptr;
    auto found = require_service(*capabilities, key);
    return found ? std::move(*found) : nullptr;
}

// The text shown when an add-on list holds an add-on this app cannot install.
inline constexpr std::string_view kIncompatibleRecord = "A website record is not compatible with this app.";

// ---------------------------------------------------------------- value readers

// A saved title of the website: `type` (else the fallback type) "movie" or "series", `id`
// (else `_id`, else the fallback id) in the full id form or a bare IMDb id (never a channel),
// a non-empty `name` (else `title`), the year from `releaseInfo` (else `year`) and `poster`.
std::optional<MediaRef> read_library_item(const nlohmann::json& value, std::optional<std::string_view> fallback_id,
                                          std::optional<std::string_view> fallback_type);

// How far ahead of this device's clock a progress stamp may be and still be taken (as now).
inline constexpr std::int64_t kProgressClockSkewMs = 5 * 60 * 1000;

// Why a progress record was not read.
enum class ProgressRefusal : std::uint8_t {
    Unreadable,   // not a progress record this app reads
    AheadOfClock, // stamped more than kProgressClockSkewMs after now
};

// A progress record of the website: the title from `media`, for a series the season and
// episode from `videoId` ("<series id>:<season>:<episode>", the series id may hold ':'),
// `position` and `duration` in milliseconds, finished above 92 %, and the stamp from `updated`
// (else `default_stamp`) in milliseconds. A stamp up to kProgressClockSkewMs later than
// `now_ms` becomes `now_ms`; one later still is refused, so that a website whose clock or
// versions run ahead never puts its entries first in "Continue watching" at every restore. A
// position past the duration is not read.
std::expected<ProgressEntry, ProgressRefusal> read_restored_progress(const nlohmann::json& value,
                                                                     std::int64_t default_stamp, std::int64_t now_ms);

// The value's `bestMaxSizeGb` in megabytes (1024 per gigabyte, halves away from zero) when it
// is a finite number from 0.1 to 1024.
std::optional<std::int64_t> best_match_megabytes(const nlohmann::json& value);

// Whether a JSON number is an integer without sign that fits 64 bits.
std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value);

} // namespace nortavine::norta_account
