/*
 * Turns downloaded account records into calls on the local services, each ending in a
 * HandlerOutcome. apply_restored_record splits the key and picks the route: settings go to
 * connection or preference services, add-on lists and filters to their own handlers, and saved
 * titles and progress to apply_title_records, which makes one service call for a whole batch. The
 * read functions only parse JSON and refuse what they cannot use, so nothing reaches a service
 * half read. The coroutine helpers take their arguments by value, because a reference could die
 * while they are suspended.
 */
#include "restore/handlers.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/passwords/argon2.hpp"
#include "upload/progress_upload.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace nortavine::norta_account {

namespace {

using Json = nlohmann::json;
using OutcomeKind = HandlerOutcome::Kind;

constexpr std::string_view kSettingsPrefix = "settings/";

// NotApplicable means the record holds nothing this code can use, Unavailable that the service it
// needs is not there, and Failed that a service was asked and refused or could not answer. Add-on
// lists also end as Failed when one of their elements could not be placed.
HandlerOutcome outcome_not_applicable() { return HandlerOutcome{OutcomeKind::NotApplicable}; }
HandlerOutcome outcome_unavailable() { return HandlerOutcome{OutcomeKind::Unavailable}; }
HandlerOutcome outcome_failed() { return HandlerOutcome{OutcomeKind::Failed}; }
HandlerOutcome outcome_applied(RestoreCounter counter) { return HandlerOutcome{OutcomeKind::Applied, counter}; }


// The member's text when it is present and a JSON string.
const std::string* value_member_text(const Json& value, std::string_view name) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(name);
    if (found == value.end() || !found->is_string()) return nullptr;
    // The pointer leads into the JSON value itself, so it holds only while that value lives
    // unchanged.
    return found->get_ptr<const std::string*>();
}

// Null for both a non-string and an empty string, so callers need one check for either.
const std::string* non_empty_text(const Json& value) {
    if (!value.is_string()) return nullptr;
    const auto* text = value.get_ptr<const std::string*>();
    return text->empty() ? nullptr : text;
}

// The full id form, else a bare IMDb id ("tt" and digits).
std::optional<MediaId> restored_title_id(std::string_view text) {
    if (auto id = parse_media_id(text)) return *id;
    // "tt" alone is refused here: at least one character must follow the prefix.
    if (text.size() < 3 || !text.starts_with("tt")) return std::nullopt;
    if (auto id = make_media_id(MediaIdKind::Imdb, std::string(text))) return *id;
    return std::nullopt;
}

// An unsigned 32-bit decimal number; a leading '+' is accepted.
std::optional<std::uint32_t> restored_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // Checked before parsing so that an empty text, a sign or a space is refused: "+5" gives 5,
    // while "++5", "-5" and "" give nothing.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits alone can still be too large: 4294967295 passes, 4294967296 ends in a range error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// A key that is missing, holds no string or holds an empty one all come back as nothing.
std::optional<std::string> nonempty_setting(const SettingsByKey& settings, std::string_view key) {
    auto found = settings.find(key);
    if (found == settings.end()) return std::nullopt;
    if (const auto* text = non_empty_text(found->second)) return *text;
    return std::nullopt;
}

// Null when the name makes no valid key or no service is found; callers report that as
// Unavailable.
std::shared_ptr<ConnectionService> connection_service(const HandlerContext& context, std::string_view name) {
    auto key = make_capability_key(name, 1);
    if (!key) return nullptr;
    return service_or_null(context.capabilities, typed_capability<ConnectionService>(std::move(*key)));
}

// Accepts a null service so that callers can pass on whatever their lookup gave them.
Task<HandlerOutcome> set_preference_outcome(std::shared_ptr<PreferencesService> preferences, IdentityState scope,
                                            std::string key, std::string value) {
    if (!preferences) co_return outcome_unavailable();
    auto set = co_await preferences->set_preference(scope, std::move(key), std::move(value));
    co_return set ? outcome_applied(RestoreCounter::PreferencesServices) : outcome_failed();
}

// Submits a single named field to a connection service. A success is counted under
// PreferencesServices, the same counter the preferences use.
Task<HandlerOutcome> submit_field(std::shared_ptr<ConnectionService> service, IdentityState scope, std::string field,
                                  std::string value) {
    if (!service) co_return outcome_unavailable();
    FieldValues values;
    values.emplace_back(std::move(field), std::move(value));
    auto submitted = co_await service->submit(scope, std::move(values));
    co_return submitted ? outcome_applied(RestoreCounter::PreferencesServices) : outcome_failed();
}

