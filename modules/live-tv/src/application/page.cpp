/*
 * Builds the Live TV guide page, the list of favourite channels, and the writes behind favourites
 * and recently watched. A page request passes the sign-in and kids checks, loads the lineup,
 * refreshes old guides, and then narrows, orders and cuts one list of channel pointers before
 * programmes are read for the rows left. Those pointers lead into the shared lineup, which must be
 * held until the rows are built. Channels and programmes meet through a guide key, which GuideKeys
 * resolves the same way at every step.
 */
#include "application/page.hpp"

#include "application/guides.hpp"
#include "application/pins.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>

namespace nortavine::live_tv {

namespace {

// In seconds: three hours.
constexpr std::int64_t kProviderGuideAge = 10800;
constexpr std::int64_t kWindowLength = 14400;

// A household with no provider yet is sent where the Live TV card is, and choosing the notice
// takes it there.
constexpr std::string_view kNoProviderText =
    "Add your M3U playlist, Xtream Codes account or Stalker portal in Settings, under Services, on the Live TV card.";
constexpr std::string_view kNoProviderTarget = "settings?section=services&card=ConnectionIptv@1";

// The % operator rounds towards zero, so a negative time would be rounded up. Here floor_mod(-1,
// 60) is 59, and subtracting it always rounds down. b must be positive.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

std::string text_or_empty(const std::optional<std::string>& text) { return text.value_or(""); }

// The guide key of each channel: its extra-guide alias when it has one, else its guide id.
struct GuideKeys {
    // Held by reference, so the alias map has to outlive this object.
    const AliasMap& aliases;
    // The pointer leads into the alias map or the channel and is valid only as long as they are.
    // Null means the channel has no guide key at all.
    const std::string* operator()(const Channel& channel) const {
        if (!aliases.empty())
            if (auto found = aliases.find(channel.id); found != aliases.end()) return &found->second;
        return channel.guide_id ? &*channel.guide_id : nullptr;
    }
};

Task<std::shared_ptr<const KeySet>> keys_with_guide(State state, AccountId account, std::filesystem::path database,
                                                    std::int64_t from, std::int64_t to) {
    if (auto cached = state->cached_guide_keys(account, from, to)) co_return *cached;
    // Read before the query and stored along with its result, so keys read while the guide was
    // changing carry the older generation.
    const std::uint64_t generation = state->guide_generation(account);
    auto found = co_await state->store().channels_with_guide(std::move(database), from, to);
    auto keys = std::make_shared<KeySet>();
    // A failed query gives an empty set that is not remembered, so the next page asks the store
    // again.
    if (found) {
        for (auto& key : *found) keys->insert(std::move(key));
        state->remember_guide_keys(account, generation, from, to, keys);
    }
    co_return keys;
}

// Follows the pattern of keys_with_guide: cache first, generation before the query, and a failure
// returned as an empty list without being cached.
Task<std::shared_ptr<const LiveTvState::SportStarts>> sport_starts(State state, AccountId account,
                                                                 std::filesystem::path database, std::int64_t from,
                                                                 std::int64_t to) {
    if (auto cached = state->cached_sports(account, from, to)) co_return *cached;
    const std::uint64_t generation = state->guide_generation(account);
    auto found = co_await state->store().first_sport_starts(std::move(database), from, to);
    auto starts = std::make_shared<LiveTvState::SportStarts>();
    if (found) {
        *starts = std::move(*found);
        state->remember_sports(account, generation, from, to, starts);
    }
    co_return starts;
}

GuideProgramme guide_cell(const Channel& channel, const Programme& programme, std::int64_t now) {
    GuideProgramme cell;
    cell.title = programme.title;
    cell.description = programme.description;
    cell.category = programme.category;
    // The page's times are unsigned, so a negative start is held at zero instead of wrapping to a
    // huge number.
    cell.start_unix = static_cast<std::uint64_t>(std::max<std::int64_t>(programme.start, 0));
    cell.stop_unix = static_cast<std::uint64_t>(std::max<std::int64_t>(programme.stop, 0));
    // A replay is offered once the programme has begun and while its start lies within the
    // channel's catch-up days; with 7 days that is up to 604800 seconds ago, the limit included.
    if (channel.catch_up && programme.start < now &&
        now - programme.start <= static_cast<std::int64_t>(catch_up_days(*channel.catch_up)) * 86400)
        cell.replay = programme_title_ref(channel, programme);
    // Follows the replay itself, so the flag is not set when no title reference could be made.
    cell.catchup = cell.replay.has_value();
    return cell;
}

} // namespace

// The identity must carry an account, since it is dereferenced without a check; live_tv_page tests
// it first. Steps that reorder the list use stable algorithms, so each later order keeps the
// earlier one among equals.
Task<ServiceResult<PageContent>> build_live_tv_page(State state, IdentityState identity, PageRequest request) {
    const AccountId account = *identity.account_id();
    const std::string profile = identity.profile_column();
    const auto database = state->database(account);

    // 1. The lineup.
    auto loaded = co_await load_lineup(state, account);
    if (std::holds_alternative<NoProviders>(loaded))
        co_return notice_page("No IPTV provider",
                              std::string(kNoProviderText), std::string(kNoProviderTarget));
    if (auto* error = std::get_if<ServiceError>(&loaded)) co_return std::unexpected(std::move(*error));
    // This shared pointer keeps the lineup alive across every co_await. The channel pointers and
    // the group names below point into it.
    const std::shared_ptr<const Lineup> lineup = std::get<std::shared_ptr<const Lineup>>(loaded);
    const std::vector<Channel>& channels = *lineup->channels;

    // 2, 3. The providers' guide, when it is three hours old, while the page waits.
    const std::int64_t now = state->unix_now();
    const auto fetched = co_await state->store().read_guide_fetched_unix(database);
    // A guide that was never fetched counts as old. The attempt is asked for last, so a fresh
    // guide does not use one up.
    if ((!fetched || now - *fetched >= kProviderGuideAge) &&
        state->try_provider_guide_attempt(account, std::chrono::seconds(600)))
        co_await refresh_provider_guides(state, account, lineup, now);

    // 4. The extra guides, in the background, when they are three hours old.
    const ProviderList providers = co_await load_provider_list(state, account);
    std::vector<std::string> links = parse_guide_links(providers.guides);
    if (!links.empty()) {
        std::string key = "guides-fetched";
        // A missing or unreadable setting parses to nothing and counts as old.
        const auto extra_fetched = parse_signed(co_await state->store().read_setting(database, std::move(key)));
        if ((!extra_fetched || now - *extra_fetched > 10799) &&
            state->try_extra_guide_start(account, std::chrono::seconds(1800)))
            state->runtime().spawn(extra_guide_task(state, account, lineup->channels, std::move(links), now));
    }

    // 5. Aliases; 6. favourites and recents.
    const AliasMap aliases = co_await state->store().load_guide_aliases(database);
    const GuideKeys key_of{aliases};
    const FavoritesAndRecents marked = co_await state->store().load_favorites_and_recents(database, profile);
    // These map a channel id to its place in the saved list. If an id was saved twice, the first
    // place counts.
    KeyMap<std::size_t> favourite_rank, recent_rank;
    for (std::size_t i = 0; i < marked.favorites.size(); ++i) favourite_rank.try_emplace(marked.favorites[i], i);
    for (std::size_t i = 0; i < marked.recents.size(); ++i) recent_rank.try_emplace(marked.recents[i], i);
    // One slot per saved entry, filled as the lineup is walked, gives the saved order without a
    // sort. Slots of channels no longer in the lineup stay null and are erased afterwards.
    std::vector<const Channel*> favourites(marked.favorites.size(), nullptr), recents(marked.recents.size(), nullptr);

    // 7. Sports (the window moves by the minute, so that a page built a moment later reuses it).
    const std::int64_t minute = now - floor_mod(now, 60);
    // Covers three hours back to 24 hours ahead.
    auto sports_found = co_await sport_starts(state, account, database, minute - 10800, minute + 86400);
    KeyMap<std::size_t> sport_rank;
    // The rank is the position in the store's answer and is keyed by guide key, so channels
    // sharing a guide share a rank.
    for (std::size_t i = 0; i < sports_found->size(); ++i) sport_rank.try_emplace((*sports_found)[i].first, i);
    std::vector<std::pair<std::size_t, const Channel*>> sports;

    // 8. Categories, with the lists above, in one pass over the lineup.
    std::vector<std::pair<std::string_view, std::uint32_t>> groups;
    KeyMap<std::size_t> group_index;
    for (const auto& channel : channels) {
        if (!favourite_rank.empty())
            if (auto found = favourite_rank.find(channel.id); found != favourite_rank.end() && !favourites[found->second])
                favourites[found->second] = &channel;
        if (!recent_rank.empty())
            if (auto found = recent_rank.find(channel.id); found != recent_rank.end() && !recents[found->second])
                recents[found->second] = &channel;
        if (!sport_rank.empty())
            if (const std::string* key = key_of(channel))
                if (auto found = sport_rank.find(*key); found != sport_rank.end())
                    sports.emplace_back(found->second, &channel);
        if (!channel.group.empty()) {
            // groups.size() is the index the new entry will get, so it must be read before the
            // entry is appended.
            auto [at, added] = group_index.try_emplace(channel.group, groups.size());
            if (added) groups.emplace_back(channel.group, 0);
            ++groups[at->second].second;
        }
    }
    std::erase(favourites, nullptr);
    std::erase(recents, nullptr);
    // The stable sort leaves channels of equal rank in lineup order.
    std::stable_sort(sports.begin(), sports.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    GuideRegion region;
    region.query = text_or_empty(request.query);
    region.now_unix = static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0));
    // The empty id stands for all channels. Ids with a leading "*" are the page's own lists, and
    // the rest are group names used as they are.
    region.categories.push_back(GuideCategory{"", "All channels", static_cast<std::uint32_t>(channels.size())});
    if (!favourites.empty())
        region.categories.push_back(GuideCategory{"*favourites", "Favourites", static_cast<std::uint32_t>(favourites.size())});
    if (!recents.empty())
        region.categories.push_back(GuideCategory{"*recent", "Recently watched", static_cast<std::uint32_t>(recents.size())});
    if (!sports.empty())
        region.categories.push_back(GuideCategory{"*sports", "Sports", static_cast<std::uint32_t>(sports.size())});
    for (const auto& [name, count] : groups) region.categories.push_back(GuideCategory{std::string(name), std::string(name), count});

