/*
 * Keeps the live TV state of each account and builds its channel lineup from the saved providers.
 * A lineup request takes the cached copy while it is fresh, or joins the account's build in
 * flight. That build reads the provider list, fetches the providers together, merges and filters
 * their channels, then stores the result and wakes the waiting callers. Generation counters tie
 * the slow work to the caches: work begins under one number, and its result is stored only if that
 * number still stands. Changes to the provider list run as one locked read, change and write on
 * the blocking pool.
 */
#include "application/state.hpp"

#include "adapters/m3u.hpp"
#include "adapters/requests.hpp"
#include "adapters/stalker.hpp"
#include "adapters/xtream.hpp"
#include "application/addresses.hpp"
#include "application/countries.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <set>

namespace nortavine::live_tv {

namespace {

constexpr log::Logger kLog("live-tv");
// Measured on the monotonic clock, so setting the system time neither expires nor prolongs a
// lineup.
constexpr auto kLineupLifetime = std::chrono::seconds(3600);

// Looks up without inserting, so const methods can use it and an account not yet counted reads as
// generation 0. The caller holds the mutex that guards the map.
template <class Map>
auto value_or(const Map& map, const AccountId& account, typename Map::mapped_type fallback) {
    auto found = map.find(account);
    return found == map.end() ? fallback : found->second;
}

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b" and a group name holding a
// quote or comma stays one item in the log line.
std::string json_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

} // namespace

Clocks Clocks::system() {
    return Clocks{[] { return static_cast<std::int64_t>(unix_now_seconds()); },
                  [] { return std::chrono::steady_clock::now(); }};
}

// The credential store may be null: the provider functions test for it before use.
LiveTvState::LiveTvState(LiveTvStore store, std::shared_ptr<CapabilityReader> capabilities,
                         std::shared_ptr<CredentialStore> credentials, Clocks clocks, TransferBounds bounds)
    : store_(std::move(store)),
      capabilities_(std::move(capabilities)),
      credentials_(std::move(credentials)),
      clocks_(std::move(clocks)),
      bounds_(bounds) {}

// An expired entry stays in the map until a later build replaces it or the caches are cleared. The
// returned pointer keeps the lineup alive even if that happens while the caller still reads it.
std::optional<std::shared_ptr<const Lineup>> LiveTvState::cached_lineup(const AccountId& account) const {
    std::lock_guard lock(lineup_mutex_);
    auto found = lineups_.find(account);
    if (found == lineups_.end()) return std::nullopt;
    // At an age of 3599 seconds the lineup is still served; at exactly 3600 it is not.
    if (monotonic_now() - found->second->loaded_at >= kLineupLifetime) return std::nullopt;
    return found->second;
}

// Finding and creating the build happen under one lock, so just one caller receives a generation.
// That caller must run the build and set its result, or those who joined would wait forever.
std::pair<std::shared_ptr<SharedResult<LineupResult>>, std::optional<std::uint64_t>>
LiveTvState::join_lineup_build(const AccountId& account) {
    std::lock_guard lock(lineup_mutex_);
    auto& build = builds_[account];
    if (build) return {build, std::nullopt};
    build = std::make_shared<SharedResult<LineupResult>>();
    return {build, value_or(lineup_generations_, account, 0)};
}

void LiveTvState::finish_lineup_build(const AccountId& account,
                                      const std::shared_ptr<SharedResult<LineupResult>>& build,
                                      std::uint64_t generation, const LineupResult& result) {
    std::lock_guard lock(lineup_mutex_);
    // The pointers are compared because the caches may have been cleared meanwhile and a newer
    // build may hold the slot; that one must stay.
    if (auto found = builds_.find(account); found != builds_.end() && found->second == build) builds_.erase(found);
    // A build begun at generation 0 finds 1 here after one clearing, and its lineup stays out of
    // the cache. Its own waiters still receive it.
    if (value_or(lineup_generations_, account, 0) != generation) return;
    // Errors and the no-providers answer aren't cached, so the next request tries again.
    if (const auto* lineup = std::get_if<std::shared_ptr<const Lineup>>(&result)) lineups_[account] = *lineup;
}

// A build already running isn't stopped; raising the generation keeps its result out of the cache.
// The two locks are taken one after the other, not nested.
void LiveTvState::clear_account_caches(const AccountId& account) {
    {
        std::lock_guard lock(lineup_mutex_);
        lineups_.erase(account);
        builds_.erase(account); // callers after this start a build of their own
        ++lineup_generations_[account];
    }
    std::lock_guard lock(provider_attempts_mutex_);
    provider_attempts_.erase(account);
}

// Test and record share one lock, so two callers at once can't both pass. With a spacing of 60
// seconds, an attempt at 0 refuses one at 59 and lets one at 60 through; a refusal leaves the
// recorded time as it was.
bool LiveTvState::try_provider_guide_attempt(const AccountId& account, std::chrono::seconds spacing) {
    std::lock_guard lock(provider_attempts_mutex_);
    const auto now = monotonic_now();
    if (auto found = provider_attempts_.find(account);
        found != provider_attempts_.end() && now - found->second < spacing)
        return false;
    provider_attempts_[account] = now;
    return true;
}

// Refuses also while a run is under way, whatever the spacing. It records the start time but
// doesn't mark the account as running; begin_extra_guide_run does that.
bool LiveTvState::try_extra_guide_start(const AccountId& account, std::chrono::seconds spacing) {
    std::lock_guard lock(extra_mutex_);
    const auto now = monotonic_now();
    if (auto found = extra_starts_.find(account); found != extra_starts_.end() && now - found->second < spacing)
        return false;
    if (extra_running_[account]) return false;
    extra_starts_[account] = now;
    return true;
}

// Returns nothing when a run is already going. Otherwise the caller owns the run: it keeps the
// generation to compare with extra_guide_generation later, and must call end_extra_guide_run when
// done.
std::optional<std::uint64_t> LiveTvState::begin_extra_guide_run(const AccountId& account) {
    std::lock_guard lock(extra_mutex_);
    bool& running = extra_running_[account];
    if (running) return std::nullopt;
    running = true;
    return value_or(extra_generations_, account, 0);
}

// Clears the flag without asking who set it, so only the caller that began the run may call this;
// otherwise a second run could start beside the first.
void LiveTvState::end_extra_guide_run(const AccountId& account) {
    std::lock_guard lock(extra_mutex_);
    extra_running_[account] = false;
}

std::uint64_t LiveTvState::extra_guide_generation(const AccountId& account) const {
    std::lock_guard lock(extra_mutex_);
    return value_or(extra_generations_, account, 0);
}

// Makes a running download's generation old and forgets the last start, so the spacing doesn't
// delay the next one. The running flag stays, so a new run still waits for the current one to end.
void LiveTvState::invalidate_extra_guides(const AccountId& account) {
    std::lock_guard lock(extra_mutex_);
    ++extra_generations_[account];
    extra_starts_.erase(account);
}

std::optional<std::shared_ptr<const KeySet>> LiveTvState::cached_guide_keys(const AccountId& account,
                                                                             std::int64_t from, std::int64_t to) const {
    std::lock_guard lock(guide_keys_mutex_);
    auto found = guide_keys_.find(account);
    if (found == guide_keys_.end()) return std::nullopt;
    const GuideKeys& entry = found->second;
    // The window must match exactly: keys kept for 0 to 100 don't answer a request for 0 to 50.
    if (entry.generation != value_or(guide_generations_, account, 0) || entry.from != from || entry.to != to)
        return std::nullopt;
    return entry.keys;
}

// The caller takes the generation before it reads the guide. If the guide changes in between, the
// numbers differ and the outdated keys are dropped. One window is kept per account, the latest
// replacing the one before.
void LiveTvState::remember_guide_keys(const AccountId& account, std::uint64_t generation, std::int64_t from,
                                      std::int64_t to, std::shared_ptr<const KeySet> keys) {
    std::lock_guard lock(guide_keys_mutex_);
    if (generation != value_or(guide_generations_, account, 0)) return;
    guide_keys_[account] = GuideKeys{generation, from, to, std::move(keys)};
}

std::optional<std::shared_ptr<const LiveTvState::SportStarts>>
LiveTvState::cached_sports(const AccountId& account, std::int64_t from, std::int64_t to) const {
    std::lock_guard lock(guide_keys_mutex_);
    auto found = sports_.find(account);
    if (found == sports_.end() || found->second.generation != value_or(guide_generations_, account, 0) ||
        found->second.from != from || found->second.to != to)
        return std::nullopt;
    return found->second.starts;
}

// Follows the same rule as remember_guide_keys, with the same lock and generation, so one guide
// change outdates both caches.
void LiveTvState::remember_sports(const AccountId& account, std::uint64_t generation, std::int64_t from,
                                  std::int64_t to, std::shared_ptr<const SportStarts> sports) {
    std::lock_guard lock(guide_keys_mutex_);
    if (generation != value_or(guide_generations_, account, 0)) return;
    sports_[account] = Sports{generation, from, to, std::move(sports)};
}

std::uint64_t LiveTvState::guide_generation(const AccountId& account) const {
    std::lock_guard lock(guide_keys_mutex_);
    return value_or(guide_generations_, account, 0);
}

// Erasing drops what is stored; the raised generation also turns away results still being computed
// from the old guide.
void LiveTvState::guide_changed(const AccountId& account) {
    std::lock_guard lock(guide_keys_mutex_);
    ++guide_generations_[account];
    guide_keys_.erase(account);
    sports_.erase(account);
}

// Locks are made on first use and not removed, and each sits in its own allocation, so the
// reference stays valid after the map's mutex is released, for as long as the state lives.
std::mutex& LiveTvState::entry_lock(const AccountId& account) {
    std::lock_guard lock(entry_locks_mutex_);
    auto& slot = entry_locks_[account];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

// ---------------------------------------------------------------- providers

Task<ProviderList> load_provider_list(State state, AccountId account) {
    if (!state->credentials()) co_return ProviderList{};
    const std::string name = provider_entry_name(account);
    auto store = state->credentials();
    // Capturing by reference works because the locals live in the coroutine's frame, which waits
    // below until the read has finished.
    auto read = [&store, &name] { return store->read(name); };
    auto text = co_await state->runtime().run_blocking(read);
    // Three layers are checked in turn: whether the blocking task ran, whether the store could be
    // read, and whether the entry exists.
    if (!text || !*text || !**text) co_return ProviderList{};
    co_return read_provider_list(***text);
}

Task<ServiceResult<ProviderList>> change_provider_list(State state, AccountId account, ListChange change) {
    if (!state->credentials())
        co_return std::unexpected(
            make_service_error(ServiceErrorKind::Failed, std::string(credential_store_unavailable_text)));
    const std::string name = provider_entry_name(account);
    auto store = state->credentials();
    std::mutex& lock = state->entry_lock(account);
    auto work = [&]() -> ServiceResult<ProviderList> {
        // Locked and released inside the blocking job, so the mutex isn't held across a
        // suspension. `change` runs under it and must not wait for another change of the same
        // account, which would deadlock.
        std::lock_guard held(lock);
        auto text = store->read(name);
        // A failed read ends the change here. Taking it for an empty list would let the write
        // below replace providers that are still saved.
        if (!text) return std::unexpected(credential_error_for_user(text.error()));
        ProviderList list = *text ? read_provider_list(**text) : ProviderList{};
        // When `change` gives an error, the stored entry is left as it was.
        if (auto changed = change(list); !changed) return std::unexpected(std::move(changed.error()));
        std::expected<void, CredentialError> written;
        if (list.providers.empty() && list.guides.empty()) written = store->remove(name);
        else written = store->write(name, write_provider_list(list));
        if (!written) return std::unexpected(credential_error_for_user(written.error()));
        return list;
    };
    auto done = co_await state->runtime().run_blocking(work);
    // This error means the job itself failed; errors from the store or from `change` travel inside
    // `*done`.
    if (!done)
        co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "credential task failed: " + done.error()));
    co_return std::move(*done);
}