// The account's master flag; false when the accounts service cannot tell.
Task<bool> is_master_account(HandlerContext context) {
    auto accounts = service_or_null(context.capabilities, capability_accounts());
    if (!accounts) co_return false;
    auto listed = co_await accounts->list_accounts();
    if (!listed.is_ready()) co_return false;
    for (const auto& summary : listed.value())
        if (summary.id == context.account) co_return summary.master;
    // An account that is not in the list does not count as master.
    co_return false;
}

// The TMDB key is shared by the whole installation: the website's key replaces it only for
// the master account, or when no key is set at all.
Task<HandlerOutcome> restore_tmdb_key(HandlerContext context, IdentityState scope, std::string key) {
    auto tmdb = connection_service(context, "ConnectionTmdb");
    if (!tmdb) co_return outcome_unavailable();
    const bool master = co_await is_master_account(context);
    // The master account skips the card check, so its key is submitted even where one is already
    // set.
    if (!master) {
        auto card = co_await tmdb->card(scope);
        // A card that cannot be read may hide a key: nothing is replaced on a guess.
        if (!card) co_return outcome_failed();
        // Another account's key stands back for the one already in place, and the record is not
        // reported as a failure.
        if (card->connected) co_return outcome_not_applicable();
    }
    std::string field = "key";
    co_return co_await submit_field(std::move(tmdb), scope, std::move(field), std::move(key));
}

// Compares the address with the stored password hashes. Such a hash cannot be looked up by its
// text, so the address is verified against one after another until a match.
Task<bool> playlist_known(HandlerContext context, std::string address) {
    if (context.playlist_fingerprints == nullptr || context.playlist_fingerprints->empty()) co_return false;
    const std::vector<std::string>& fingerprints = *context.playlist_fingerprints;
    auto check = [&fingerprints, &address] {
        return std::ranges::any_of(fingerprints,
                                   [&address](const std::string& stored) { return verify_password(address, stored); });
    };
    // Argon2 is slow on purpose, so the check runs as blocking work rather than on the coroutine's
    // thread. The lambda's references stay valid because this frame waits, suspended, until the
    // work is done.
    auto known = co_await context.runtime.run_blocking(check);
    co_return known && *known;
}

// A playlist restored before is not added again while the live TV service has providers:
// another add would make a second provider of the same address.
Task<HandlerOutcome> restore_playlist(HandlerContext context, IdentityState scope, std::string address) {
    auto iptv = connection_service(context, "ConnectionIptv");
    if (!iptv) co_return outcome_unavailable();
    const bool known = co_await playlist_known(context, address);
    // The card matters only for a known address. When it shows no connection, the playlist is
    // submitted again as if it were new.
    if (known) {
        auto card = co_await iptv->card(scope);
        if (!card) co_return outcome_failed(); // it may well be there: never a second one on a guess
        // Counts as applied, so the record is settled, but raises no counter because nothing was
        // added.
        if (card->connected) co_return outcome_applied(RestoreCounter::None);
    }
    std::string field = "m3u";
    // Submitting consumes its argument, and the address is needed again for the hash below.
    std::string sent = address;
    auto outcome = co_await submit_field(iptv, scope, std::move(field), std::move(sent));
    // Only an accepted address gets a fingerprint; after a refused one the outcome goes back
    // without it, and the address is not taken for a restored playlist later.
    if (outcome.kind != OutcomeKind::Applied) co_return outcome;
    auto hash = [&address] { return hash_password(address); };
    auto hashed = co_await context.runtime.run_blocking(hash);
    // A failed hash does not undo the add: the outcome stays Applied and carries no fingerprint.
    if (hashed && *hashed) outcome.playlist_fingerprint = std::move(**hashed);
    co_return outcome;
}

