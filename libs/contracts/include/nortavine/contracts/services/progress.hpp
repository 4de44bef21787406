// Progress@1 and ProgressImport@1: how far each profile got in the titles it played, the
// "Continue watching" list, marking titles watched, and bringing progress in from elsewhere.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nortavine {

inline constexpr std::string_view kProgressSignIn = "Sign in to keep track of what you watch.";
inline constexpr std::string_view kProgressImportInvalid = "The imported progress is invalid.";

// A title can be resumed from this position on.
inline constexpr std::chrono::milliseconds kResumeThreshold{30'000};

// Whether a row says where the household is in its title: watched to the end, or played to the
// resume threshold or past it. A few seconds of a play (the next episode tried, a play stopped at
// once) say nothing, so they never take the place of a point reached before.
inline bool marks_place(const ProgressEntry& entry) { return entry.finished || entry.position >= kResumeThreshold; }

class ProgressService {
public:
    virtual ~ProgressService() = default;
    // The unfinished entry of a title (or one episode of it) at 30 s or more; empty otherwise.
    virtual Task<ServiceOutcome<ProgressEntry>> resume_entry(IdentityState identity, MediaId title,
                                                            std::optional<EpisodeRef> episode) = 0;
    // "Continue watching": at most 20 resumable titles, the most recently changed first. A
    // title's place is its newest row that marks one; rows too short to mark a place are passed.
    virtual Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(IdentityState identity) = 0;
    // Every episode row of a series, finished or not, the most recently changed first.
    virtual Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(IdentityState identity,
                                                                             MediaId series) = 0;
    // Records the title (or the episode) as watched, then publishes PlaybackFinished for it.
    virtual Task<ServiceResult<void>> mark_watched(IdentityState identity, MediaRef title,
                                                   std::optional<EpisodeRef> episode) = 0;
    // Forgets the unfinished rows of a title; finished ones stay.
    virtual Task<ServiceResult<void>> remove_unfinished(IdentityState identity, MediaId title) = 0;
    // Whether the film's row exists and is finished (false without a row).
    virtual Task<ServiceOutcome<bool>> is_movie_finished(IdentityState identity, MediaId title) = 0;
    // Forgets the film's row; episode rows of the same id stay.
    virtual Task<ServiceResult<void>> forget_movie(IdentityState identity, MediaId title) = 0;
};

class ProgressImportService {
public:
    virtual ~ProgressImportService() = default;
    // Stores a restored record unless the stored row is as new or newer; kind Other is skipped.
    virtual Task<ServiceResult<void>> import_entry(IdentityState identity, ProgressEntry entry) = 0;
    // Stores restored records as import_entry does, and answers for each whether it was taken
    // (false: import_entry would refuse it). A service that stores them does it in one
    // transaction (a restore brings thousands); this one imports one entry after the other.
    virtual Task<ServiceResult<std::vector<bool>>> import_entries(IdentityState identity,
                                                                  std::vector<ProgressEntry> entries) {
        std::vector<bool> taken;
        taken.reserve(entries.size());
        for (auto& entry : entries) {
            auto imported = co_await import_entry(identity, std::move(entry));
            taken.push_back(imported.has_value());
        }
        co_return taken;
    }
    // Copies a profile's rows into the account's default scope where they are newer; answers
    // the number of rows inserted or changed.
    virtual Task<ServiceResult<std::uint64_t>> merge_profile_into_account(AccountId account, ProfileId profile) = 0;
};

inline Capability<ProgressImportService> capability_progress_import() {
    return Capability<ProgressImportService>{CapabilityKey{"ProgressImport", 1}};
}

} // namespace nortavine
