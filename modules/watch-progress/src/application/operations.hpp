// The operations of Progress@1 and ProgressImport@1 over the module's state.
#pragma once

#include "application/progress_state.hpp"

namespace nortavine::watch_progress {

using State = std::shared_ptr<ProgressState>;

Task<ServiceOutcome<ProgressEntry>> resume_entry(State state, IdentityState identity, MediaId title,
                                                 std::optional<EpisodeRef> episode);
Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(State state, IdentityState identity);
Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(State state, IdentityState identity, MediaId series);
Task<ServiceResult<void>> mark_watched(State state, IdentityState identity, MediaRef title,
                                       std::optional<EpisodeRef> episode);
Task<ServiceResult<void>> remove_unfinished(State state, IdentityState identity, MediaId title);
Task<ServiceOutcome<bool>> is_movie_finished(State state, IdentityState identity, MediaId title);
Task<ServiceResult<void>> forget_movie(State state, IdentityState identity, MediaId title);
Task<ServiceResult<void>> import_entry(State state, IdentityState identity, ProgressEntry entry);
// Every entry as import_entry would store it, in one transaction; false for each it refuses.
Task<ServiceResult<std::vector<bool>>> import_entries(State state, IdentityState identity,
                                                     std::vector<ProgressEntry> entries);
Task<ServiceResult<std::uint64_t>> merge_profile_into_account(State state, AccountId account, ProfileId profile);

// The write of a restored record, or the invalid-record error; none for a record that is skipped.
std::expected<std::optional<ProgressWrite>, ServiceError> import_write(const IdentityState& identity,
                                                                       const ProgressEntry& entry);

} // namespace nortavine::watch_progress