// Needs a key that starts with the settings prefix, which apply_restored_record checks first.
// Three names go to connection services, the other known ones become preferences, and unknown
// names are not applicable.
Task<HandlerOutcome> restore_setting(HandlerContext context, Record record, IdentityState scope) {
    // "settings/volume" gives "volume".
    const std::string name = record.key.substr(kSettingsPrefix.size());
    const Json& value = record.value;
    if (name == "tmdbKey" || name == "iptvUrl" || name == "iptvEpg") {
        const std::string* text = non_empty_text(value);
        if (text == nullptr) co_return outcome_not_applicable();
        std::string given = *text;
        if (name == "tmdbKey") co_return co_await restore_tmdb_key(context, scope, std::move(given));
        if (name == "iptvUrl") co_return co_await restore_playlist(context, scope, std::move(given));
        auto iptv = connection_service(context, "ConnectionIptv");
        std::string field = "guides";
        co_return co_await submit_field(std::move(iptv), scope, std::move(field), std::move(given));
    }
    std::string preference;
    std::string text;
    if (name == "volume") {
        auto volume = json_unsigned(value);
        // Whole numbers from 0 to 100 pass. 101, -1, 50.5 and the string "50" are not applicable.
        if (!volume || *volume > 100) co_return outcome_not_applicable();
        preference = "playback.volume";
        text = std::to_string(*volume);
    } else if (name == "subtitleLanguage") {
        // Only the type is checked, so an empty string is stored as well, unlike the keys and
        // addresses above.
        if (!value.is_string()) co_return outcome_not_applicable();
        preference = "playback.subtitle-languages";
        text = value.get<std::string>();
    } else if (name == "audioLanguage" || name == "secondaryAudioLanguage") {
        // The preference is one list built from two settings. Either record writes the whole list
        // from the context's settings rather than from its own value, so the result is the same
        // whichever is applied first. With "en" as audioLanguage and "de" as
        // secondaryAudioLanguage both write "en,de"; with only the second set, the list is "de".
        preference = "playback.audio-languages";
        static const SettingsByKey kNoSettings;
        const SettingsByKey& settings = context.settings ? *context.settings : kNoSettings;
        for (std::string_view key : {"settings/audioLanguage", "settings/secondaryAudioLanguage"}) {
            auto language = nonempty_setting(settings, key);
            if (!language) continue;
            // A comma goes in only after a first language, so a missing audioLanguage leaves no
            // leading comma.
            if (!text.empty()) text += ',';
            text += *language;
        }
    } else {
        co_return outcome_not_applicable();
    }
    auto preferences = service_or_null(context.capabilities, capability_preferences());
    co_return co_await set_preference_outcome(std::move(preferences), scope, std::move(preference), std::move(text));
}

Task<HandlerOutcome> restore_filters(HandlerContext context, Record record, IdentityState scope) {
    auto megabytes = best_match_megabytes(record.value);
    auto preferences = service_or_null(context.capabilities, capability_preferences());
    // The value is judged before the service, so an unusable size is not applicable even where
    // preferences are unavailable.
    if (!megabytes) co_return outcome_not_applicable();
    if (!preferences) co_return outcome_unavailable();
    std::string key = "playback.best-match-max-mb";
    std::string text = std::to_string(*megabytes);
    co_return co_await set_preference_outcome(std::move(preferences), scope, std::move(key), std::move(text));
}

// A saved-title record as the library takes it, or none when it is no title to save.
std::optional<MediaRef> saved_title_of(const Record& record, std::string_view item) {
    // A title marked as removed is not saved. Only a boolean true counts; any other value of
    // "removed" is ignored.
    if (record.value.is_object()) {
        auto removed = record.value.find("removed");
        if (removed != record.value.end() && removed->is_boolean() && removed->get<bool>()) return std::nullopt;
    }
    auto title = read_library_item(record.value, item, std::nullopt);
    if (!title) return std::nullopt;
    return title;
}

// The three sections are treated alike: each ends in the same library call.
bool is_saved_title_section(std::string_view section) {
    return section == "library" || section == "saved" || section == "unlistedLibrary";
}

// An entry of "resources" may be a plain string or an object with a "name"; both forms count. A
// manifest without a resources array declares nothing.
bool declares_resource(const Json& manifest, std::string_view resource) {
    if (!manifest.is_object()) return false;
    auto resources = manifest.find("resources");
    if (resources == manifest.end() || !resources->is_array()) return false;
    for (const auto& entry : *resources) {
        if (entry.is_string() && entry.get_ref<const std::string&>() == resource) return true;
        if (const auto* name = value_member_text(entry, "name"); name != nullptr && *name == resource) return true;
    }
    return false;
}

