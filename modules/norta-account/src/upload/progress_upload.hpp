// Watch progress on its way to the website: the newest playback position of each title, kept
// in memory per account, local profile and title until an upload that finds it unchanged
// removes it; and the change records of an upload, each under the website profile that the
// local profile (or the account default scope) stands for.
#pragma once

#include "api/records.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "store/bookkeeping.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace nortavine::norta_account {

// The playback of one title as last reported.
struct PendingProgress {
    MediaRef media;
    std::optional<EpisodeRef> episode;
    std::chrono::nanoseconds position{0};
    std::optional<std::chrono::nanoseconds> duration;
    std::int64_t updated = 0; // Unix milliseconds of the last write
    friend bool operator==(const PendingProgress&, const PendingProgress&) = default;
};

// Whose progress it is: the account, the local profile (none: the account default scope) and
// the title's media key.
struct PendingKey {
    AccountId account;
    std::optional<ProfileId> profile;
    std::string media_key;
    friend bool operator==(const PendingKey&, const PendingKey&) = default;
    friend auto operator<=>(const PendingKey& a, const PendingKey& b) {
        return std::tie(a.account, a.profile, a.media_key) <=> std::tie(b.account, b.profile, b.media_key);
    }
};

struct PendingEntry {
    PendingKey key;
    PendingProgress progress;
};

// Milliseconds since 1970-01-01 UTC of the system clock; 0 before 1970.
std::int64_t unix_now_milliseconds();

// The table the playback events fill and the uploads drain. Safe from any thread; every
// operation holds the lock for one pass and never across a wait, so the event hook may call
// it on the publishing thread.
class PendingProgressTable {
public:
    // A progress event of a signed-in account; live channels and other kinds the website does
    // not know are not kept. Replaces the entry of the same account, profile and title.
    void note_progress(const PlaybackProgress& event, std::int64_t now_ms);
    // A finished event: when the title has an entry with a known length, the entry moves to
    // its full length and the answer is the account whose progress should be uploaded now.
    std::optional<AccountId> note_finished(const PlaybackFinished& event, std::int64_t now_ms);
    // Copies of the account's entries (of every profile), in no particular order.
    std::vector<PendingEntry> entries_of(AccountId account) const;
    // After a successful upload: removes each copied entry that is still as it was copied.
    void remove_unchanged(const std::vector<PendingEntry>& sent);
    std::size_t size() const;

private:
    mutable std::mutex lock_;
    std::map<PendingKey, PendingProgress> entries_;
};

// ---------------------------------------------------------------- the records sent

// The id text the website knows: the MediaId's text form, an IMDb id bare ("tt…").
std::string media_id_text(const MediaId& id);
// The id text, and for an episode ":" season ":" episode.
std::string progress_media_key(const MediaRef& media, const std::optional<EpisodeRef>& episode);
// A poster address as it may leave this machine: http(s) only, without user name, password or
// any query value that is a credential (X-Plex-Token, api_key, token, ...); none otherwise.
std::optional<std::string> shareable_poster(const std::optional<std::string>& poster);
// The change for one entry under website profile `remote`; none for a title the website does
// not know (a channel, a game, another kind) and for a series entry without an episode.
std::optional<Change> progress_change_record(const std::string& remote, const PendingProgress& entry);

// One upload: the changes to send, and the entries they were made from (also those that gave
// no change and those of a profile with no website profile), which a successful send removes
// when unchanged. Entries of the default scope wait while no main website profile is known.
struct ProgressUpload {
    std::vector<Change> changes;
    std::vector<PendingEntry> taken;
    bool empty() const { return taken.empty(); }
};

// Where each local scope's progress goes on the website: the default scope to the website
// profile merged into it, a local profile to the website profile that was restored into it.
struct WebsiteProfiles {
    std::optional<std::string> main_remote;         // merged into the account default scope
    std::map<std::string, ProfileId> remote_to_local; // the bookkeeping's profile_map rows
    std::optional<std::string> remote_for(const std::optional<ProfileId>& local) const;
};

ProgressUpload build_progress_upload(const std::vector<PendingEntry>& entries, const WebsiteProfiles& profiles);

// The whole preparation of an upload for one account: copies its entries, reads the website
// user's profile mappings from the bookkeeping store and builds the changes. A store that
// cannot be read leaves the profiles' entries waiting; the default scope's still go.
Task<ProgressUpload> prepare_progress_upload(const PendingProgressTable& table, RestoreBookkeeping store,
                                             AccountId account, std::string website_user,
                                             std::optional<std::string> main_remote);

// Sends one upload's changes (the /sync POST); true when the website took them. Hand over a
// plain callable that returns the task of a coroutine function taking its inputs as
// parameters: a coroutine lambda's captures do not outlive its first suspension.
using SendProgressChanges = std::function<Task<bool>(std::vector<Change> changes)>;

// One whole upload for an account: prepares it, sends it when it holds any entry and, once the
// website took it, removes the entries sent that no newer event changed meanwhile. A failed
// send keeps every entry for the next attempt.
Task<void> upload_pending_progress(PendingProgressTable& table, RestoreBookkeeping store, AccountId account,
                                   std::string website_user, std::optional<std::string> main_remote,
                                   SendProgressChanges send);

} // namespace nortavine::norta_account
