// The anime module: one shared state behind the page and the index. Nothing is read from disk
// and nothing is downloaded at registration; the index loads and refreshes on first use.
#include "nortavine/modules/anime.hpp"

#include "anime_module.hpp"
#include "application/page.hpp"
#include "application/state.hpp"
#include "index/anime_index.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/anime_index.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/network/address.hpp"

#include <utility>

namespace nortavine {

namespace {

using anime::State;

// Keeps its own handle on the shared state, so the index and capabilities stay alive for as long
// as the page service does.
class AnimePage final : public PageService {
public:
    explicit AnimePage(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        // The request is a by-value parameter moved onward, so nothing here refers back to the
        // caller's copy once the coroutine suspends.
        PageContent content = co_await anime::anime_page(state_, std::move(request));
        co_return content;
    }

private:
    State state_;
};

class AnimeIndex final : public AnimeIndexService {
public:
    explicit AnimeIndex(State state) : state_(std::move(state)) {}
    // Not a coroutine itself: it hands back the index's own task, adding no frame of its own.
    Task<AnimeInfo> lookup(MediaId title) override { return state_->index->lookup(std::move(title)); }

private:
    State state_;
};

class AnimeModule final : public Module {
public:
    AnimeModule(anime::ListAddresses addresses, anime::UnixClock clock)
        : addresses_(std::move(addresses)), clock_(std::move(clock)) {}

    // Fills the state completely before either service is provided, because AnimeIndex follows
    // `state_->index` without a null check. The addresses and the clock are copied into the index,
    // so the module keeps its own.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = std::make_shared<anime::AnimeModuleState>();
        // The path is only put together here; the index gets it along with the two list addresses.
        std::filesystem::path cache = context.storage_location().data_folder / "global" / "anime-english-dubs.json";
        state->index = std::make_shared<anime::AnimeIndexState>(std::move(cache), addresses_, context.spawner(), clock_);
        state->capabilities = context.capabilities();
        State shared = std::move(state);
        // A refusal ends registration at once with the host's reason, and the index service is
        // then not offered.
        if (auto provided = context.provide(capability_anime_page(), std::make_shared<AnimePage>(shared)); !provided)
            return provided;
        return context.provide(capability_anime_index(), std::make_shared<AnimeIndex>(shared));
    }

private:
    anime::ListAddresses addresses_;
    anime::UnixClock clock_;
};

} // namespace

std::unique_ptr<Module> new_anime_module(AnimeOptions options) {
    return anime::new_anime_module_with_clock(std::move(options), anime::system_unix_now);
}

std::unique_ptr<Module> anime::new_anime_module_with_clock(AnimeOptions options, UnixClock clock) {
    // Mapping table first, dub list second: both entries come from the same function, so the
    // compiler would accept them swapped.
    anime::ListAddresses addresses{
        service_address(options.mapping_table_url, "NORTAVINE_ANIME_TABLE_URL",
                        "https://raw.githubusercontent.com/nattadasu/animeApi/v3/database/animeapi.tsv"),
        service_address(options.dub_list_url, "NORTAVINE_ANIME_DUBS_URL",
                        "https://raw.githubusercontent.com/Joelis57/MyDubList/main/dubs/confidence/normal/dubbed_english.json"),
    };
    return std::make_unique<AnimeModule>(std::move(addresses), std::move(clock));
}

} // namespace nortavine