// ---------------------------------------------------------------- one provider

Task<ServiceResult<PlaylistContent>> fetch_provider(State state, AccountId account, Provider provider) {
    const TransferBounds bounds = state->bounds();
    if (auto* xtream = std::get_if<XtreamProvider>(&provider))
        co_return co_await fetch_xtream(std::move(*xtream), bounds);
    if (auto* stalker = std::get_if<StalkerProvider>(&provider))
        co_return co_await fetch_stalker(std::move(*stalker), bounds);
    auto& m3u = std::get<M3uProvider>(provider);
    // Through a file of the module's own beside the account's database, read in pieces: a
    // playlist of 100 MB never sits whole in memory. The reader makes each line UTF-8 itself, so
    // the file is read as it came.
    auto created = create_download_file(state->database(account).parent_path(), "live-tv-playlist-");
    if (!created) {
        kLog.error("playlist download file could not be made: {}", created.error());
        co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "The playlist could not be downloaded."));
    }
    const std::filesystem::path file = std::move(*created);
    auto downloaded = co_await download_playlist(m3u.url, file, bounds);
    if (!downloaded) {
        // The error-code form of remove doesn't throw, so a failed deletion can't hide the
        // download error.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        co_return std::unexpected(service_error_from_network(downloaded.error()));
    }
    auto read = [&file] {
        std::optional<PlaylistContent> content = read_m3u_file(file);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return content;
    };
    auto finished = co_await state->runtime().run_blocking(read);
    // If the job failed, it may not have reached its own removal. Removing a file that is already
    // gone is no error.
    if (!finished) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    if (!finished || !*finished)
        co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "The downloaded playlist could not be read."));
    PlaylistContent content = std::move(**finished);
    // An empty playlist counts as a failure, so build_lineup treats this provider like one that
    // couldn't be reached.
    if (content.channels.empty()) co_return std::unexpected(make_request_error("That playlist has no channels."));
    co_return content;
}

