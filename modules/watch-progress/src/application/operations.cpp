/*
 * Each operation turns its identity and title into the text keys of the progress table, runs store
 * functions on the account's database through the module's store, and translates the answer for
 * the service caller. Reads without an account answer signed_out and writes answer the sign-in
 * error; the merge takes an account id directly instead of an identity. Storage failures come back
 * as user-facing errors. Marking a title watched builds its row with write_for_event, as recorded
 * playback does, and both imports build theirs with import_write, so each pair follows one set of
 * rules.
 */
#include "application/operations.hpp"

#include <limits>
#include <unordered_set>
#include <utility>

namespace nortavine::watch_progress {

namespace {

// Half of the 40 titles read_latest_entries may return, because finished titles are dropped from
// that list afterwards.
constexpr std::size_t kRecentLimit = 20;

ServiceError sign_in_error() { return make_request_error(std::string(kProgressSignIn)); }
ServiceError invalid_import() { return make_request_error(std::string(kProgressImportInvalid)); }

// The threshold itself counts as resumable, matching write_for_event, which treats only positions
// strictly below it as too short to replace a resume point.
bool resumable(const ProgressEntry& entry) { return !entry.finished && entry.position >= kResumeThreshold; }

// Runs one statement of `work` on the database of the identity's account.
template <class Work>
auto on_account(const State& state, const IdentityState& identity, Work work) {
    // A plain function, not a coroutine: callers await the result while the identity and the
    // locals that work refers to still live in their own frames.
    return state->store().for_identity(identity, std::move(work));
}

// An empty list becomes the empty outcome, so callers never receive a value holding zero entries.
template <class T>
ServiceOutcome<std::vector<T>> list_outcome(std::vector<T> items) {
    if (items.empty()) return ServiceOutcome<std::vector<T>>::empty();
    return items;
}

} // namespace

Task<ServiceOutcome<ProgressEntry>> resume_entry(State state, IdentityState identity, MediaId title,
                                                 std::optional<EpisodeRef> episode) {
    if (!identity.account_id()) co_return ServiceOutcome<ProgressEntry>::signed_out();
    const std::string profile = identity.profile_column();
    const std::string media_id = fmt_media_id(title);
    const std::string key = episode_key(episode);
    // Captures by reference point into this coroutine's frame, which stays alive across the
    // co_await below.
    auto work = [&](Database& db) { return read_entry(db, profile, media_id, key); };
    auto entry = co_await on_account(state, identity, std::move(work));
    if (!entry) co_return storage_error_for_user(std::move(entry.error()));
    // A missing row, a finished one and one short of the threshold all give the same empty answer.
    if (!*entry || !resumable(**entry)) co_return ServiceOutcome<ProgressEntry>::empty();
    co_return std::move(**entry);
}

Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(State state, IdentityState identity) {
    if (!identity.account_id()) co_return ServiceOutcome<std::vector<ProgressEntry>>::signed_out();
    const std::string profile = identity.profile_column();
    auto work = [&](Database& db) { return read_latest_entries(db, profile); };
    auto latest = co_await on_account(state, identity, std::move(work));
    if (!latest) co_return storage_error_for_user(std::move(latest.error()));
    std::vector<ProgressEntry> kept;
    std::unordered_set<MediaId> seen;
    // Rows arrive with the title changed last first, so stopping at the limit keeps the most
    // recent ones. If 40 titles come back and 25 are finished, at most 15 are left.
    for (auto& entry : *latest) {
        if (kept.size() == kRecentLimit) break;
        // The resumable test runs first, so a skipped row does not claim its title in seen. A
        // title whose newest place is a finished episode drops out here, even when an older
        // episode still has a resume point.
        if (!resumable(entry) || !seen.insert(entry.title.id).second) continue;
        kept.push_back(std::move(entry));
    }
    co_return list_outcome(std::move(kept));
}

Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(State state, IdentityState identity, MediaId series) {
    if (!identity.account_id()) co_return ServiceOutcome<std::vector<ProgressEntry>>::signed_out();
    const std::string profile = identity.profile_column();
    const std::string media_id = fmt_media_id(series);
    auto work = [&](Database& db) { return read_episode_entries(db, profile, media_id); };
    auto entries = co_await on_account(state, identity, std::move(work));
    if (!entries) co_return storage_error_for_user(std::move(entries.error()));
    // Unlike the recent list, finished and barely started episodes are kept, since no resumable
    // filter is applied.
    co_return list_outcome(std::move(*entries));
}

Task<ServiceResult<void>> mark_watched(State state, IdentityState identity, MediaRef title,
                                       std::optional<EpisodeRef> episode) {
    if (!identity.account_id()) co_return std::unexpected(sign_in_error());
    // Copies, because identity, title and episode are needed again after the write.
    MarkedWatched marked{identity, title, episode};
    HostEvent event(std::move(marked));
    // For a MarkedWatched event the result is empty only without an account, which was ruled out
    // above, so the dereferences below hold.
    auto write = write_for_event(event);
    // write_for_event leaves the time at 0; it has to be stamped before the row is written.
    write->updated_unix = static_cast<std::int64_t>(unix_now_seconds());
    auto work = [&write](Database& db) { return write_progress(db, *write); };
    auto written = co_await on_account(state, identity, std::move(work));
    if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
    // Reached only once the row is stored, so a failed write announces nothing.
    PlaybackFinished finished{std::move(identity), std::move(title), std::move(episode)};
    // Goes through the state rather than straight to the bus, so that on_event drops this module's
    // own event instead of recording the title a second time.
    state->publish_own_finished(std::move(finished));
    co_return ServiceResult<void>{};
}

Task<ServiceResult<void>> remove_unfinished(State state, IdentityState identity, MediaId title) {
    if (!identity.account_id()) co_return std::unexpected(sign_in_error());
    const std::string profile = identity.profile_column();
    const std::string media_id = fmt_media_id(title);
    auto work = [&](Database& db) { return delete_unfinished(db, profile, media_id); };
    auto removed = co_await on_account(state, identity, std::move(work));
    if (!removed) co_return std::unexpected(storage_error_for_user(std::move(removed.error())));
    co_return ServiceResult<void>{};
}

Task<ServiceOutcome<bool>> is_movie_finished(State state, IdentityState identity, MediaId title) {
    if (!identity.account_id()) co_return ServiceOutcome<bool>::signed_out();
    const std::string profile = identity.profile_column();
    const std::string media_id = fmt_media_id(title);
    auto work = [&](Database& db) { return read_movie_finished(db, profile, media_id); };
    auto finished = co_await on_account(state, identity, std::move(work));
    if (!finished) co_return storage_error_for_user(std::move(finished.error()));
    // No row and a stored 0 both answer false as a real value; the empty outcome is not used here.
    co_return finished->has_value() && **finished != 0;
}

Task<ServiceResult<void>> forget_movie(State state, IdentityState identity, MediaId title) {
    if (!identity.account_id()) co_return std::unexpected(sign_in_error());
    const std::string profile = identity.profile_column();
    const std::string media_id = fmt_media_id(title);
    auto work = [&](Database& db) { return delete_movie(db, profile, media_id); };
    auto removed = co_await on_account(state, identity, std::move(work));
    if (!removed) co_return std::unexpected(storage_error_for_user(std::move(removed.error())));
    co_return ServiceResult<void>{};
}

std::expected<std::optional<ProgressWrite>, ServiceError> import_write(const IdentityState& identity,
                                                                       const ProgressEntry& entry) {
    if (!identity.account_id()) return std::unexpected(sign_in_error());
    // Tested before the validity checks, so a record of this kind is skipped without error even if
    // its time is negative.
    if (entry.title.kind == MediaKind::Other) return std::optional<ProgressWrite>();
    if (entry.updated_unix < 0) return std::unexpected(invalid_import());
    // A series record must name an episode and a film must not; either mismatch refuses the
    // record.
    if ((entry.title.kind == MediaKind::Series) != entry.episode.has_value()) return std::unexpected(invalid_import());
    // The stored key holds only season and episode, so an episode of another series would be filed
    // under the wrong title.
    if (entry.episode && entry.episode->series != entry.title.id) return std::unexpected(invalid_import());
    // Spans are nanosecond counts, so their milliseconds always fit a signed 64-bit integer.
    ProgressWrite write;
    write.profile = identity.profile_column();
    write.media = entry.title;
    write.episode = episode_key(entry.episode);
    write.position_ms = whole_milliseconds(entry.position);
    // A finished record without a length takes its position as the length, but at least 1 ms:
    // position 0 gives 1, position 5400000 gives 5400000. An unfinished one keeps its length
    // unset.
    if (entry.duration) write.duration_ms = whole_milliseconds(*entry.duration);
    else if (entry.finished) write.duration_ms = std::max<std::int64_t>(write.position_ms, 1);
    write.finished = entry.finished;
    write.updated_unix = entry.updated_unix;
    // Importing the same record twice changes nothing the second time, because an equal time is
    // not strictly newer.
    write.only_if_newer = true;
    return std::optional<ProgressWrite>(std::move(write));
}

Task<ServiceResult<void>> import_entry(State state, IdentityState identity, ProgressEntry entry) {
    auto write = import_write(identity, entry);
    if (!write) co_return std::unexpected(std::move(write.error()));
    // A skipped record counts as success, although nothing is written.
    if (!*write) co_return ServiceResult<void>{};
    auto work = [&write](Database& db) { return write_progress(db, **write); };
    auto written = co_await on_account(state, identity, std::move(work));
    if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
    co_return ServiceResult<void>{};
}

Task<ServiceResult<std::vector<bool>>> import_entries(State state, IdentityState identity,
                                                     std::vector<ProgressEntry> entries) {
    // Checked once up front; otherwise import_write would refuse each entry and the caller would
    // see a list of false instead of the sign-in error.
    if (!identity.account_id()) co_return std::unexpected(sign_in_error());
    std::vector<bool> taken(entries.size(), false);
    std::vector<ProgressWrite> writes;
    writes.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto write = import_write(identity, entries[i]);
        if (!write) continue; // refused as import_entry refuses it
        // Set before looking at the write, so skipped kinds count as taken. A valid film, an
        // invalid record and one of kind Other give true, false, true and a single write.
        taken[i] = true;
        if (*write) writes.push_back(std::move(**write));
    }
    entries.clear();
    if (writes.empty()) co_return taken;
    // One transaction for them all: each row is still written only where it is newer.
    auto work = [&writes](Database& db) -> std::expected<void, StorageError> {
        auto transaction = db.transaction(TransactionMode::Immediate);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        // The first failing row ends the loop, and the whole call then answers an error instead of
        // a partly true list.
        for (const auto& write : writes)
            if (auto written = write_progress(db, write); !written) return written; // rolled back when dropped
        return transaction->commit();
    };
    auto written = co_await on_account(state, identity, std::move(work));
    if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
    co_return taken;
}

Task<ServiceResult<std::uint64_t>> merge_profile_into_account(State state, AccountId account, ProfileId profile) {
    const std::string scope = fmt_account_id(profile);
    auto work = [&scope](Database& db) { return copy_profile_into_account(db, scope); };
    // There is no identity here, so the database is found from the account id rather than through
    // on_account.
    auto path = state->store().account_path(account);
    auto copied = co_await state->store().at(std::move(path), std::move(work));
    if (!copied) co_return std::unexpected(storage_error_for_user(std::move(copied.error())));
    // Counts rows changed, not rows the profile holds: of 10 rows, 3 of them not newer than the
    // account's, the answer is 7.
    co_return static_cast<std::uint64_t>(*copied);
}

} // namespace nortavine::watch_progress