// Reads "transportUrl" only when "url" is absent or not a string. An address must start with one
// of the three schemes, compared exactly as written.
std::optional<std::string> addon_address(const Json& element) {
    const std::string* address = value_member_text(element, "url");
    if (address == nullptr) address = value_member_text(element, "transportUrl");
    if (address == nullptr || address->empty()) return std::nullopt;
    for (std::string_view scheme : {"http://", "https://", "stremio://"})
        if (address->starts_with(scheme)) return *address;
    return std::nullopt;
}

// Lists the installed add-ons, then adds the address unless it is listed; a list that cannot
// be read does not stop the add.
Task<ServiceResult<bool>> add_catalog_addon(std::shared_ptr<CatalogAddonsService> service, IdentityState scope,
                                            std::string address) {
    auto listed = co_await service->list_catalog_addons(scope);
    // False tells the caller that the address was already there, so it is not counted as added.
    // The comparison is on the exact text.
    if (listed && std::ranges::any_of(*listed, [&](const AddonListing& a) { return a.url == address; })) co_return false;
    auto added = co_await service->add_catalog_addon(scope, std::move(address));
    if (!added) co_return std::unexpected(std::move(added.error()));
    co_return true;
}

// Works as add_catalog_addon does, for the service that supplies streams and subtitles.
Task<ServiceResult<bool>> add_source_addon(std::shared_ptr<SourceAddonsService> service, IdentityState scope,
                                           std::string address) {
    auto listed = co_await service->list_source_addons(scope);
    if (listed.is_ready() &&
        std::ranges::any_of(listed.value(), [&](const InstalledAddon& a) { return a.url == address; }))
        co_return false;
    auto added = co_await service->add_source_addon(scope, std::move(address));
    if (!added) co_return std::unexpected(std::move(added.error()));
    co_return true;
}

// Goes through the list element by element. An element that cannot be placed is skipped and the
// rest still go in, but the record then ends as Failed. A refused add stops the loop at once.
// Applying the record again is harmless to what went in before, since listed addresses are not
// added twice.
Task<HandlerOutcome> restore_addons(HandlerContext context, Record record, IdentityState scope) {
    if (!record.value.is_array()) co_return outcome_not_applicable();
    HandlerOutcome outcome;
    bool compatible = true;
    static const Json kNoManifest = Json::object();
    for (const auto& element : record.value) {
        auto address = addon_address(element);
        if (!address) {
            compatible = false;
            continue;
        }
        // Without a manifest the element declares no resource and is passed over as incompatible
        // below.
        const Json* manifest = &kNoManifest;
        if (element.is_object())
            if (auto found = element.find("manifest"); found != element.end()) manifest = &*found;
        // One add-on can belong to both services and is then added to each. With the resources
        // "catalog" and "stream", new in both, it raises addons_added by 2.
        const bool catalog = declares_resource(*manifest, "catalog") || declares_resource(*manifest, "meta");
        bool streams = declares_resource(*manifest, "stream") || declares_resource(*manifest, "subtitles");
        // Switching streams off leaves the catalog part alone. An add-on that offers nothing but
        // streams then has no part left and counts as incompatible.
        if (element.is_object())
            if (auto enabled = element.find("streamsEnabled");
                enabled != element.end() && enabled->is_boolean() && !enabled->get<bool>())
                streams = false;
        if (!catalog && !streams) {
            compatible = false;
            continue;
        }
        if (catalog) {
            auto service = service_or_null(context.capabilities, capability_catalog_addons());
            if (!service) {
                compatible = false;
            } else {
                std::string adding = *address;
                auto added = co_await add_catalog_addon(std::move(service), scope, std::move(adding));
                if (!added) {
                    // The counter keeps what earlier elements added, so the outcome reports those
                    // even though it failed.
                    outcome.kind = OutcomeKind::Failed;
                    co_return outcome;
                }
                if (*added) ++outcome.addons_added;
            }
        }
        if (streams) {
            auto service = service_or_null(context.capabilities, capability_source_addons());
            if (!service) {
                compatible = false;
            } else {
                std::string adding = *address;
                auto added = co_await add_source_addon(std::move(service), scope, std::move(adding));
                if (!added) {
                    outcome.kind = OutcomeKind::Failed;
                    co_return outcome;
                }
                if (*added) ++outcome.addons_added;
            }
        }
    }
    // A missing service also ends here as Failed, not as Unavailable, because other elements may
    // have been added.
    outcome.kind = compatible ? OutcomeKind::Applied : OutcomeKind::Failed;
    co_return outcome;
}

} // namespace