    // 9. Selection and search.
    const std::string group = request.filters.contains("group") ? request.filters.at("group") : std::string();
    if (std::ranges::any_of(region.categories, [&](const GuideCategory& c) { return c.id == group; }))
        region.selected = group;
    // Trimmed for matching only, so a query of blanks is no search while region.query keeps the
    // text as typed.
    const std::string search = to_lower_quick(trim_space(region.query));
    std::vector<const Channel*> shown;
    if (!search.empty()) {
        for (const auto& channel : channels)
            if (to_lower_quick(channel.name).find(search) != std::string::npos) shown.push_back(&channel);
        // The search covers the whole lineup, goes to the front and overrides the chosen group. It
        // is added after the group check, so the filter alone cannot select it.
        region.categories.insert(region.categories.begin(),
                                 GuideCategory{"*search", "Search results", static_cast<std::uint32_t>(shown.size())});
        region.selected = "*search";
    }

    // 10. The window.
    std::int64_t offset = 0;
    if (auto found = request.filters.find("time"); found != request.filters.end())
        offset = parse_signed(found->second).value_or(0);
    // The offset is in hours. The bound keeps the multiplication by 3600 far from overflow, and a
    // value outside it falls back to the present.
    if (offset > 1'000'000 || offset < -1'000'000) offset = 0;
    // At 10:47 the anchor is 10:30 and the window runs from 10:00 to 14:00; an offset of 2 moves
    // it to 12:00 to 16:00.
    const std::int64_t anchor = now - floor_mod(now, 1800) + offset * 3600;
    const std::int64_t start = anchor - 1800;
    const std::int64_t end = anchor + 12600;
    region.window_start_unix = static_cast<std::uint64_t>(std::max<std::int64_t>(start, 0));
    region.window_end_unix = static_cast<std::uint64_t>(std::max<std::int64_t>(end, 0));
    // anchor - 9000 is where the window two hours earlier would start, and anchor + 19800 below is
    // where the one two hours later would end. A step that would leave the read window is not
    // offered.
    if (!(anchor - 9000 < now - kGuideReadWindow)) region.earlier = std::to_string(offset - 2);
    if (!(anchor + 19800 > now + kGuideReadWindow)) region.later = std::to_string(offset + 2);

