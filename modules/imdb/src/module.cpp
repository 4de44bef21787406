// The imdb module: one shared state (the registry reader and the two rating caches) behind the
// title and the episode ratings.
#include "nortavine/modules/imdb.hpp"

#include "application/ratings.hpp"
#include "nortavine/network/address.hpp"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace nortavine {

namespace {

using imdb::State;

class ImdbTitleRatings final : public RatingsService {
public:
    explicit ImdbTitleRatings(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<TitleRating>>> title_ratings(IdentityState, MediaId title, MediaKind kind) override {
        return imdb::imdb_title_rating(state_, std::move(title), kind);
    }

private:
    State state_;
};

class ImdbEpisodeRatings final : public EpisodeRatingsService {
public:
    explicit ImdbEpisodeRatings(State state) : state_(std::move(state)) {}
    Task<ServiceResult<std::vector<EpisodeRating>>> episode_ratings(IdentityState identity, MediaId series,
                                                                   std::uint32_t season) override {
        return imdb::imdb_episode_ratings(state_, std::move(identity), std::move(series), season);
    }

private:
    State state_;
};

// Creates the shared state and provides the title ratings, then the episode ratings; the first
// refusal stops registration with its text.
std::expected<void, std::string> register_imdb(ModuleContext& context, imdb::Endpoints endpoints, imdb::Clock clock) {
    const State state = std::make_shared<imdb::ImdbState>(context.capabilities(), std::move(endpoints), std::move(clock));
    if (auto done = context.provide_named<RatingsService>("RatingsImdb", std::make_shared<ImdbTitleRatings>(state)); !done)
        return done;
    return context.provide_named<EpisodeRatingsService>("EpisodeRatingsImdb", std::make_shared<ImdbEpisodeRatings>(state));
}

class ImdbModule final : public Module {
public:
    ImdbModule(imdb::Endpoints endpoints, imdb::Clock clock) : endpoints_(std::move(endpoints)), clock_(std::move(clock)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        return register_imdb(context, endpoints_, clock_);
    }

private:
    imdb::Endpoints endpoints_;
    imdb::Clock clock_;
};

// The built-in catalogue add-on's own address when the household's installation points it
// elsewhere (NORTAVINE_BUILTIN_CATALOG_ADDON names its manifest), else its public one: ratings
// come from the same add-on as the catalogue.
std::string builtin_addon_base() {
    constexpr std::string_view kManifest = "/manifest.json";
    const char* value = std::getenv("NORTAVINE_BUILTIN_CATALOG_ADDON");
    if (value == nullptr || *value == '\0') return "https://v3-cinemeta.strem.io";
    std::string base(value);
    if (base.ends_with(kManifest)) base.resize(base.size() - kManifest.size());
    return base;
}

} // namespace

std::unique_ptr<Module> new_imdb_module(ImdbOptions options) {
    imdb::Endpoints endpoints{
        service_address(options.metadata_url, "NORTAVINE_IMDB_METADATA_URL", builtin_addon_base()),
        service_address(options.ratings_url, "NORTAVINE_IMDB_RATINGS_URL", "https://imdb-ratings.nortavine.app"),
    };
    return std::make_unique<ImdbModule>(std::move(endpoints), std::move(options.clock));
}

} // namespace nortavine