// ---------------------------------------------------------------- the lineup

std::vector<Channel> filter_lineup(std::vector<Channel> channels, std::string_view countries_text,
                                   std::string_view languages_text) {
    // Countries name what to keep, languages what to hide. A channel with no country passes the
    // first test and one with no detected language passes the second, so unknown ones stay.
    const std::vector<std::string> countries = parse_countries(countries_text);
    const std::vector<std::string> hidden = parse_hidden_languages(languages_text);
    if (countries.empty() && hidden.empty()) return channels;
    const std::size_t before = channels.size();
    std::erase_if(channels, [&](const Channel& channel) {
        // With US and GB listed, a channel marked FR goes, while an unmarked one moves on to the
        // language test.
        if (!countries.empty() && channel.country &&
            std::ranges::find(countries, *channel.country) == countries.end())
            return true;
        if (!hidden.empty()) {
            auto language = detect_language(channel.group, channel.name);
            if (language && std::ranges::find(hidden, *language) != hidden.end()) return true;
        }
        return false;
    });
    // Gathers the groups of kept channels without a country, sorted and without repeats, for the
    // log line only.
    std::set<std::string> groups;
    for (const auto& channel : channels) {
        if (channel.country) continue;
        std::string_view group = channel.group;
        std::string_view trimmed = trim_space(group);
        groups.insert(std::string(trimmed.empty() ? group : trimmed));
    }
    std::string listed;
    std::size_t count = 0;
    for (const auto& group : groups) {
        // Bounds the log line: 300 groups are listed and the 301st ends the loop.
        if (count++ == 300) break;
        if (!listed.empty()) listed += ", ";
        listed += json_quoted(group);
    }
    std::string joined;
    for (const auto& code : countries) joined += (joined.empty() ? "" : ",") + code;
    kLog.info("country filter {}: kept {} of {} channels; groups with no country: [{}]", joined, channels.size(),
              before, listed);
    return channels;
}