    // 11. The channels of the selected category.
    if (region.selected == "*favourites") shown = favourites;
    else if (region.selected == "*recent") shown = recents;
    else if (region.selected == "*sports") {
        // Besides the search, every branch replaces the list, since shown may hold earlier
        // content.
        shown.clear();
        for (const auto& [rank, channel] : sports) shown.push_back(channel);
    } else if (region.selected == "*search") {
        // listed above
    } else {
        shown.clear();
        for (const auto& channel : channels)
            if (region.selected.empty() || channel.group == region.selected) shown.push_back(&channel);
    }

    // 12. Channels with guide data in the window first (favourites and recents keep their order).
    if (region.selected != "*favourites" && region.selected != "*recent" && !shown.empty()) {
        // The window's bounds move only every half hour, so pages opened in between ask for the
        // same bounds and can use the cached keys.
        auto with_guide = co_await keys_with_guide(state, account, database, start, end);
        std::stable_partition(shown.begin(), shown.end(), [&](const Channel* channel) {
            const std::string* key = key_of(*channel);
            return key && with_guide->contains(*key);
        });
    }

    // 13. Channels showing a game of a pinned team or league first, in the order of the pins.
    std::string pins_key = "pin-live";
    const std::vector<std::string> pins = parse_pins(co_await state->store().read_setting(database, std::move(pins_key)));
    if (!pins.empty() && !shown.empty()) {
        auto on_air = co_await state->store().search_programmes(database, pins, now);
        KeyMap<std::size_t> pinned;
        if (on_air)
            for (const auto& programme : *on_air) {
                // The store's hits are tested again here, because the position of the matching pin
                // is needed for the order.
                const PinMatch match = match_pins(programme.title, programme.description, programme.category, pins);
                if (!match.matched) continue;
                auto [at, added] = pinned.try_emplace(programme.channel, match.position);
                // A channel matching several pins takes the best place: positions 2 and 0 give 0.
                if (!added) at->second = std::min(at->second, match.position);
            }
        if (!pinned.empty()) {
            // A channel without a match ranks as pins.size(), one past the last pin, and so sorts
            // behind every pinned one.
            auto rank = [&](const Channel* channel) {
                const std::string* key = key_of(*channel);
                if (!key) return pins.size();
                auto found = pinned.find(*key);
                return found == pinned.end() ? pins.size() : found->second;
            };
            // Stability matters here: among equal ranks, channels with guide data stay ahead of
            // those without.
            std::stable_sort(shown.begin(), shown.end(),
                             [&](const Channel* a, const Channel* b) { return rank(a) < rank(b); });
        }
    }

