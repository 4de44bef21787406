/*
 * Collects playback positions in memory and turns them into website progress records. Playback
 * events fill PendingProgressTable, which keeps one entry per account, profile and title or
 * episode under its own mutex. An upload copies an account's entries, finds the website profile
 * each belongs to, builds at most one change per website record and hands the changes to the
 * caller's send function. Entries leave the table only after a successful send, and only if their
 * stamp is still the one that was copied, so playback can go on during an upload.
 */
#include "upload/progress_upload.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace nortavine::norta_account {

namespace {

using Json = nlohmann::json;

// Titles the website keeps progress for: films and series, by an IMDb or TMDB id.
bool website_knows(const MediaRef& media) {
    if (media.kind != MediaKind::Movie && media.kind != MediaKind::Series) return false;
    return media.id.kind == MediaIdKind::Imdb || media.id.kind == MediaIdKind::TmdbMovie ||
           media.id.kind == MediaIdKind::TmdbTv;
}

// Maps ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale.
char poster_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string poster_lower(std::string_view text) {
    std::string out(text);
    // The lambda picks the char overload; the bare overloaded name could not be passed to
    // transform.
    std::ranges::transform(out, out.begin(), [](char c) { return poster_lower(c); });
    return out;
}

int poster_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = poster_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes a query name for comparison only; the address that is sent keeps its original spelling.
// An escape that is cut short or has a non-hex digit is kept as it stands, so malformed input
// never fails.
std::string poster_percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = poster_hex_digit(text[i + 1]);
            const int low = poster_hex_digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%74" the digits are 7 and 4, and 7 * 16 + 4 = 116 is the letter t, so
                // "%74oken" is compared as "token".
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
    return out;
}

// Query names that carry a credential: media servers' tokens, API keys, passwords, signed
// sessions.
bool poster_credential_name(std::string_view raw) {
    const std::string name = poster_lower(poster_percent_decoded(raw));
    static constexpr std::array<std::string_view, 16> kExact{
        "key", "auth", "authorization", "pass", "passwd", "pwd", "user", "username", "login", "mac",
        "sig", "signature", "session", "sessionid", "session_id", "sid"};
    // Short names must match whole, since as fragments they would hit harmless ones: "key" would
    // also drop "keyword". The longer parts below match anywhere, so "access_token" is caught
    // through "token".
    if (std::ranges::find(kExact, name) != kExact.end()) return true;
    static constexpr std::array<std::string_view, 6> kParts{"token", "secret", "password", "apikey", "api_key", "api-key"};
    return std::ranges::any_of(kParts, [&name](std::string_view part) { return name.find(part) != std::string::npos; });
}

std::uint64_t upload_milliseconds(std::chrono::nanoseconds value) {
    // Negative times become 0 before the cast, which would otherwise wrap them to huge unsigned
    // values. The division drops the remainder: 1,999,999 ns gives 1 ms.
    if (value.count() <= 0) return 0;
    return static_cast<std::uint64_t>(value.count() / 1'000'000);
}

Json upload_text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

} // namespace

std::int64_t unix_now_milliseconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A system clock set before 1970 gives 0 instead of a negative stamp.
    return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

// ---------------------------------------------------------------- the table

void PendingProgressTable::note_progress(const PlaybackProgress& event, std::int64_t now_ms) {
    // Playback without an account, or of a title the website keeps no progress for, is never
    // stored, so the table holds only entries that could be uploaded for some account.
    auto account = event.identity.account_id();
    if (!account || !website_knows(event.title)) return;
    PendingKey key{*account, event.identity.profile_id(), progress_media_key(event.title, event.episode)};
    PendingProgress entry{event.title, event.episode, event.position, event.duration, now_ms};
    std::lock_guard guard(lock_);
    // The newest event replaces the earlier one for the same key. Its stamp later becomes the
    // change's modified value and is also what remove_unchanged compares.
    entries_.insert_or_assign(std::move(key), std::move(entry));
}

std::optional<AccountId> PendingProgressTable::note_finished(const PlaybackFinished& event, std::int64_t now_ms) {
    auto account = event.identity.account_id();
    if (!account || !website_knows(event.title)) return std::nullopt;
    const PendingKey key{*account, event.identity.profile_id(), progress_media_key(event.title, event.episode)};
    std::lock_guard guard(lock_);
    auto found = entries_.find(key);
    // The length comes from the progress noted earlier. Without an entry, or without a known
    // duration in it, there is no finished position to record, and the caller gets no account
    // back.
    if (found == entries_.end() || !found->second.duration) return std::nullopt;
    const auto length = *found->second.duration;
    // Position and duration both become the full length, which records the title as watched to the
    // end. The new stamp also keeps an upload already under way from removing this entry along
    // with the older position it sent.
    found->second = PendingProgress{event.title, event.episode, length, length, now_ms};
    return *account;
}