namespace {

Task<LineupResult> build_lineup(State state, AccountId account) {
    ProviderList list = co_await load_provider_list(state, account);
    // An unreadable credential store also ends here, since load_provider_list gives an empty list
    // for it.
    if (list.providers.empty()) co_return NoProviders{};

    // Every provider is asked at once; their answers are read in the order they were saved.
    std::vector<Task<ServiceResult<PlaylistContent>>> asks;
    for (const auto& saved : list.providers) asks.push_back(fetch_provider(state, account, saved.provider));
    auto answers = co_await gather(std::move(asks));

    auto lineup = std::make_shared<Lineup>();
    std::vector<Channel> merged;
    std::optional<ServiceError> first_error;
    std::size_t total = 0;
    for (const auto& answer : answers)
        if (answer) total += answer->channels.size();
    merged.reserve(total);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Saved& saved = list.providers[i];
        if (!answers[i]) {
            kLog.error("{} unavailable: {}", provider_label(saved.provider), answers[i].error().message);
            // One failing provider doesn't spoil the lineup. The first error is kept in case none
            // of them answers.
            if (!first_error) first_error = answers[i].error();
            continue;
        }
        PlaylistContent& content = *answers[i];
        const std::vector<std::string> secrets = provider_secrets(saved.provider);
        content.channels.for_each([&](Channel&& channel) {
            // The id is tied to the saved slot, not to the position in the list, which can shift
            // when another provider is removed.
            channel.id = slotted_channel_id(saved.slot, channel.id);
            // A logo whose address carries the provider's credentials is shown nowhere.
            if (channel.logo && carries_secret(*channel.logo, secrets)) channel.logo.reset();
            merged.push_back(std::move(channel));
        });
        // Lets go of the emptied list now rather than after the last provider is merged.
        content.channels = ChannelList();
        // Recorded for each provider that answered, even one without a guide address; the test
        // after the loop relies on this to tell whether any did.
        lineup->guide_sources[saved.slot] = GuideSource{std::move(content.guide_address), content.clock_offset};
    }
    if (lineup->guide_sources.empty() && first_error) co_return std::move(*first_error);