    // 14. Paging.
    const std::size_t limit = (static_cast<std::size_t>(request.page) + 1) * kRowsPerStep;
    // Must be worked out before the list is cut.
    region.more = shown.size() > limit;
    if (shown.size() > limit) shown.resize(limit);

    // 15. Programmes of the shown channels.
    std::vector<std::string> keys;
    // Channels that share a guide key ask for it once. The keys are gathered after the cut, so
    // programmes are read only for visible rows.
    KeySet asked;
    for (const Channel* channel : shown)
        if (const std::string* key = key_of(*channel); key && asked.insert(*key).second) keys.push_back(*key);
    const ProgrammeMap programmes = co_await state->store().programmes_in_window(database, std::move(keys), start, end);

    // 16. Rows.
    bool any_programme = false;
    for (const Channel* channel : shown) {
        auto ref = channel_title_ref(*channel);
        // A channel for which no title reference can be made gets no row.
        if (!ref) continue;
        GuideChannel row;
        row.channel = std::move(*ref);
        row.logo = channel->logo;
        row.number = channel->number;
        // Zero stands for a channel without catch-up.
        row.catch_up_days = channel->catch_up ? catch_up_days(*channel->catch_up) : 0;
        row.favourite = favourite_rank.contains(channel->id);
        // Only the last programme added is compared, so a duplicate is dropped when it directly
        // follows its twin in the store's answer.
        if (const std::string* key = key_of(*channel))
            if (auto found = programmes.find(*key); found != programmes.end())
                for (const auto& programme : found->second) {
                    // The same programme from two providers' guides is shown once.
                    if (!row.programmes.empty() && row.programmes.back().title == programme.title &&
                        row.programmes.back().start_unix == static_cast<std::uint64_t>(std::max<std::int64_t>(programme.start, 0)))
                        continue;
                    row.programmes.push_back(guide_cell(*channel, programme, now));
                }
        // One row with programmes is enough to suppress the message about a missing guide.
        any_programme = any_programme || !row.programmes.empty();
        region.channels.push_back(std::move(row));
    }

    // 17. The message.
    if (region.channels.empty())
        region.message = search.empty() ? "No channels in this category." : "No channels match that search.";
    else if (!any_programme)
        region.message = "No programme guide for these channels at this time. Your provider may not supply one.";

    std::vector<PageRegion> regions;
    regions.emplace_back(std::move(region));
    co_return live_tv_page_frame(std::move(regions));
}

Task<ServiceResult<PageContent>> live_tv_page(State state, PageRequest request) {
    // Copied because the request is moved into the page builder at the end while the identity is
    // passed beside it.
    const IdentityState identity = request.identity;
    if (!identity.account_id())
        co_return notice_page("Sign in to use Live TV",
                              "Your IPTV provider belongs to your account. Sign in, then add it in Settings.");
    if (auto profiles = require_service(state->capabilities(), capability_profiles())) {
        std::shared_ptr<ProfilesService> service = std::move(*profiles);
        auto kids = co_await service->profile_is_kids(identity);
        // A profile whose kids flag cannot be read is kept out as a kids profile would be.
        if (!kids || *kids)
            co_return notice_page("Live TV is off in kids profiles", "Switch to another profile to watch live channels.");
    }
    co_return co_await build_live_tv_page(state, identity, std::move(request));
}

