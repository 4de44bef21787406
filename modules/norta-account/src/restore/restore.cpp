#include "restore/restore.hpp"

#include "api/reader.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/storage/storage.hpp"
#include "store/bookkeeping.hpp"
#include "upload/progress_upload.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nortavine::norta_account {

namespace {

constexpr log::Logger kRestoreLog("norta-account");

// "profiles/<remote>/meta": a website profile, handled by pass 1.
std::optional<std::string_view> profile_meta_remote(std::string_view key) {
    const auto pieces = record_key_pieces(key);
    if (pieces.size() == 3 && pieces[0] == "profiles" && pieces[2] == "meta") return pieces[1];
    return std::nullopt;
}

// The kinds a restore caps, in the order of kKindCaps and kKindNames.
enum class RecordKind : std::uint8_t { Profile, Setting, SavedTitle, Progress, Other };
constexpr std::size_t kRecordKinds = 5;
constexpr std::array<std::size_t, kRecordKinds> kKindCaps{kMaxRestoredProfiles, kMaxRestoredSettings,
                                                          kMaxRestoredSavedTitles, kMaxRestoredProgress,
                                                          kMaxRestoredOtherRecords};
constexpr std::array<std::string_view, kRecordKinds> kKindNames{"profiles", "settings", "saved titles",
                                                                "progress entries", "other records"};

RecordKind kind_of(std::string_view key) {
    if (is_settings_key(key)) return RecordKind::Setting;
    const auto pieces = record_key_pieces(key);
    if (pieces.size() == 3 && pieces[0] == "profiles" && pieces[2] == "meta") return RecordKind::Profile;
    if (pieces.size() == 4 && pieces[0] == "profiles") {
        const std::string_view section = pieces[2];
        if (section == "library" || section == "saved" || section == "unlistedLibrary") return RecordKind::SavedTitle;
        if (section == "progress") return RecordKind::Progress;
    }
    return RecordKind::Other;
}

// The title a saved-title or progress record is about in its website profile (and for
// progress the episode): two records of one title under different keys are copies too.
using Episode = std::pair<std::uint32_t, std::uint32_t>;
using TitleIdentity = std::tuple<RecordKind, std::string, MediaId, std::optional<Episode>>;

// None when the value does not read: only its key tells its copies apart then.
std::optional<TitleIdentity> title_identity(const Record& record, RecordKind kind, std::int64_t now_ms) {
    const auto pieces = record_key_pieces(record.key);
    std::string remote(pieces[1]);
    if (kind == RecordKind::SavedTitle) {
        auto title = read_library_item(record.value, pieces[3], std::nullopt);
        if (!title) return std::nullopt;
        return TitleIdentity{kind, std::move(remote), std::move(title->id), std::nullopt};
    }
    auto entry = read_restored_progress(record.value, record.modified, now_ms);
    if (!entry) return std::nullopt;
    std::optional<Episode> episode;
    if (entry->episode) episode = Episode{entry->episode->season, entry->episode->episode};
    return TitleIdentity{kind, std::move(remote), std::move(entry->title.id), episode};
}

// The records a restore applies, in the snapshot's order: the last copy of each key and of
// each title, no deleted one (a deleted last copy hides the earlier ones), at most the caps.
struct RestoreRecords {
    std::vector<const Record*> profiles; // pass 1
    std::vector<const Record*> others;   // pass 2
    std::array<std::size_t, kRecordKinds> dropped{};
};

RestoreRecords restore_records(const Snapshot& snapshot, std::int64_t now_ms) {
    std::vector<std::pair<const Record*, RecordKind>> last_copies;
    std::unordered_set<std::string_view> keys;
    std::set<TitleIdentity> titles;
    for (auto record = snapshot.records.rbegin(); record != snapshot.records.rend(); ++record) {
        if (!keys.insert(record->key).second || record->deleted) continue;
        const RecordKind kind = kind_of(record->key);
        if (kind == RecordKind::SavedTitle || kind == RecordKind::Progress)
            if (auto identity = title_identity(*record, kind, now_ms);
                identity && !titles.insert(std::move(*identity)).second)
                continue;
        last_copies.emplace_back(&*record, kind);
    }
    std::ranges::reverse(last_copies);

    RestoreRecords out;
    std::array<std::size_t, kRecordKinds> taken{};
    std::size_t total = 0;
    for (const auto& [record, kind] : last_copies) {
        const auto k = static_cast<std::size_t>(kind);
        if (taken[k] == kKindCaps[k] || total == kMaxRestoredRecords) {
            ++out.dropped[k];
            continue;
        }
        ++taken[k];
        ++total;
        (kind == RecordKind::Profile ? out.profiles : out.others).push_back(record);
    }
    return out;
}

std::optional<std::int64_t> stamp_of(const RestoredStamps& stamps, const std::string& key) {
    auto found = stamps.find(key);
    if (found == stamps.end()) return std::nullopt;
    return found->second;
}

bool restored_at(const RestoredStamps& stamps, const std::string& key, std::int64_t modified) {
    auto stamp = stamp_of(stamps, key);
    return stamp && *stamp >= modified;
}

// How this version of the record ended the last time it was tried, when it was not applied.
std::optional<HandlerOutcome::Kind> remembered_outcome(const RestoredStamps& stamps, const std::string& key,
                                                       std::int64_t modified) {
    if (restored_at(stamps, std::string(kFailedMarkerPrefix) + key, modified)) return HandlerOutcome::Kind::Failed;
    if (restored_at(stamps, std::string(kUnsupportedMarkerPrefix) + key, modified))
        return HandlerOutcome::Kind::NotApplicable;
    return std::nullopt;
}

void raise_counter(RestoreCounts& counts, RestoreCounter counter) {
    switch (counter) {
    case RestoreCounter::None: break;
    case RestoreCounter::PreferencesServices: ++counts.preferences_services; break;
    case RestoreCounter::Addons: ++counts.addons; break;
    case RestoreCounter::LibraryTitles: ++counts.library_titles; break;
    case RestoreCounter::ProgressEntries: ++counts.progress_entries; break;
    }
}

// The name, PIN and kids flag of a website profile. The PIN goes to the profiles service,
// which keeps only its hash; it is never written anywhere else.
RestoredProfile restored_profile(ProfileId local, const nlohmann::json& value) {
    RestoredProfile profile;
    profile.id = local;
    profile.name = "Website profile";
    if (value.is_object()) {
        if (auto name = value.find("name"); name != value.end() && name->is_string()) {
            std::string shown = cleaned_outside_name(name->get_ref<const std::string&>());
            if (!shown.empty()) profile.name = std::move(shown);
        }
        if (auto kids = value.find("kids"); kids != value.end() && kids->is_boolean()) profile.kids = kids->get<bool>();
        if (auto pin = value.find("pin"); pin != value.end() && pin->is_string() && !pin->get_ref<const std::string&>().empty())
            profile.pin = pin->get<std::string>();
    }
    return profile;
}

// Pass 2 order: "settings/iptvUrl" first, then "settings/iptvEpg", then the rest as sent.
std::vector<const Record*> pass_two_order(std::vector<const Record*> order) {
    auto rank = [](const Record* record) {
        if (record->key == "settings/iptvUrl") return 0;
        if (record->key == "settings/iptvEpg") return 1;
        return 2;
    };
    std::ranges::stable_sort(order, {}, rank);
    return order;
}

std::uint32_t saturated_count(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

ServiceError restore_cancelled_error() {
    return ServiceError{std::string(kRestoreCancelled), true, ServiceErrorKind::Invalid};
}

namespace {

// "1 profile", "2 profiles", "0 profiles".
std::string counted(std::uint32_t count, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

} // namespace

// Names only what came: "Restored 2 profiles and 1 add-on.", then the records left aside and
// those that failed, each only when there are some; the retry hint goes with the failures.
std::string restore_summary(const RestoreCounts& counts) {
    std::vector<std::string> came;
    auto add = [&came](std::uint32_t count, std::string_view one, std::string_view many) {
        if (count > 0) came.push_back(counted(count, one, many));
    };
    add(counts.profiles, "profile", "profiles");
    add(counts.library_titles, "library title", "library titles");
    add(counts.progress_entries, "progress entry", "progress entries");
    add(counts.preferences_services, "preference/service", "preferences/services");
    add(counts.addons, "add-on", "add-ons");

    std::string summary;
    if (!came.empty()) {
        summary = "Restored ";
        for (std::size_t i = 0; i < came.size(); ++i) {
            if (i > 0) summary += i + 1 == came.size() ? " and " : ", ";
            summary += came[i];
        }
        summary += '.';
    } else if (counts.unsupported == 0 && counts.failed == 0) {
        summary = "Nothing new to restore from the website.";
    } else {
        summary = "Nothing was restored.";
    }
    if (counts.unsupported > 0)
        summary += fmt::format(" {} skipped.", counted(counts.unsupported, "unsupported or unavailable record",
                                                       "unsupported or unavailable records"));
    if (counts.failed > 0) summary += fmt::format(" {} failed (use Restore website data to retry).", counts.failed);
    return summary;
}

Task<std::expected<RestoreCounts, ServiceError>> restore_snapshot(RestoreEnvironment environment,
                                                                  RestoreRequest request, Snapshot snapshot) {
    using Result = std::expected<RestoreCounts, ServiceError>;
    auto wanted = [&request] { return !request.still_wanted || request.still_wanted(); };
    if (!wanted()) co_return std::unexpected(restore_cancelled_error());

    const RestoreBookkeeping store(environment.runtime, bookkeeping_path(environment.storage, request.account));
    const std::string& user = request.website_user;
    auto mark = [&store, &user](std::string key, std::int64_t modified) {
        return store.mark_restored(user, std::move(key), modified);
    };

    auto loaded = co_await store.restored_versions(user);
    if (!loaded) co_return std::unexpected(storage_error_for_user(std::move(loaded.error())));
    const RestoredStamps stamps = std::move(*loaded);

    auto profile_import = service_or_null(environment.capabilities, capability_profile_import());
    std::vector<ProfileSummary> local_profiles;
    if (auto profiles = service_or_null(environment.capabilities, capability_profiles())) {
        auto listed = co_await profiles->list_profiles(request.account);
        if (listed.is_ready()) local_profiles = std::move(listed.value());
    }

    RestoreCounts counts;
    // An element the snapshot reader could not read counts as failed; the others go on.
    counts.failed = saturated_count(snapshot.unreadable.size());
    const RestoreRecords records = restore_records(snapshot, unix_now_milliseconds());
    for (std::size_t k = 0; k < kRecordKinds; ++k) {
        if (records.dropped[k] == 0) continue;
        counts.dropped = saturated_count(std::uint64_t{counts.dropped} + records.dropped[k]);
        kRestoreLog.warning("snapshot cut: {} {} left out, a restore takes {} of them and {} records in all",
                            records.dropped[k], kKindNames[k], kKindCaps[k], kMaxRestoredRecords);
    }

    const IdentityState account_scope = IdentityState::account(request.account);
    std::map<std::string, IdentityState, std::less<>> profile_targets;
    std::optional<ProfileId> main_profile;
    // The account's local profiles as far as this restore knows them: listed, or imported now.
    std::set<ProfileId> occupied;
    for (const auto& summary : local_profiles) occupied.insert(summary.id);

    // Pass 1: website profiles.
    for (const Record* profile_record : records.profiles) {
        const Record& record = *profile_record;
        const std::string remote(*profile_meta_remote(record.key));
        if (!wanted()) co_return std::unexpected(restore_cancelled_error());
        if (!profile_import) {
            ++counts.unsupported;
            continue;
        }
        std::string remote_key = remote;
        auto local = co_await store.local_profile_for(user, std::move(remote_key));
        if (!local) co_return std::unexpected(storage_error_for_user(std::move(local.error())));
        const bool unchanged = restored_at(stamps, record.key, record.modified);
        auto existing = std::ranges::find(local_profiles, *local, &ProfileSummary::id);

        ProfileSummary result;
        if (existing != local_profiles.end() && unchanged) {
            result = *existing;
        } else {
            // A failed import at this version (also of a profile restored before whose local
            // profile is gone) waits for a change on the website or the household's retry.
            if (!request.retry_unapplied &&
                remembered_outcome(stamps, record.key, record.modified) == HandlerOutcome::Kind::Failed) {
                ++counts.failed;
                continue;
            }
            // A new profile for a full account fails here, as the profiles service would fail
            // it, before its PIN costs a hash.
            std::optional<ProfileSummary> imported;
            if (occupied.contains(*local) || occupied.size() < kProfilesPerAccount) {
                RestoredProfile importing = restored_profile(*local, record.value);
                auto answer = co_await profile_import->import_profile(request.account, std::move(importing));
                if (answer) imported = std::move(*answer);
            }
            if (!imported) {
                ++counts.failed;
                std::string failed_key = std::string(kFailedMarkerPrefix) + record.key;
                auto marked = co_await mark(std::move(failed_key), record.modified);
                if (!marked) co_return std::unexpected(storage_error_for_user(std::move(marked.error())));
                continue;
            }
            result = std::move(*imported);
            occupied.insert(*local);
            ++counts.profiles;
        }

        IdentityState target = IdentityState::profile(request.account, *local);
        if (!main_profile && !result.has_pin && !result.kids) {
            main_profile = *local;
            if (request.main_profile_chosen) request.main_profile_chosen(remote);
            target = account_scope;
        }
        profile_targets.insert_or_assign(remote, target);
        if (unchanged) continue; // its stamp is stored already
        std::string profile_key = record.key;
        auto marked = co_await mark(std::move(profile_key), record.modified);
        if (!marked) co_return std::unexpected(storage_error_for_user(std::move(marked.error())));
    }

    // Pass 2: everything else.
    SettingsByKey settings;
    for (const Record* record : records.others)
        if (is_settings_key(record->key)) settings.insert_or_assign(record->key, record->value);
    std::vector<std::string> playlists;
    for (const auto& [key, stamp] : stamps)
        if (key.starts_with(kPlaylistMarkerPrefix)) playlists.push_back(key.substr(kPlaylistMarkerPrefix.size()));
    HandlerContext context{environment.capabilities, environment.runtime, request.account, &settings, &playlists};

    // What pass 2 marks, written together: a mark per record and transaction would cost more
    // than the records themselves.
    std::vector<std::pair<std::string, std::int64_t>> marks;
    auto write_marks = [&store, &user, &marks] { return store.mark_all_restored(user, std::exchange(marks, {})); };
    std::size_t ahead_of_clock = 0;
    auto settle = [&](const Record& record, const HandlerOutcome& outcome) {
        counts.addons += outcome.addons_added;
        switch (outcome.kind) {
        case HandlerOutcome::Kind::Unavailable:
            ++counts.unsupported; // tried again next time: its service may be starting still
            return;
        case HandlerOutcome::Kind::AheadOfClock:
            ++counts.unsupported; // read again next time: the clock may have caught up
            ++ahead_of_clock;
            return;
        case HandlerOutcome::Kind::NotApplicable:
            ++counts.unsupported;
            marks.emplace_back(std::string(kUnsupportedMarkerPrefix) + record.key, record.modified);
            return;
        case HandlerOutcome::Kind::Failed:
            ++counts.failed;
            marks.emplace_back(std::string(kFailedMarkerPrefix) + record.key, record.modified);
            return;
        case HandlerOutcome::Kind::Applied:
            raise_counter(counts, outcome.counter);
            marks.emplace_back(record.key, record.modified);
            return;
        }
    };
    // The saved titles and progress of each scope go to their services together, after the rest.
    std::map<std::string, std::pair<IdentityState, std::vector<const Record*>>> title_batches;

    for (const Record* record : pass_two_order(records.others)) {
        if (restored_at(stamps, record->key, record->modified)) continue;
        if (!request.retry_unapplied) {
            // Tried before at this version without success: counted again, not redone.
            const auto before = remembered_outcome(stamps, record->key, record->modified);
            if (before == HandlerOutcome::Kind::Failed) {
                ++counts.failed;
                continue;
            }
            if (before == HandlerOutcome::Kind::NotApplicable) {
                ++counts.unsupported;
                continue;
            }
        }
        if (!wanted()) {
            auto written = co_await write_marks();
            if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
            co_return std::unexpected(restore_cancelled_error());
        }

        std::optional<IdentityState> scope;
        if (is_settings_key(record->key)) {
            scope = account_scope;
        } else {
            const auto pieces = record_key_pieces(record->key);
            if (pieces.size() == 4 && pieces[0] == "profiles")
                if (auto target = profile_targets.find(pieces[1]); target != profile_targets.end())
                    scope = target->second;
        }
        if (!scope) {
            // No handler can take it (an unknown family, or a website profile without a local
            // one this time); nothing was asked of any service, so nothing is remembered.
            ++counts.unsupported;
            continue;
        }
        if (is_title_record_key(record->key)) {
            auto& batch = title_batches.try_emplace(scope->profile_column(), *scope, std::vector<const Record*>{}).first->second;
            batch.second.push_back(record);
            continue;
        }

        const IdentityState record_scope = *scope;
        auto outcome = co_await apply_restored_record(context, *record, record_scope);
        settle(*record, outcome);
        if (outcome.playlist_fingerprint) {
            // Written at once: a playlist restored is never added again, even when this restore
            // ends before its other marks are written.
            playlists.push_back(*outcome.playlist_fingerprint);
            marks.emplace_back(std::string(kPlaylistMarkerPrefix) + *outcome.playlist_fingerprint, record->modified);
            auto written = co_await write_marks();
            if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
        }
    }

    for (auto& [profile_column, batch] : title_batches) {
        if (!wanted()) {
            auto written = co_await write_marks();
            if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
            co_return std::unexpected(restore_cancelled_error());
        }
        const std::vector<const Record*> batch_records = batch.second;
        auto outcomes = co_await apply_title_records(context, std::move(batch.second), batch.first);
        for (std::size_t i = 0; i < batch_records.size() && i < outcomes.size(); ++i) settle(*batch_records[i], outcomes[i]);
        auto written = co_await write_marks();
        if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
    }
    if (ahead_of_clock > 0)
        kRestoreLog.warning("{} progress entries were refused: stamped more than {} minutes ahead of this device's clock",
                            ahead_of_clock, kProgressClockSkewMs / 60'000);
    {
        auto written = co_await write_marks();
        if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
    }

    // The main profile's own saved titles and progress join the default scope once.
    if (!wanted()) co_return std::unexpected(restore_cancelled_error());
    if (main_profile && !stamp_of(stamps, std::string(kMainProfileMergedKey))) {
        if (auto progress = service_or_null(environment.capabilities, capability_progress_import())) {
            auto merged = co_await progress->merge_profile_into_account(request.account, *main_profile);
            if (!merged) co_return std::unexpected(std::move(merged.error()));
            counts.progress_entries = saturated_count(std::uint64_t{counts.progress_entries} + *merged);
        }
        if (auto library = service_or_null(environment.capabilities, capability_library())) {
            const IdentityState main_scope = IdentityState::profile(request.account, *main_profile);
            auto listed = co_await library->list_saved(main_scope);
            if (listed.is_ready()) {
                // Oldest first, so that the newest is the newest here too.
                std::vector<MediaRef> titles = std::move(listed.value());
                std::ranges::reverse(titles);
                auto stored = co_await library->save_unsaved(account_scope, std::move(titles));
                if (!stored) co_return std::unexpected(std::move(stored.error()));
                const auto saved_now = static_cast<std::uint64_t>(std::ranges::count(*stored, true));
                counts.library_titles = saturated_count(std::uint64_t{counts.library_titles} + saved_now);
            }
        }
        std::string merged_key(kMainProfileMergedKey);
        auto marked = co_await mark(std::move(merged_key), 0);
        if (!marked) co_return std::unexpected(storage_error_for_user(std::move(marked.error())));
    }

    if ((counts.library_titles > 0 || counts.progress_entries > 0) && environment.events) {
        const HostEvent restored = DataRestored{account_scope};
        environment.events->publish(restored);
    }
    co_return Result(counts);
}

Task<std::expected<std::string, ServiceError>> restore_downloaded_snapshot(RestoreEnvironment environment,
                                                                           RestoreRequest request, Snapshot snapshot) {
    auto counts = co_await restore_snapshot(std::move(environment), std::move(request), std::move(snapshot));
    if (!counts) co_return std::unexpected(std::move(counts.error()));
    co_return restore_summary(*counts);
}

} // namespace nortavine::norta_account
