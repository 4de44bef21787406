/*
 * Fetches programme guides, keeps the programmes the lineup can use and hands them to the store.
 * Provider guides are fetched side by side and stored under their provider's slot. Extra guides
 * run one link after another, and a channel matched by an earlier link is not offered to later
 * ones. Parsing goes through run_blocking, and a downloaded file is deleted once it has been read.
 * Both paths report a changed guide only after the store has accepted the new rows.
 */
#include "application/guides.hpp"

#include "adapters/requests.hpp"
#include "adapters/stalker.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/gather.hpp"

#include <atomic>

namespace nortavine::live_tv {

namespace {

constexpr log::Logger kLog("live-tv");

// What one provider's guide gave: its programmes, or nothing when it could not be had.
using ProviderAnswer = std::optional<std::vector<Programme>>;

// The provider is taken by value so that the coroutine frame owns it across every suspension.
Task<ProviderAnswer> stalker_guide(StalkerProvider provider, TransferBounds bounds) {
    auto session = co_await open_stalker_session(provider.portal, provider.mac, bounds);
    if (!session) co_return std::nullopt;
    auto programmes = co_await fetch_stalker_guide(std::move(*session));
    if (!programmes) co_return std::nullopt;
    co_return std::move(*programmes);
}

// A failure at any step is logged and becomes an empty answer, so one provider's broken guide does
// not stop the others from being stored.
Task<ProviderAnswer> xmltv_guide(State state, std::string address, std::filesystem::path folder, KeySet wanted,
                                 std::int64_t now) {
    auto created = create_download_file(folder, "live-tv-provider-guide-");
    if (!created) {
        kLog.error("guide unavailable: writing file: {}", created.error());
        co_return std::nullopt;
    }
    const std::filesystem::path file = std::move(*created);
    auto downloaded = co_await download_guide(std::move(address), file, state->bounds());
    if (!downloaded) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        kLog.error("guide unavailable: {}", fmt_network_error(downloaded.error()));
        co_return std::nullopt;
    }
    // Capturing by reference holds because this coroutine's frame, with the file, key set and time
    // in it, stays alive while the blocking run is awaited.
    auto read = [&]() -> std::expected<std::vector<Programme>, std::string> {
        auto source = open_guide_file(file);
        std::error_code ignored;
        if (!source) {
            std::filesystem::remove(file, ignored);
            return std::unexpected(std::move(source.error()));
        }
        auto programmes = read_guide_programmes(**source, wanted, now);
        // The source is closed before the removal, since some platforms refuse to delete a file
        // that is still open.
        source->reset();
        std::filesystem::remove(file, ignored);
        return programmes;
    };
    auto programmes = co_await state->runtime().run_blocking(read);
    // The outer result belongs to the blocking run, the inner one to opening and reading the
    // guide.
    if (!programmes || !*programmes) {
        kLog.error("guide unavailable: {}", !programmes ? programmes.error() : programmes->error());
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        co_return std::nullopt;
    }
    co_return std::move(**programmes);
}

// Fills the place of a provider without a guide address, so that answers and providers keep the
// same positions.
Task<ProviderAnswer> nothing() { co_return std::nullopt; }

} // namespace

Task<void> refresh_provider_guides(State state, AccountId account, std::shared_ptr<const Lineup> lineup,
                                   std::int64_t now) {
    const ProviderList list = co_await load_provider_list(state, account);
    const auto database = state->database(account);
    // Each provider adds exactly one task, in list order. The pairing of answers[i] with
    // list.providers[i] further down depends on this.
    std::vector<Task<ProviderAnswer>> asks;
    for (const auto& saved : list.providers) {
        if (const auto* stalker = std::get_if<StalkerProvider>(&saved.provider)) {
            asks.push_back(stalker_guide(*stalker, state->bounds()));
            continue;
        }
        auto source = lineup->guide_sources.find(saved.slot);
        if (source == lineup->guide_sources.end() || !source->second.address) {
            asks.push_back(nothing());
            continue;
        }
        // Only guide ids of this provider's own channels are wanted. The same id used by another
        // provider's channel is left to that provider's guide.
        KeySet wanted;
        for (const auto& channel : *lineup->channels)
            if (channel.guide_id && channel_slot(channel.id).slot == saved.slot) wanted.insert(*channel.guide_id);
        asks.push_back(xmltv_guide(state, *source->second.address, database.parent_path(), std::move(wanted), now));
    }
    // Every guide is fetched at once; the answers are read in the providers' order.
    auto answers = co_await gather(std::move(asks));

    std::vector<ProviderGuide> guides;
    std::size_t gathered = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // A failed provider is left out rather than passed on as an empty guide.
        if (!answers[i]) continue;
        gathered += answers[i]->size();
        guides.push_back(ProviderGuide{list.providers[i].slot, std::move(*answers[i])});
    }
    // If no provider gave a single programme, the store is not touched and no change is reported.
    if (gathered == 0) co_return;
    auto stored = co_await state->store().replace_provider_guide(database, std::move(guides), now);
    if (stored) state->guide_changed(account);
}