// Splits at every slash and keeps empty pieces: "profiles/p1/library/tt0111161" gives four, "a//b"
// gives "a", "" and "b", and an empty key gives one empty piece. The pieces are views into the
// key, which must outlive them.
std::vector<std::string_view> record_key_pieces(std::string_view key) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = key.find('/', start);
        pieces.push_back(key.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return pieces;
        start = slash + 1;
    }
}

bool is_settings_key(std::string_view key) { return key.starts_with(kSettingsPrefix); }

// The JSON library keeps signed and unsigned integers apart, so a non-negative number may be
// stored as either; both are accepted. Negative numbers and floating-point ones, even 50.0, give
// nothing.
std::optional<std::uint64_t> json_unsigned(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto signed_value = value.get<std::int64_t>();
        if (signed_value >= 0) return static_cast<std::uint64_t>(signed_value);
    }
    return std::nullopt;
}

// Reads a title for both the library and the progress records. The value's own id and type come
// first, the fallbacks fill in when they are missing or empty. Without a usable id, type and name
// there is no title.
std::optional<MediaRef> read_library_item(const Json& value, std::optional<std::string_view> fallback_id,
                                          std::optional<std::string_view> fallback_type) {
    if (!value.is_object()) return std::nullopt;
    std::optional<std::string_view> type = fallback_type;
    if (const auto* given = value_member_text(value, "type"); given != nullptr && !given->empty()) type = *given;
    if (!type || (*type != "movie" && *type != "series")) return std::nullopt;

    std::optional<std::string_view> id_text;
    // "_id" is read only when "id" is no string. An "id" that is present but empty goes to the
    // fallback instead.
    if (const auto* id = value_member_text(value, "id")) id_text = *id;
    else if (const auto* underscored = value_member_text(value, "_id")) id_text = *underscored;
    if (!id_text || id_text->empty()) id_text = fallback_id;
    if (!id_text || id_text->empty()) return std::nullopt;
    auto id = restored_title_id(*id_text);
    // The id is checked for its kind because a channel id parses too, yet is neither a movie nor a
    // series.
    if (!id || id->kind == MediaIdKind::Channel) return std::nullopt;

    const std::string* name = value_member_text(value, "name");
    if (name == nullptr) name = value_member_text(value, "title");
    if (name == nullptr || name->empty()) return std::nullopt;

    MediaRef title;
    title.id = std::move(*id);
    title.title = *name;
    title.kind = *type == "movie" ? MediaKind::Movie : MediaKind::Series;
    // The year is kept as text, so a range such as "2008-2013" stays whole. A year given as a
    // number is passed over.
    const std::string* year = value_member_text(value, "releaseInfo");
    if (year == nullptr) year = value_member_text(value, "year");
    if (year != nullptr && !year->empty()) title.year = *year;
    if (const auto* poster = value_member_text(value, "poster"); poster != nullptr && !poster->empty()) title.poster = *poster;
    return title;
}