Task<ServiceResult<void>> live_tv_page_action(State state, IdentityState identity, std::string action) {
    if (!identity.account_id()) co_return std::unexpected(make_request_error("Sign in first."));
    // The length test also turns away "fav:" with no channel after it.
    if (action.size() <= 4 || !action.starts_with("fav:")) co_return std::unexpected(make_request_error("Unknown action."));
    // Favourites are stored under the channel part of the key alone, the same ids the page looks
    // up in the lineup.
    std::string channel = split_channel_key(std::string_view(action).substr(4)).channel;
    auto toggled = co_await state->store().toggle_favorite(state->database(*identity.account_id()),
                                                           identity.profile_column(), std::move(channel));
    if (!toggled) co_return std::unexpected(storage_error_for_user(std::move(toggled.error())));
    co_return ServiceResult<void>{};
}

// Signed out, no provider and no favourites are separate outcomes, so the caller can tell them
// apart from a failed load.
Task<ServiceOutcome<std::vector<PageItem>>> favorite_channels(State state, IdentityState identity) {
    if (!identity.account_id()) co_return ServiceOutcome<std::vector<PageItem>>::signed_out();
    const AccountId account = *identity.account_id();
    auto loaded = co_await load_lineup(state, account);
    if (std::holds_alternative<NoProviders>(loaded)) co_return ServiceOutcome<std::vector<PageItem>>::empty();
    if (auto* error = std::get_if<ServiceError>(&loaded)) co_return std::move(*error);
    const auto lineup = std::get<std::shared_ptr<const Lineup>>(loaded);
    const auto database = state->database(account);
    const FavoritesAndRecents marked = co_await state->store().load_favorites_and_recents(database, identity.profile_column());
    KeyMap<std::size_t> rank;
    for (std::size_t i = 0; i < marked.favorites.size(); ++i) rank.try_emplace(marked.favorites[i], i);
    // Slots indexed by saved position keep the user's order; favourites missing from the lineup
    // stay null and are dropped.
    std::vector<const Channel*> kept(marked.favorites.size(), nullptr);
    for (const auto& channel : *lineup->channels)
        if (auto found = rank.find(channel.id); found != rank.end() && !kept[found->second]) kept[found->second] = &channel;
    std::erase(kept, nullptr);
    if (kept.empty()) co_return ServiceOutcome<std::vector<PageItem>>::empty();

    const AliasMap aliases = co_await state->store().load_guide_aliases(database);
    const GuideKeys key_of{aliases};
    std::vector<std::string> keys;
    for (const Channel* channel : kept)
        if (const std::string* key = key_of(*channel)) keys.push_back(*key);
    const std::int64_t now = state->unix_now();
    // A window of one second picks out what is on at this moment.
    const ProgrammeMap on_air = co_await state->store().programmes_in_window(database, std::move(keys), now, now + 1);
    std::vector<PageItem> items;
    for (const Channel* channel : kept) {
        auto ref = channel_title_ref(*channel);
        if (!ref) continue;
        PageItem item;
        item.title = std::move(*ref);
        // Stays when the channel has no guide key or nothing is on; otherwise the current
        // programme's title replaces it.
        item.subtitle = "Live";
        if (const std::string* key = key_of(*channel))
            if (auto found = on_air.find(*key); found != on_air.end() && !found->second.empty())
                item.subtitle = found->second.front().title;
        items.push_back(std::move(item));
    }
    co_return items;
}

namespace {
// Everything is taken by value, because the spawned task can outlive the event it came from.
Task<void> record_recent_task(State state, std::filesystem::path database, std::string profile, std::string channel) {
    co_await state->store().record_recent(std::move(database), std::move(profile), std::move(channel));
}
} // namespace

// Reacts only to playback progress of a channel by a signed-in account; other events are dropped.
// The write is spawned, so the event's sender does not wait for the store.
void record_playback(const State& state, const Spawner& spawner, const HostEvent& event) {
    const auto* progress = std::get_if<PlaybackProgress>(&event);
    if (!progress || !progress->identity.account_id() || progress->title.id.kind != MediaIdKind::Channel) return;
    const std::string channel = split_channel_key(progress->title.id.value).channel;
    const auto database = state->database(*progress->identity.account_id());
    spawner.spawn(record_recent_task(state, database, progress->identity.profile_column(), channel));
}

} // namespace nortavine::live_tv