std::expected<ExtraGuide, std::string> read_extra_guide(const std::filesystem::path& file,
                                                        const std::vector<Channel>& lineup, const KeySet& candidates,
                                                        std::int64_t now) {
    std::error_code ignored;
    auto source = open_guide_file(file);
    if (!source) {
        std::filesystem::remove(file, ignored);
        return std::unexpected(std::move(source.error()));
    }
    ExtraGuide guide;
    {
        // The first pass reads the channels alone, to find out which are wanted. The inner scope
        // frees the index before the second pass; the aliases hold their own copies of the ids.
        const GuideIndex index = build_guide_index(read_guide_channels(**source));
        source->reset();
        guide.aliases = match_lineup_channels(lineup, candidates, index);
    }
    // Several lineup channels can match one guide channel, so the ids are gathered in a set. With
    // no match at all, the file is not read a second time.
    KeySet wanted;
    for (const auto& [channel, id] : guide.aliases) wanted.insert(id);
    if (!wanted.empty())
        if (auto again = open_guide_file(file)) guide.programmes = read_guide_programmes(**again, wanted, now);
    std::filesystem::remove(file, ignored);
    return guide;
}

Task<void> extra_guide_task(State state, AccountId account, std::shared_ptr<const std::vector<Channel>> lineup,
                            std::vector<std::string> links, std::int64_t now) {
    auto generation = state->begin_extra_guide_run(account);
    if (!generation) co_return; // another run of the account is under way
    const auto database = state->database(account);

    KeySet provider_keys;
    // Keys starting with "+" come from extra guides. They are passed over, or a channel served by
    // an earlier extra guide would count as covered by its provider.
    auto keys = co_await state->store().channels_with_guide(database, now - kGuideReadWindow, now + kGuideReadWindow);
    if (keys)
        for (const auto& key : *keys)
            if (!key.starts_with("+")) provider_keys.insert(key);
    // A channel needs an extra guide when it has no guide id or when its id has no provider
    // programmes in the read window. If the keys could not be read, every channel is a candidate.
    KeySet candidates;
    for (const auto& channel : *lineup)
        if (!channel.guide_id || !provider_keys.contains(*channel.guide_id)) candidates.insert(channel.id);

    AliasMap aliases;
    std::vector<Programme> programmes;
    for (std::size_t i = 0; i < links.size(); ++i) {
        auto created = create_download_file(database.parent_path(), "live-tv-guide-" + std::to_string(i) + "-");
        if (!created) {
            kLog.error("extra guide {} unavailable: writing file: {}", i + 1, created.error());
            continue;
        }
        const std::filesystem::path file = std::move(*created);
        auto downloaded = co_await download_guide(links[i], file, state->bounds());
        if (!downloaded) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            kLog.error("extra guide {} unavailable: {}", i + 1, fmt_network_error(downloaded.error()));
            continue;
        }
        auto read = [&] { return read_extra_guide(file, *lineup, candidates, now); };
        auto guide = co_await state->runtime().run_blocking(read);
        if (!guide || !*guide) {
            kLog.error("extra guide {} could not be read", i + 1);
            continue;
        }
        kLog.info("extra guide {}: matched {} channels", i + 1, (*guide)->aliases.size());
        // The link's position goes into the key, so equal ids in two guides stay apart: id
        // "one.uk" from the first link becomes "+0:one.uk". Programmes and aliases must get the
        // same prefix, or lookups by alias would miss.
        const std::string prefix = "+" + std::to_string(i) + ":";
        for (const auto& [channel, id] : (*guide)->aliases) {
            // Erasing the match gives earlier links priority over later ones.
            candidates.erase(channel);
            aliases[channel] = prefix + id;
        }
        for (auto& programme : (*guide)->programmes) {
            programme.channel = prefix + programme.channel;
            programmes.push_back(std::move(programme));
        }
    }
    // The generation is compared only after the downloads, because it may have moved on while they
    // ran.
    if (state->extra_guide_generation(account) == *generation) {
        auto stored = co_await state->store().replace_extra_guide(database, std::move(programmes), std::move(aliases), now);
        if (stored) state->guide_changed(account);
    }
    state->end_extra_guide_run(account);
}

} // namespace nortavine::live_tv
