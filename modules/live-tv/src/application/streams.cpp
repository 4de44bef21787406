/*
 * Turns a channel, or one of its past programmes, into an address a player can open, in two
 * stages. channel_sources finds the channel and its provider and describes the stream, passing the
 * address through outside_address; resolve_address later takes a reference text and works the
 * address out again from the account's present providers and lineup. Both go through
 * catch_up_address for a past programme, so a replay has the same form at either stage. This code
 * keeps nothing of its own between the two calls: the lineup, the providers and the clock come
 * from the state passed in.
 */
#include "application/streams.hpp"

#include "adapters/requests.hpp"
#include "adapters/stalker.hpp"
#include "application/addresses.hpp"

#include <fmt/format.h>

namespace nortavine::live_tv {

namespace {

constexpr std::string_view kNoCatchUp = "Catch-up isn't available for this channel.";
// Also the answer when nobody is signed in, and when the slot holds a provider of another kind
// than the reference needs.
constexpr std::string_view kProviderGone = "That IPTV provider is no longer connected.";
constexpr std::string_view kChannelGone = "That channel is no longer in your lineup.";

// Goes on after the inserted text, so a value that itself contains `from` isn't expanded again.
// `from` must not be empty: an empty text is found at every position and the loop would never end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Never less than a minute: a stop before the start, or up to 60 seconds after it, gives 60, while
// 1000 to 4600 gives 3600.
std::int64_t duration_seconds(std::int64_t start, std::int64_t stop) { return stop - start >= 61 ? stop - start : 60; }

// The sign is written apart from the padding: -5 gives -0005, where padding the negative number
// itself would give -005.
std::string four_digits(std::int64_t year) { return year < 0 ? fmt::format("-{:04}", -year) : fmt::format("{:04}", year); }

// Asks the portal for a fresh link made from the channel's stored command. A failed session or
// link request ends the call with its own error. The arguments are taken by value so that they
// live in the coroutine frame across the awaits.
Task<ServiceResult<std::string>> stalker_live_address(StalkerProvider provider, std::string command,
                                                     TransferBounds bounds) {
    auto session = co_await open_stalker_session(provider.portal, provider.mac, bounds);
    if (!session) co_return std::unexpected(std::move(session.error()));
    auto linked = co_await stalker_create_link(std::move(*session), command);
    if (!linked) co_return std::unexpected(std::move(linked.error()));
    std::optional<std::string> address;
    // A successful reply may still hold no link, or one without an address in it. The command is
    // then searched for an address itself before giving up.
    if (*linked) address = stream_address_from_command(**linked);
    if (!address) address = stream_address_from_command(command);
    if (!address) co_return std::unexpected(make_request_error("The portal didn't return a stream for this channel."));
    co_return std::move(*address);
}

} // namespace

// Fills in the placeholders in passes, one alias after another, and leaves a placeholder it
// doesn't know as it stands. With a start of 1000, "?start={utc}" becomes "?start=1000". The times
// are used as given, without the provider's clock offset.
std::string expand_catch_up_template(std::string_view source, std::int64_t start, std::int64_t stop, std::int64_t now) {
    const std::int64_t duration = duration_seconds(start, stop);
    const CivilTime from = civil_from_unix(start), to = civil_from_unix(stop);
    std::string text(source);
    auto group = [&text](std::initializer_list<std::string_view> aliases, const std::string& value) {
        for (auto alias : aliases) text = replace_all(std::move(text), alias, value);
    };
    // ${start} must come before {start}, which it contains: the other way round it would turn into
    // $1000 for a start of 1000.
    group({"{utc}", "${start}", "{start}", "$start"}, std::to_string(start));
    group({"{utcend}", "${end}", "{end}", "$end"}, std::to_string(stop));
    group({"${lutc}", "{lutc}", "${timestamp}", "{timestamp}", "{now}"}, std::to_string(now));
    // Whole minutes rounded down, so 119 seconds gives 1; the next group gives the seconds
    // themselves.
    group({"${duration}", "{duration}", "$duration"}, std::to_string(duration / 60));
    group({"${duration_sec}", "{duration_sec}"}, std::to_string(duration));
    // Seconds from the programme's start until now: 4000 for a start of 1000 at 5000. It has
    // nothing to do with the offset given to catch_up_address.
    group({"${offset}", "{offset}"}, std::to_string(now - start));
    // From here on case matters: {m} is the month and {M} the minute.
    group({"{Y}"}, four_digits(from.year));
    group({"{m}"}, fmt::format("{:02}", from.month));
    group({"{d}"}, fmt::format("{:02}", from.day));
    group({"{H}"}, fmt::format("{:02}", from.hour));
    group({"{M}"}, fmt::format("{:02}", from.minute));
    group({"{S}"}, fmt::format("{:02}", from.second));
    group({"{endY}"}, four_digits(to.year));
    group({"{endm}"}, fmt::format("{:02}", to.month));
    group({"{endd}"}, fmt::format("{:02}", to.day));
    group({"{endH}"}, fmt::format("{:02}", to.hour));
    group({"{endM}"}, fmt::format("{:02}", to.minute));
    group({"{endS}"}, fmt::format("{:02}", to.second));
    return text;
}

// Chooses the form of the address by the channel's kind of catch-up. Nothing comes back when the
// channel has none, when an Xtream channel is paired with another kind of provider, or when a
// Flussonic path has no slash. The offset matters to the Xtream form alone.
std::optional<std::string> catch_up_address(const Channel& channel, const Provider& provider, std::int64_t offset,
                                            std::int64_t start, std::int64_t stop, std::int64_t now) {
    if (!channel.catch_up) return std::nullopt;
    const std::int64_t duration = duration_seconds(start, stop);
    if (const auto* xtream = std::get_if<XtreamCatchUp>(&*channel.catch_up)) {
        const auto* server = std::get_if<XtreamProvider>(&provider);
        if (!server) return std::nullopt;
        // This form names the start as a date and time of day, so the offset has to go in before
        // the split: 1000 with an offset of 3600 is 4600, written 1970-01-01:01-16.
        const CivilTime t = civil_from_unix(start + offset);
        // The length is in minutes rounded up, so the end isn't cut off: 3600 seconds gives 60 and
        // 3601 gives 61. The name and password are encoded because a slash in either would shift
        // the parts of the path.
        return fmt::format("{}/timeshift/{}/{}/{}/{}-{:02}-{:02}:{:02}-{:02}/{}.ts", server->server,
                           percent_encode(server->username), percent_encode(server->password), (duration + 59) / 60,
                           four_digits(t.year), t.month, t.day, t.hour, t.minute, xtream->stream_id);
    }
    if (std::holds_alternative<ShiftCatchUp>(*channel.catch_up)) {
        const char* separator = channel.url.find('?') != std::string::npos ? "&" : "?";
        return fmt::format("{}{}utc={}&lutc={}", channel.url, separator, start, now);
    }
    if (std::holds_alternative<FlussonicCatchUp>(*channel.catch_up)) {
        // The query is set aside while the last part of the path is swapped, then put back: for
        // 1000 to 4600, /ch/index.m3u8?a=1 becomes /ch/index-1000-3600.m3u8?a=1. Without a
        // question mark, substr takes the whole url.
        const auto mark = channel.url.find('?');
        const std::string path = channel.url.substr(0, mark);
        const std::string file = path.ends_with(".m3u8") ? fmt::format("index-{}-{}.m3u8", start, duration)
                                                         : fmt::format("timeshift_abs-{}.ts", start);
        const auto slash = path.rfind('/');
        if (slash == std::string::npos) return std::nullopt;
        std::string address = path.substr(0, slash) + "/" + file;
        if (mark != std::string::npos) address += "?" + channel.url.substr(mark + 1);
        return address;
    }
    // std::get throws for another kind, so a new kind of catch-up needs its own branch above this
    // line.
    const auto& pattern = std::get<TemplateCatchUp>(*channel.catch_up);
    std::string expansion = expand_catch_up_template(pattern.source, start, stop, now);
    return pattern.append ? channel.url + expansion : expansion;
}

// Gives one entry or none. Whatever can't be found (another kind of title, no account, no
// provider, an unknown channel) answers empty; an error is left for a lineup that failed to load
// and for a past programme without a catch-up address.
Task<ServiceOutcome<std::vector<SourceEntry>>> channel_sources(State state, IdentityState identity, MediaRef title) {
    using Outcome = ServiceOutcome<std::vector<SourceEntry>>;
    if (title.id.kind != MediaIdKind::Channel || !identity.account_id()) co_return Outcome::empty();
    const AccountId account = *identity.account_id();
    auto loaded = co_await load_lineup(state, account);
    if (std::holds_alternative<NoProviders>(loaded)) co_return Outcome::empty();
    if (auto* error = std::get_if<ServiceError>(&loaded)) {
        if (error->kind == ServiceErrorKind::NotFound) co_return Outcome::empty();
        co_return std::move(*error);
    }
    const auto lineup = std::get<std::shared_ptr<const Lineup>>(loaded);
    // The id may carry a programme's times after the channel, as in _t1000_4600; the lineup is
    // searched with the channel's part alone.
    const ChannelKey key = split_channel_key(title.id.value);
    // Points into the lineup, which the shared pointer above keeps alive across the await below.
    const Channel* channel = nullptr;
    for (const auto& candidate : *lineup->channels)
        if (candidate.id == key.channel) {
            channel = &candidate;
            break;
        }
    if (!channel) co_return Outcome::empty();
    const std::uint32_t slot = channel_slot(channel->id).slot;
    // The providers are loaded apart from the lineup, so a channel found there can still have no
    // provider here.
    const ProviderList providers = co_await load_provider_list(state, account);
    const Saved* saved = nullptr;
    for (const auto& candidate : providers.providers)
        if (candidate.slot == slot) {
            saved = &candidate;
            break;
        }
    if (!saved) co_return Outcome::empty();
    std::int64_t offset = 0;
    if (auto found = lineup->guide_sources.find(slot); found != lineup->guide_sources.end())
        offset = found->second.clock_offset;

    SourceEntry entry;
    entry.key = "live-tv#" + title.id.value;
    entry.provider = "Live TV";
    entry.name = channel->name;
    const std::vector<std::string> secrets = provider_secrets(saved->provider);
    if (key.programme) {
        auto address =
            catch_up_address(*channel, saved->provider, offset, key.programme->first, key.programme->second, state->unix_now());
        if (!address) co_return make_request_error(std::string(kNoCatchUp));
        entry.title = "Catch-up";
        entry.url = outside_address(slot, saved->provider, secrets, channel->id, *address, key.programme);
    } else {
        entry.title = channel->group.empty() ? std::string("Live") : channel->group;
        entry.url = outside_address(slot, saved->provider, secrets, channel->id, channel->url);
    }
    std::vector<SourceEntry> entries;
    entries.push_back(std::move(entry));
    co_return entries;
}

// The slot in the reference is looked up among the providers of the identity's own account, so the
// same text can mean another provider, or none, for someone else.
Task<ServiceResult<std::string>> resolve_address(State state, IdentityState identity, std::string text) {
    const std::optional<Reference> reference = parse_reference(text);
    if (!reference) co_return std::unexpected(make_request_error("That isn't a Live TV address."));
    if (!identity.account_id())
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kProviderGone)));
    const AccountId account = *identity.account_id();
    const ProviderList providers = co_await load_provider_list(state, account);
    const auto saved = std::ranges::find_if(providers.providers,
                                            [&](const Saved& candidate) { return candidate.slot == reference->slot; });
    if (saved == providers.providers.end())
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kProviderGone)));

    // An Xtream reference is answered from the provider alone, before the lineup is loaded.
    if (const auto* xtream = std::get_if<XtreamReference>(&reference->target)) {
        const auto* server = std::get_if<XtreamProvider>(&saved->provider);
        if (!server) co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kProviderGone)));
        co_return xtream_address(*server, *xtream);
    }
    const auto* past = std::get_if<CatchUpReference>(&reference->target);
    const std::string& channel_id = past ? past->channel : std::get<ChannelReference>(reference->target).channel;
    // The channel id has a slot of its own. Were the two allowed to differ, one provider's channel
    // would be combined with another's credentials.
    if (channel_slot(channel_id).slot != reference->slot)
        co_return std::unexpected(make_request_error("That isn't a Live TV address."));
    auto loaded = co_await load_lineup(state, account);
    if (auto* error = std::get_if<ServiceError>(&loaded)) co_return std::unexpected(std::move(*error));
    if (std::holds_alternative<NoProviders>(loaded))
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kProviderGone)));
    const auto lineup = std::get<std::shared_ptr<const Lineup>>(loaded);
    const auto channel = std::ranges::find_if(*lineup->channels, [&](const Channel& c) { return c.id == channel_id; });
    if (channel == lineup->channels->end())
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, std::string(kChannelGone)));
    if (past) {
        std::int64_t offset = 0;
        if (auto found = lineup->guide_sources.find(reference->slot); found != lineup->guide_sources.end())
            offset = found->second.clock_offset;
        // The clock is read again here, so an address that carries the present time has that of
        // resolving, not of listing.
        auto address = catch_up_address(*channel, saved->provider, offset, past->start, past->stop, state->unix_now());
        if (!address) co_return std::unexpected(make_request_error(std::string(kNoCatchUp)));
        co_return std::move(*address);
    }
    // A Stalker channel's url is the command for its portal, so its live address is asked for at
    // each call instead of being returned as stored.
    if (const auto* stalker = std::get_if<StalkerProvider>(&saved->provider))
        co_return co_await stalker_live_address(*stalker, channel->url, state->bounds());
    co_return channel->url;
}

} // namespace nortavine::live_tv