// Returns copies so that the lock is released before any database read or network call; playback
// events never wait for an upload.
std::vector<PendingEntry> PendingProgressTable::entries_of(AccountId account) const {
    std::vector<PendingEntry> copies;
    std::lock_guard guard(lock_);
    for (const auto& [key, progress] : entries_)
        if (key.account == account) copies.push_back(PendingEntry{key, progress});
    return copies;
}

void PendingProgressTable::remove_unchanged(const std::vector<PendingEntry>& sent) {
    std::lock_guard guard(lock_);
    for (const auto& entry : sent) {
        auto found = entries_.find(entry.key);
        // A different stamp means newer progress was noted while the old one was being sent. With
        // 1000 sent and 1500 now in the table, the entry stays for the next round.
        if (found != entries_.end() && found->second.updated == entry.progress.updated) entries_.erase(found);
    }
}

std::size_t PendingProgressTable::size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

// ---------------------------------------------------------------- records

std::string media_id_text(const MediaId& id) {
    if (id.kind == MediaIdKind::Imdb) return id.value;
    return fmt_media_id(id);
}

// Identifies a title or a single episode: season 2, episode 5 adds ":2:5" to the id. The same text
// serves as the table key, the end of the website's record key and the videoId, so changing its
// form affects all three.
std::string progress_media_key(const MediaRef& media, const std::optional<EpisodeRef>& episode) {
    std::string key = media_id_text(media.id);
    if (episode) key += ":" + std::to_string(episode->season) + ":" + std::to_string(episode->episode);
    return key;
}

// Rebuilds a poster address from the parts meant to be shared: scheme, host with port, path and
// the query pairs whose names do not suggest a credential. Anything that is not http or https, or
// has no host, gives nothing, and the record then carries a null poster.
std::optional<std::string> shareable_poster(const std::optional<std::string>& poster) {
    if (!poster) return std::nullopt;
    const std::string_view address = *poster;
    // Eight characters are enough for the longer of the two schemes. Only this copy is lowered, so
    // an upper-case scheme is recognised yet sent as written.
    const std::string scheme_text = poster_lower(address.substr(0, std::min<std::size_t>(address.size(), 8)));
    std::size_t authority = 0;
    if (scheme_text.starts_with("https://")) authority = 8;
    else if (scheme_text.starts_with("http://")) authority = 7;
    else return std::nullopt;

    // The fragment never leaves: it may hold a token as well.
    std::string_view rest = address.substr(authority);
    rest = rest.substr(0, rest.find('#'));
    // The authority ends at the first slash or question mark, or at the end of the text. It must
    // be cut out before the search for '@', which may also appear in a path or query.
    const std::size_t authority_end = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view host = rest.substr(0, authority_end);
    // Drops a user name and password in front of the host; the last '@' counts, as a password may
    // contain one itself.
    if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.empty()) return std::nullopt;
    rest.remove_prefix(authority_end);

    std::string out(address.substr(0, authority));
    out += host;
    const std::size_t question = rest.find('?');
    out += rest.substr(0, question);
    if (question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        std::string kept;
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
            // A pair without '=' is judged by its whole text, and empty pairs vanish. From
            // "w=300&token=abc&h=450" the pairs "w=300" and "h=450" remain, joined again by one
            // '&'; if none remain, the '?' goes too.
            if (pair.empty() || poster_credential_name(pair.substr(0, pair.find('=')))) continue;
            if (!kept.empty()) kept += '&';
            kept += pair;
        }
        if (!kept.empty()) out += "?" + kept;
    }
    return out;
}