// Unreadable means the value can never be used as it stands, while AheadOfClock depends on now_ms
// and is reported separately by apply_title_records.
std::expected<ProgressEntry, ProgressRefusal> read_restored_progress(const Json& value, std::int64_t default_stamp,
                                                                     std::int64_t now_ms) {
    const auto unreadable = std::unexpected(ProgressRefusal::Unreadable);
    if (!value.is_object()) return unreadable;
    const std::string* id = value_member_text(value, "id");
    if (id == nullptr || id->empty()) return unreadable;
    auto media_member = value.find("media");
    if (media_member == value.end()) return unreadable;
    std::optional<std::string_view> own_type;
    if (const auto* type = value_member_text(value, "type")) own_type = *type;
    // The media object may leave out its id and type; the entry's own then stand in.
    auto media = read_library_item(*media_member, *id, own_type);
    if (!media) return unreadable;

    ProgressEntry entry;
    if (media->kind == MediaKind::Series) {
        const std::string* video = value_member_text(value, "videoId");
        if (video == nullptr || video->empty()) return unreadable;
        const std::string_view text = *video;
        // Read from the right, so further colons stay in the series part: "tt0903747:2:5" gives
        // episode 5, season 2 and series tt0903747.
        const std::size_t last = text.rfind(':');
        // A colon at position 0 is refused here, as last - 1 would wrap round in the search below.
        if (last == std::string_view::npos || last == 0) return unreadable;
        const std::size_t middle = text.rfind(':', last - 1);
        if (middle == std::string_view::npos) return unreadable;
        auto episode = restored_number(text.substr(last + 1));
        auto season = restored_number(text.substr(middle + 1, last - middle - 1));
        auto series = restored_title_id(text.substr(0, middle));
        // The episode must belong to the title in "media", or the position would be stored under
        // another series.
        if (!episode || !season || !series || *series != media->id) return unreadable;
        entry.episode = EpisodeRef{std::move(*series), *season, *episode};
    }

    auto position_member = value.find("position");
    if (position_member == value.end()) return unreadable;
    auto position = json_unsigned(*position_member);
    if (!position) return unreadable;
    // A duration that is missing, zero or unreadable counts as unknown and does not refuse the
    // entry.
    std::optional<std::uint64_t> duration;
    if (auto member = value.find("duration"); member != value.end())
        if (auto given = json_unsigned(*member); given && *given > 0) duration = *given;
    // A position equal to the duration is still valid: the title was played to its end.
    if (duration && *position > *duration) return unreadable;

    // The entry's own "updated" replaces this default. A negative one refuses the entry, while one
    // that is no integer, or too large for 64 signed bits, leaves the default in place.
    std::int64_t stamp = default_stamp;
    if (auto updated = value.find("updated"); updated != value.end()) {
        if (updated->is_number_integer() && !updated->is_number_unsigned() && updated->get<std::int64_t>() < 0)
            return unreadable;
        if (auto given = json_unsigned(*updated);
            given && *given <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            stamp = static_cast<std::int64_t>(*given);
    }
    if (stamp < 0) return unreadable;
    if (stamp > now_ms) {
        // A stamp slightly ahead of the local clock is pulled back to now; beyond the allowed skew
        // the entry is refused.
        if (stamp - now_ms > kProgressClockSkewMs) return std::unexpected(ProgressRefusal::AheadOfClock);
        stamp = std::max<std::int64_t>(now_ms, 0);
    }

    // Milliseconds beyond what nanoseconds hold are clamped rather than wrapped.
    auto nanoseconds = [](std::uint64_t ms) {
        // This comes to 9223372036854 milliseconds, the largest count that can be multiplied by
        // 1000000 without overflow.
        constexpr std::uint64_t most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 1'000'000;
        return std::chrono::nanoseconds(static_cast<std::int64_t>(ms < most ? ms : most) * 1'000'000);
    };
    entry.title = std::move(*media);
    entry.position = nanoseconds(*position);
    if (duration) entry.duration = nanoseconds(*duration);
    // Finished means more than 92 percent played: 93 of 100 minutes is finished, 92 of 100 is not.
    // With an unknown duration the entry is never marked finished.
    entry.finished = duration && (static_cast<double>(*position) / 1000.0) / (static_cast<double>(*duration) / 1000.0) > 0.92;
    // Stamps are milliseconds up to here and whole seconds in the entry, so the remainder is
    // dropped.
    entry.updated_unix = stamp / 1000;
    return entry;
}

std::optional<std::int64_t> best_match_megabytes(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto size = value.find("bestMaxSizeGb");
    if (size == value.end() || !size->is_number()) return std::nullopt;
    const double gigabytes = size->get<double>();
    if (!std::isfinite(gigabytes) || gigabytes < 0.1 || gigabytes > 1024.0) return std::nullopt;
    return static_cast<std::int64_t>(std::round(gigabytes * 1024.0));
}

Task<HandlerOutcome> apply_restored_record(const HandlerContext& context, const Record& record, IdentityState scope) {
    // The copies belong to this coroutine and are moved into the handlers. The key pieces below
    // are views of record.key, not of the copy, so moving the copy does not disturb them.
    HandlerContext own = context;
    Record copy = record;
    if (is_settings_key(record.key))
        co_return co_await restore_setting(std::move(own), std::move(copy), scope);
    const auto pieces = record_key_pieces(record.key);
    if (pieces.size() != 4 || pieces[0] != "profiles") co_return outcome_not_applicable();
    const std::string_view section = pieces[2];
    const std::string_view item = pieces[3];
    if (is_saved_title_section(section) || section == "progress") {
        // A single title record takes the batch route as a batch of one, so both ways share the
        // same rules. One record gives exactly one outcome, so front() is there.
        std::vector<const Record*> one{&copy};
        auto outcomes = co_await apply_title_records(own, std::move(one), scope);
        co_return outcomes.front();
    }
    if (section == "data" && item == "addons") co_return co_await restore_addons(std::move(own), std::move(copy), scope);
    if (section == "data" && item == "filters") co_return co_await restore_filters(std::move(own), std::move(copy), scope);
    co_return outcome_not_applicable();
}

// Tells whether a key has the form apply_title_records handles; the two must keep to the same
// sections.
bool is_title_record_key(std::string_view key) {
    const auto pieces = record_key_pieces(key);
    return pieces.size() == 4 && pieces[0] == "profiles" && (is_saved_title_section(pieces[2]) || pieces[2] == "progress");
}

// Returns one outcome per record, in the order given. The pointers must not be null. The context
// is a reference that is read again after the first wait, so the caller has to keep it alive until
// the task ends.
Task<std::vector<HandlerOutcome>> apply_title_records(const HandlerContext& context, std::vector<const Record*> records,
                                                      IdentityState scope) {
    // Whatever the loop below skips keeps this outcome: other keys, removed titles and unreadable
    // progress.
    std::vector<HandlerOutcome> outcomes(records.size(), outcome_not_applicable());
    std::vector<MediaRef> titles;
    // Holds the record index of each title, as entry_records does for progress. With records of
    // library, settings and progress, titles[0] belongs to record 0 and entries[0] to record 2.
    std::vector<std::size_t> title_records;
    std::vector<ProgressEntry> entries;
    std::vector<std::size_t> entry_records;
    // Read once, so that the whole batch is judged against the same moment.
    const std::int64_t now_ms = unix_now_milliseconds();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = *records[i];
        const auto pieces = record_key_pieces(record.key);
        if (pieces.size() != 4 || pieces[0] != "profiles") continue;
        if (is_saved_title_section(pieces[2])) {
            if (auto title = saved_title_of(record, pieces[3])) {
                titles.push_back(std::move(*title));
                title_records.push_back(i);
            }
        } else if (pieces[2] == "progress") {
            // The record's own modification time serves as the stamp when the value has no usable
            // "updated".
            auto entry = read_restored_progress(record.value, record.modified, now_ms);
            if (entry) {
                entries.push_back(std::move(*entry));
                entry_records.push_back(i);
            } else if (entry.error() == ProgressRefusal::AheadOfClock) {
                outcomes[i] = HandlerOutcome{OutcomeKind::AheadOfClock};
            }
        }
    }

    if (!titles.empty()) {
        auto library = service_or_null(context.capabilities, capability_library());
        std::optional<ServiceResult<std::vector<bool>>> saved;
        // The titles are moved away here, so the checks below count title_records instead.
        if (library) saved = co_await library->save_unsaved(scope, std::move(titles));
        for (std::size_t k = 0; k < title_records.size(); ++k) {
            HandlerOutcome& outcome = outcomes[title_records[k]];
            // An empty optional means the call was never made, which sets a missing service apart
            // from a failed one.
            if (!saved) outcome = outcome_unavailable();
            else if (!*saved || (*saved)->size() != title_records.size()) outcome = outcome_failed();
            else outcome = outcome_applied((**saved)[k] ? RestoreCounter::LibraryTitles : RestoreCounter::None);
        }
    }
    if (!entries.empty()) {
        auto progress = service_or_null(context.capabilities, capability_progress_import());
        std::optional<ServiceResult<std::vector<bool>>> imported;
        if (progress) imported = co_await progress->import_entries(scope, std::move(entries));
        for (std::size_t k = 0; k < entry_records.size(); ++k) {
            HandlerOutcome& outcome = outcomes[entry_records[k]];
            // Here a false answer does fail its entry, unlike in the library. A list of the wrong
            // length fails them all, since its answers could not be matched to records.
            if (!imported) outcome = outcome_unavailable();
            else if (!*imported || (*imported)->size() != entry_records.size() || !(**imported)[k])
                outcome = outcome_failed();
            else outcome = outcome_applied(RestoreCounter::ProgressEntries);
        }
    }
    co_return outcomes;
}

} // namespace nortavine::norta_account
