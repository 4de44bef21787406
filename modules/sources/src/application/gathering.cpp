// Stream gathering, its ranking, and subtitles. Every add-on and every provider is asked at
// once; their answers are then read in install order and provider order, exactly as if they
// had been asked one after another.
#include "adapters/addon_requests.hpp"
#include "adapters/source_store.hpp"
#include "application/entries.hpp"
#include "application/operations.hpp"
#include "application/stream_ranking.hpp"
#include "nortavine/addons/address.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/anime_index.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/storage/storage.hpp"

#include <asio/this_coro.hpp>

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

namespace nortavine::sources {

namespace {

// What one add-on answered to a stream or subtitles request.
template <class Item>
struct AddonAnswer {
    // NotServed is kept apart from Failed so that an add-on which simply lacks the resource does
    // not count as unreachable. Failed is the default, so a plain `Answer{}` reports a failure.
    enum class Kind : std::uint8_t { Failed, NotServed, Answered };
    Kind kind = Kind::Failed;
    std::string manifest_name;
    std::vector<Item> items;
};

// Reads the manifest through the shared cache and sends the real request only if the manifest
// covers this resource, type and id. A failure at either step gives the same Failed answer, and
// the error itself is dropped.
template <class Item>
Task<AddonAnswer<Item>> ask_addon(State state, std::string url, AddonRequest request, std::string_view resource) {
    using Answer = AddonAnswer<Item>;
    auto manifest = co_await cached_manifest(state->manifests(), url);
    if (!manifest) co_return Answer{};
    if (!manifest_supports(*manifest, resource, request.type, request.id)) {
        co_return Answer{Answer::Kind::NotServed, std::move(manifest->name), {}};
    }
    std::expected<std::vector<Item>, ServiceError> items;
    if constexpr (std::is_same_v<Item, Stream>) {
        items = co_await fetch_streams(std::move(url), std::move(request));
    } else {
        items = co_await fetch_subtitles(std::move(url), std::move(request));
    }
    if (!items) co_return Answer{};
    co_return Answer{Answer::Kind::Answered, std::move(manifest->name), std::move(*items)};
}

// Every add-on at once; the answers in the add-ons' order.
template <class Item>
Task<std::vector<AddonAnswer<Item>>> ask_addons(State state, std::vector<StoredAddon> addons, AddonRequest request,
                                                std::string_view resource) {
    std::vector<Task<AddonAnswer<Item>>> asks;
    asks.reserve(addons.size());
    // Each ask owns its copies of the url and request, as all of them are in flight together.
    // `resource` is only a view, so it must outlive them; the callers pass string literals.
    for (const auto& addon : addons) asks.push_back(ask_addon<Item>(state, addon.url, request, resource));
    co_return co_await gather(std::move(asks));
}

// One provider's entries; every answer but Ready, and a provider that throws, gives none. A
// cancelled gathering still stops.
Task<std::vector<SourceEntry>> ask_provider(std::shared_ptr<SourceProviderService> provider, IdentityState identity,
                                            MediaRef title, std::optional<EpisodeRef> episode) {
    // A `co_await` is not allowed inside a catch handler, so the exception is stored here and
    // dealt with after the block.
    std::exception_ptr failure;
    try {
        auto reply = co_await provider->sources(std::move(identity), std::move(title), std::move(episode));
        if (reply.is_ready()) co_return std::move(reply.value());
        co_return std::vector<SourceEntry>{};
    } catch (...) {
        failure = std::current_exception();
    }
    auto cancellation = co_await asio::this_coro::cancellation_state;
    // Swallowing the exception here would let a cancelled gathering carry on as if the provider
    // had nothing. Without a cancellation the failure costs only this provider's entries.
    if (cancellation.cancelled() != asio::cancellation_type::none) std::rethrow_exception(failure);
    co_return std::vector<SourceEntry>{};
}

// Every provider at once; the answers in provider order, each entry marked with the provider
// that offered it (whatever the provider wrote there itself).
Task<std::vector<std::vector<SourceEntry>>> ask_providers(State state, IdentityState identity, MediaRef title,
                                                          std::optional<EpisodeRef> episode) {
    auto providers = providers_with_prefix<SourceProviderService>(state->capabilities(), kFamilySourceProvider);
    // The sort is stable so that providers of equal rank keep the order in which they were listed.
    // It must come before the asks are built, since answers are matched to `providers` by index.
    std::ranges::stable_sort(providers, {}, [](const auto& provider) { return provider_rank(provider.first.name); });
    std::vector<Task<std::vector<SourceEntry>>> asks;
    asks.reserve(providers.size());
    for (auto& [key, provider] : providers) asks.push_back(ask_provider(provider, identity, title, episode));
    auto answers = co_await gather(std::move(asks));
    for (std::size_t i = 0; i < answers.size(); ++i)
        for (SourceEntry& entry : answers[i]) entry.offered_by = providers[i].first.name;
    co_return answers;
}

// A gathering: provider entries then add-on entries (with the add-on entries' prepared texts),
// or the store failure, and how many installed add-ons failed.
struct Gathered {
    // When this is set the store could not be read, nobody was asked and the other fields keep
    // their defaults.
    std::optional<ServiceError> failure;
    std::vector<SourceEntry> entries;
    // Also the index in `entries` of the first add-on entry: add-on entry i has its text at
    // `addon_texts[i - provider_entries]`.
    std::size_t provider_entries = 0;
    std::vector<StreamText> addon_texts; // one per add-on entry, in the same order
    std::size_t installed = 0;
    std::size_t failed = 0;
};

// Reads the installed add-ons, asks them and the providers together, then merges the answers one
// by one. The merge order is fixed by the lists, not by who replied first, so the same answers
// give the same result.
Task<Gathered> gather_streams(State state, IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode) {
    Gathered out;
    auto stored = co_await load_source_addons(state->runtime(), state->database(identity));
    if (!stored) {
        out.failure = storage_error_for_user(std::move(stored.error()));
        co_return out;
    }
    // Kept until the merge, where `answers[i]` is matched to `addons[i]` for its url.
    const std::vector<StoredAddon> addons = std::move(*stored);
    AddonRequest request = addon_request(title, episode);
    auto addon_asks = ask_addons<Stream>(state, addons, std::move(request), "stream");
    auto provider_asks = ask_providers(state, identity, title, episode);
    auto [answers, provided] = co_await gather_all(std::move(addon_asks), std::move(provider_asks));

    for (auto& entries : provided) {
        for (auto& entry : entries) {
            // Cut before merging, so the ranking of provider entries works on the shortened texts
            // too.
            cut_source_texts(entry);
            out.entries.push_back(std::move(entry));
        }
    }
    // Must be taken after the last provider entry and before the first add-on entry, because it
    // marks the border between them.
    out.provider_entries = out.entries.size();
    out.installed = addons.size();
    // An upper bound for the reservations; streams without a web address are counted here but
    // produce no entry.
    std::size_t offered = 0;
    for (const auto& answer : answers) offered += answer.items.size();
    out.entries.reserve(out.entries.size() + offered);
    out.addon_texts.reserve(offered);
    for (std::size_t i = 0; i < addons.size(); ++i) {
        auto& answer = answers[i];
        if (answer.kind == AddonAnswer<Stream>::Kind::Failed) {
            ++out.failed;
            continue;
        }
        // `n` counts every stream in the reply, including skipped ones: if the second of three has
        // no web address, the others are keyed "#0" and "#2". A NotServed answer has no items and
        // adds nothing.
        for (std::size_t n = 0; n < answer.items.size(); ++n) {
            auto entry = source_entry_from_stream(addons[i].url, answer.manifest_name, answer.items[n], n,
                                                  &out.addon_texts);
            if (entry) out.entries.push_back(std::move(*entry));
        }
    }
    co_return out;
}

// Moves the failure or the entries out of `gathered`, so the caller must not read them afterwards.
// Entries win over failed add-ons: one usable stream is enough for a normal reply.
ServiceOutcome<std::vector<SourceEntry>> streams_reply(Gathered& gathered) {
    if (gathered.failure) return std::move(*gathered.failure);
    if (!gathered.entries.empty()) return std::move(gathered.entries);
    // Two installed and two failed gives the unreachable error; two installed with one failed and
    // one that had nothing gives the empty outcome. The test for more than zero keeps an account
    // with no add-ons, where 0 equals 0, out of the error.
    if (gathered.failed > 0 && gathered.failed == gathered.installed) {
        return ServiceError{std::string(kUnreachableText), true, ServiceErrorKind::Unavailable};
    }
    return ServiceOutcome<std::vector<SourceEntry>>::empty();
}

// Whether dubs come first for the title: the preference is not "off" and the anime index
// knows the title as an anime.
Task<bool> dubs_first(State state, std::optional<std::string> preference, MediaId title) {
    // An unset or unreadable preference counts as on. Testing it first saves the index lookup when
    // the user turned this off.
    if (preference && *preference == "off") co_return false;
    auto found = require_service(state->capabilities(), capability_anime_index());
    if (!found) co_return false;
    std::shared_ptr<AnimeIndexService> index = std::move(*found);
    auto info = co_await index->lookup(std::move(title));
    co_return info.is_anime;
}

// A history that cannot be read must not cost the user the streams, so ranking goes on as if
// nothing had been picked before.
Task<ChoiceHistory> history_or_empty(State state, IdentityState identity, std::string media_id) {
    auto history = co_await load_choice_history(state->runtime(), state->database(identity), std::move(media_id));
    if (!history) co_return ChoiceHistory{};
    co_return std::move(*history);
}

} // namespace

Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(State state, IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode) {
    auto gathered = co_await gather_streams(std::move(state), std::move(identity), std::move(title), std::move(episode));
    co_return streams_reply(gathered);
}

Task<ServiceOutcome<RankedSources>> rank_streams(State state, IdentityState identity, MediaRef title,
                                                 std::optional<EpisodeRef> episode) {
    // `title` is copied because its id is needed again below for the history and the anime lookup;
    // `episode` is not used again.
    auto gathered = co_await gather_streams(state, identity, title, std::move(episode));
    if (gathered.failure || gathered.entries.empty()) {
        auto reply = streams_reply(gathered);
        if (reply.is_failed()) co_return reply.error();
        co_return ServiceOutcome<RankedSources>::empty();
    }

    // The providers' entries stay first as they came; every entry keyed by a web address is
    // ranked (the add-on entries, whose texts are prepared already).
    std::vector<SourceEntry> kept;
    // `ranked[k]` and `texts[k]` describe the same stream, and the order computed below is a list
    // of such k. Anything pushed to one must be pushed to the other.
    std::vector<SourceEntry> ranked;
    std::vector<StreamText> texts;
    for (std::size_t i = 0; i < gathered.entries.size(); ++i) {
        SourceEntry& entry = gathered.entries[i];
        if (!is_http_url(entry.key)) {
            kept.push_back(std::move(entry));
            continue;
        }
        // With three provider entries, entry 4 takes prepared text 1. The text is found by index
        // rather than by a running count, so entries set aside above do not shift it. A provider
        // entry has no prepared text, so one is built before the entry is moved away.
        if (i >= gathered.provider_entries) {
            texts.push_back(std::move(gathered.addon_texts[i - gathered.provider_entries]));
        } else {
            texts.emplace_back(entry.name, entry.title);
        }
        ranked.push_back(std::move(entry));
    }

    // The history and the three preferences are independent of each other: read at once.
    auto history_read = history_or_empty(state, identity, title.id.value);
    auto language_read = read_preference_value(state, identity, "playback.stream-language");
    auto dub_read = read_preference_value(state, identity, "playback.anime-dub-first");
    auto size_read = read_preference_value(state, identity, "playback.best-match-max-mb");
    auto [history, language, dub_preference, size_limit] = co_await gather_all(
        std::move(history_read), std::move(language_read), std::move(dub_read), std::move(size_read));

    RankOptions options;
    // Only the exact value "any" turns this off; an unset or unreadable preference leaves English
    // preferred.
    options.prefer_english = !(language && *language == "any");
    options.size_limit_mb = parse_size_limit_mb(size_limit);
    // Waits for the reads above because it needs the dub preference, and may then make one more
    // call to the anime index.
    options.dub_first = co_await dubs_first(state, std::move(dub_preference), title.id);

    const std::vector<std::size_t> order = order_streams(texts, history, options);
    RankedSources out;
    // Read before `kept` is moved away. With two kept and five ranked entries it is 2, the first
    // ranked one; with nothing ranked it points past the end, which `has_best_match` tells the
    // reader.
    out.best_match_index = kept.size();
    out.has_best_match = !ranked.empty();
    out.entries = std::move(kept);
    out.entries.reserve(out.entries.size() + ranked.size());
    // Entries are moved out by index, so this relies on `order` naming no index twice.
    for (std::size_t index : order) out.entries.push_back(std::move(ranked[index]));
    co_return out;
}

// Asks the add-ons only, not the source providers. An add-on that failed is skipped like one that
// serves no subtitles, so the reply is empty rather than an error even if all of them failed; only
// a store failure is reported.
Task<ServiceOutcome<std::vector<SubtitleEntry>>> find_subtitles(State state, IdentityState identity, MediaRef title,
                                                                std::optional<EpisodeRef> episode) {
    auto stored = co_await load_source_addons(state->runtime(), state->database(identity));
    if (!stored) co_return storage_error_for_user(std::move(stored.error()));
    const std::vector<StoredAddon> addons = std::move(*stored);
    AddonRequest request = addon_request(title, episode);
    auto answers = co_await ask_addons<Subtitle>(state, addons, std::move(request), "subtitles");

    std::vector<SubtitleEntry> entries;
    for (auto& answer : answers) {
        if (answer.kind != AddonAnswer<Subtitle>::Kind::Answered) continue;
        for (const auto& subtitle : answer.items) entries.push_back(subtitle_entry(subtitle, answer.manifest_name));
    }
    // Runs on the merged list, so the limits hold across all add-ons and those installed earlier
    // fill them first.
    thin_subtitles(entries);
    if (entries.empty()) co_return ServiceOutcome<std::vector<SubtitleEntry>>::empty();
    co_return entries;
}

} // namespace nortavine::sources