std::optional<Change> progress_change_record(const std::string& remote, const PendingProgress& entry) {
    if (!website_knows(entry.media)) return std::nullopt;
    const bool series = entry.media.kind == MediaKind::Series;
    // Series progress belongs to an episode; without one there is no record to address.
    if (series && !entry.episode) return std::nullopt;
    const std::string id = media_id_text(entry.media.id);
    const std::string media_key = progress_media_key(entry.media, entry.episode);
    const char* type = series ? "series" : "movie";

    // nlohmann's objects keep their members ordered by name, as the website expects.
    Json media = Json::object();
    media["id"] = id;
    media["name"] = entry.media.title;
    media["poster"] = upload_text_or_null(shareable_poster(entry.media.poster));
    media["releaseInfo"] = upload_text_or_null(entry.media.year);
    media["type"] = type;

    Json value = Json::object();
    // An unknown or negative duration is sent as null, while a real zero stays 0, so the two
    // remain distinguishable.
    value["duration"] = entry.duration && entry.duration->count() >= 0 ? Json(upload_milliseconds(*entry.duration))
                                                                       : Json(nullptr);
    value["id"] = id;
    value["media"] = std::move(media);
    value["position"] = upload_milliseconds(entry.position);
    value["type"] = type;
    value["updated"] = entry.updated;
    value["videoId"] = media_key;
    return Change{"profiles/" + remote + "/progress/" + media_key, entry.updated, std::move(value)};
}

std::optional<std::string> WebsiteProfiles::remote_for(const std::optional<ProfileId>& local) const {
    // No local profile means the account's default scope, whose website profile is known only once
    // a restore has chosen it; until then the answer is empty. If several website profiles map to
    // the same local one, the first in the map's order is taken.
    if (!local) return main_remote;
    for (const auto& [remote, mapped] : remote_to_local)
        if (mapped == *local) return remote;
    return std::nullopt;
}

// Sorts entries into changes to send and entries that are done with once the send succeeds. An
// entry in neither list stays in the table. Entries that yield no change still count as taken, so
// they do not come back each round.
ProgressUpload build_progress_upload(const std::vector<PendingEntry>& entries, const WebsiteProfiles& profiles) {
    ProgressUpload upload;
    std::map<std::string, Change> by_key; // one change per website record, the newest
    for (const auto& entry : entries) {
        const bool default_scope = !entry.key.profile.has_value();
        auto remote = profiles.remote_for(entry.key.profile);
        if (!remote) {
            // The default scope waits for its website profile (the next restore names it); a
            // local profile that no website profile was restored into uploads nothing.
            if (!default_scope) upload.taken.push_back(entry);
            continue;
        }
        upload.taken.push_back(entry);
        auto change = progress_change_record(*remote, entry.progress);
        if (!change) continue;
        // Two table entries can meet in one record, for instance when the default scope and a
        // local profile lead to the same website profile. With stamps 1000 and 1500 the change
        // stamped 1500 is sent; on equal stamps the first stays. Both entries are already in
        // taken.
        auto found = by_key.find(change->key);
        if (found == by_key.end()) by_key.emplace(change->key, std::move(*change));
        else if (change->modified > found->second.modified) found->second = std::move(*change);
    }
    for (auto& [key, change] : by_key) upload.changes.push_back(std::move(change));
    return upload;
}

Task<ProgressUpload> prepare_progress_upload(const PendingProgressTable& table, RestoreBookkeeping store,
                                             AccountId account, std::string website_user,
                                             std::optional<std::string> main_remote) {
    const std::vector<PendingEntry> entries = table.entries_of(account);
    if (entries.empty()) co_return ProgressUpload{};
    WebsiteProfiles profiles;
    profiles.main_remote = std::move(main_remote);
    const bool any_profile = std::ranges::any_of(entries, [](const PendingEntry& e) { return e.key.profile.has_value(); });
    std::vector<PendingEntry> usable = entries;
    // The database is read only when some entry names a local profile; default scope entries need
    // just main_remote.
    if (any_profile) {
        auto mappings = co_await store.profile_mappings(std::move(website_user));
        if (mappings) profiles.remote_to_local = std::move(*mappings);
        else std::erase_if(usable, [](const PendingEntry& e) { return e.key.profile.has_value(); });
    }
    co_return build_progress_upload(usable, profiles);
}

// The table is taken by reference and used again after the waits, so it must outlive this task.
// The other arguments are owned by the coroutine.
Task<void> upload_pending_progress(PendingProgressTable& table, RestoreBookkeeping store, AccountId account,
                                   std::string website_user, std::optional<std::string> main_remote,
                                   SendProgressChanges send) {
    ProgressUpload upload =
        co_await prepare_progress_upload(table, std::move(store), account, std::move(website_user), std::move(main_remote));
    if (upload.empty() || !send) co_return;
    // Only the changes are moved into the send; the taken list stays here for the removal
    // afterwards.
    auto sending = send(std::move(upload.changes));
    const bool sent = co_await std::move(sending);
    // After a failed send every entry stays and is offered again by the next call, unless newer
    // progress has replaced it by then.
    if (sent) table.remove_unchanged(upload.taken);
}

} // namespace nortavine::norta_account
