// The sources module: builds the shared state and provides its three services.
#include "nortavine/modules/sources.hpp"

#include "application/operations.hpp"
#include "nortavine/contracts/capabilities.hpp"

#include <utility>

namespace nortavine {

namespace {

using sources::State;

class Sources final : public SourcesService {
public:
    explicit Sources(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(IdentityState identity, MediaRef title,
                                                                std::optional<EpisodeRef> episode) override {
        return sources::find_streams(state_, std::move(identity), std::move(title), std::move(episode));
    }
    Task<ServiceOutcome<RankedSources>> rank_streams(IdentityState identity, MediaRef title,
                                                     std::optional<EpisodeRef> episode) override {
        return sources::rank_streams(state_, std::move(identity), std::move(title), std::move(episode));
    }
    Task<void> remember_stream_choice(IdentityState identity, MediaRef title, SourceEntry entry) override {
        return sources::remember_stream_choice(state_, std::move(identity), std::move(title), std::move(entry));
    }

private:
    State state_;
};

class Subtitles final : public SubtitlesService {
public:
    explicit Subtitles(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<SubtitleEntry>>> find_subtitles(IdentityState identity, MediaRef title,
                                                                    std::optional<EpisodeRef> episode) override {
        return sources::find_subtitles(state_, std::move(identity), std::move(title), std::move(episode));
    }

private:
    State state_;
};

class SourceAddons final : public SourceAddonsService {
public:
    explicit SourceAddons(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<InstalledAddon>>> list_source_addons(IdentityState identity) override {
        return sources::list_source_addons(state_, std::move(identity));
    }
    Task<ServiceResult<InstalledAddon>> add_source_addon(IdentityState identity, std::string address) override {
        return sources::add_source_addon(state_, std::move(identity), std::move(address));
    }
    Task<ServiceResult<void>> remove_source_addon(IdentityState identity, std::string url) override {
        return sources::remove_source_addon(state_, std::move(identity), std::move(url));
    }

private:
    State state_;
};

class SourcesModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = std::make_shared<sources::SourcesState>(context.storage_location(), context.capabilities(),
                                                             context.spawner()->runtime());
        if (auto provided = context.provide(capability_sources(), std::make_shared<Sources>(state)); !provided)
            return provided;
        if (auto provided = context.provide(capability_subtitles(), std::make_shared<Subtitles>(state)); !provided)
            return provided;
        return context.provide(capability_source_addons(), std::make_shared<SourceAddons>(state));
    }
};

} // namespace

std::unique_ptr<Module> new_sources_module() { return std::make_unique<SourcesModule>(); }

} // namespace nortavine