    const auto database = state->database(account);
    std::string countries_key = "countries";
    std::string languages_key = "hide-languages";
    // The settings are read and applied during the build, so a change to them shows only in a
    // lineup built afterwards.
    const std::string countries = co_await state->store().read_setting(database, std::move(countries_key));
    const std::string languages = co_await state->store().read_setting(database, std::move(languages_key));
    lineup->channels = std::make_shared<const std::vector<Channel>>(filter_lineup(std::move(merged), countries, languages));
    // Stamped after the downloads, so a slow build doesn't use up part of the lineup's hour.
    lineup->loaded_at = state->monotonic_now();
    co_return std::shared_ptr<const Lineup>(std::move(lineup));
}

Task<void> run_lineup_build(State state, AccountId account, std::shared_ptr<SharedResult<LineupResult>> build,
                            std::uint64_t generation) {
    LineupResult result = NoProviders{};
    // No exception may escape: the result would then stay unset, its waiters would hang, and the
    // build would keep the account's slot.
    try {
        result = co_await build_lineup(state, account);
    } catch (...) {
        result = make_service_error(ServiceErrorKind::Failed, "Live TV channels could not be loaded.");
    }
    // Comes before the result is set, so a woken caller that asks again finds the cache filled and
    // the slot free. It also has to read `result` before the move below.
    state->finish_lineup_build(account, build, generation, result);
    build->set(std::move(result));
}

} // namespace

Task<LineupResult> load_lineup(State state, AccountId account) {
    if (auto cached = state->cached_lineup(account)) co_return *cached;
    // One build per account at a time: callers that come while it runs wait for its answer. It
    // runs on its own, so a caller that is cancelled does not stop it for the others.
    auto [build, generation] = state->join_lineup_build(account);
    // Only the caller that created the build holds a generation, so the build is started once
    // however many callers join.
    if (generation) state->runtime().spawn(run_lineup_build(state, account, build, *generation));
    // The pointer is handed over as well, because finish_lineup_build drops the map's reference
    // while callers may still be waiting.
    co_return co_await build->wait(build);
}

} // namespace nortavine::live_tv
