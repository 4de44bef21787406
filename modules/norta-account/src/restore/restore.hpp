// The restore of website data over a downloaded snapshot: website profiles become local
// profiles (pass 1), every other record goes to its handler in the profile's target or the
// account default scope (pass 2), and the main profile's titles and progress are merged into
// the default scope once. The bookkeeping store keeps what was applied, so a later restore
// applies only what changed on the website.
#pragma once

#include "api/records.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/event_bus.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "restore/handlers.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace nortavine::norta_account {

inline constexpr std::string_view kRestoreCancelled =
    "Website restore was cancelled when the account changed or signed out.";

// The cancellation error: transient, kind Invalid.
ServiceError restore_cancelled_error();

// What a restore runs with: the module's capability reader, runtime, storage location and bus.
struct RestoreEnvironment {
    std::shared_ptr<const CapabilityReader> capabilities;
    RuntimeHandle runtime;
    StorageLocation storage;
    std::shared_ptr<EventBus> events; // DataRestored goes here; may be null
};

struct RestoreRequest {
    AccountId account;        // the local account restored into
    std::string website_user; // the `id` of the session's website user
    // Whether records remembered as failed or not applicable at their current stamp are tried
    // again. Restores the household asks for pass true; the automatic ones (after an account
    // change, every 120 s) pass false and only count them again.
    bool retry_unapplied = false;
    // Asked at every check: false ends the restore with kRestoreCancelled. Null means always.
    std::function<bool()> still_wanted;
    // Called when pass 1 chooses the website profile whose data go to the default scope.
    std::function<void(const std::string& remote_profile)> main_profile_chosen;
};

// Restores the snapshot; answers the counts, or the error that ended the run (the
// cancellation, a storage failure as the user sees it, or a failed merge's service error).
Task<std::expected<RestoreCounts, ServiceError>> restore_snapshot(RestoreEnvironment environment,
                                                                  RestoreRequest request, Snapshot snapshot);

// "Restored 1 profile and 2 library titles." as the card shows it: only the kinds that came, each
// count with its noun in the singular or the plural; the records left aside and the failures
// (with the hint to retry) only when there are some.
std::string restore_summary(const RestoreCounts& counts);

// restore_snapshot, answered as the card shows it: the summary, or the error's sentence.
Task<std::expected<std::string, ServiceError>> restore_downloaded_snapshot(RestoreEnvironment environment,
                                                                           RestoreRequest request, Snapshot snapshot);

// What one restore takes of a snapshot, by kind, after a record repeated in it has been
// reduced to its last copy. A household's website data stay far below these; they bound the
// work a snapshot can cause (every applied record is a service call and a bookkeeping write).
// Records past a cap are left out in the snapshot's order and the restore logs the cut.
inline constexpr std::size_t kMaxRestoredProfiles = 64;        // website profiles; 8 can be local
inline constexpr std::size_t kMaxRestoredSettings = 300;       // "settings/" records
inline constexpr std::size_t kMaxRestoredSavedTitles = 5'000;  // library, saved and unlisted titles
inline constexpr std::size_t kMaxRestoredProgress = 5'000;     // progress entries
inline constexpr std::size_t kMaxRestoredOtherRecords = 1'000; // add-on lists, filters, unknown families
inline constexpr std::size_t kMaxRestoredRecords = 10'000;     // all kinds together

// The profiles service keeps at most this many profiles per account; the restore imports no
// new profile past it, so a PIN that would be refused is never hashed.
inline constexpr std::size_t kProfilesPerAccount = 8;

// The marker keys the restore keeps beside the website's own record keys.
inline constexpr std::string_view kMainProfileMergedKey = "local/main-profile-merged";
inline constexpr std::string_view kFailedMarkerPrefix = "local/failed/";
inline constexpr std::string_view kUnsupportedMarkerPrefix = "local/unsupported/";
inline constexpr std::string_view kPlaylistMarkerPrefix = "local/iptv-playlist/";

} // namespace nortavine::norta_account
