// The skip-intro module: one service over an in-memory cache shared by every account.
#include "nortavine/modules/skip_intro.hpp"

#include "application/skip_segments.hpp"
#include "nortavine/contracts/capabilities.hpp"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace nortavine {

namespace {

using skip_intro::SkipIntroState;

// The given address, else the environment's, else the public default; one trailing '/' dropped.
std::string endpoint(const std::optional<std::string>& given, const char* variable, std::string_view fallback) {
    // An empty string counts as not given, both in the options and in the environment, so setting
    // the variable to "" still leads to the default.
    std::string url;
    if (given && !given->empty()) {
        url = *given;
    } else if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
        url = value;
    } else {
        url = std::string(fallback);
    }
    if (url.ends_with('/')) url.pop_back();
    return url;
}

class SkipSegments final : public SkipSegmentsService {
public:
    explicit SkipSegments(std::shared_ptr<SkipIntroState> state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<SkipSegment>>> find_skip_segments(MediaId title, std::uint32_t season,
                                                                      std::uint32_t episode) override {
        // The pointer is copied, not moved, so the service can be called again and each lookup
        // holds its own reference to the endpoints and the cache.
        return skip_intro::find_skip_segments(state_, std::move(title), season, episode);
    }

private:
    std::shared_ptr<SkipIntroState> state_;
};

class SkipIntroModule final : public Module {
public:
    explicit SkipIntroModule(skip_intro::Endpoints endpoints) : endpoints_(std::move(endpoints)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // Each registration builds a fresh state, so a new module starts with an empty cache; all
        // lookups through the service provided here share it.
        auto state = std::make_shared<SkipIntroState>();
        state->endpoints = endpoints_;
        return context.provide(capability_skip_segments(), std::make_shared<SkipSegments>(std::move(state)));
    }

private:
    skip_intro::Endpoints endpoints_;
};

} // namespace

std::unique_ptr<Module> new_skip_intro_module(SkipIntroOptions options) {
    // The environment is read here, once, while the module is being built. Changing a variable
    // afterwards has no effect on this module.
    skip_intro::Endpoints endpoints{
        endpoint(options.introdb_url, "NORTAVINE_INTRODB_URL", "https://api.introdb.app"),
        endpoint(options.anime_mapping_url, "NORTAVINE_ANIME_MAPPING_URL", "https://arm.haglund.dev"),
        endpoint(options.aniskip_url, "NORTAVINE_ANISKIP_URL", "https://api.aniskip.com"),
    };
    return std::make_unique<SkipIntroModule>(std::move(endpoints));
}

} // namespace nortavine
