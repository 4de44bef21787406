// The media-player module: one player for the whole application, started with the host.
#include "nortavine/modules/media_player.hpp"

#include "engine.hpp"
#include "video_surface.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/log/log.hpp"

namespace nortavine {
namespace media_player {
namespace {

constexpr log::Logger kLog("media-player");

class Player final : public PlayerService {
public:
    explicit Player(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {}
    std::expected<void, std::string> play(IdentityState identity, PlayRequest request) override {
        return engine_->play(std::move(identity), std::move(request));
    }
    void command(PlayerCommand command) override { engine_->command(std::move(command)); }
    PlayerStatus status() const override { return engine_->status(); }
    std::vector<TrackEntry> subtitle_tracks() const override { return engine_->tracks(true); }
    std::vector<TrackEntry> audio_tracks() const override { return engine_->tracks(false); }

private:
    std::shared_ptr<Engine> engine_;
};

struct Created {
    MediaPlayer services;
    std::shared_ptr<Engine> engine;
};

std::expected<Created, std::string> create(MediaPlayerOptions options, std::shared_ptr<EventBus> bus) {
    auto library = load_mpv_library(options.library);
    if (!library) return std::unexpected(std::move(library.error()));
    const std::string path = (*library)->path;
    auto engine = Engine::start(std::move(*library), std::move(options), std::move(bus));
    if (!engine) return std::unexpected(std::move(engine.error()));
    kLog.info("playing through libmpv from {}", path);
    std::shared_ptr<Engine> shared(std::move(*engine));
    return Created{{std::make_shared<Player>(shared), std::make_shared<VideoSurface>(shared)}, shared};
}

class MediaPlayerModule final : public Module {
public:
    explicit MediaPlayerModule(MediaPlayerOptions options) : options_(std::move(options)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto created = create(options_, context.event_bus());
        if (!created) return std::unexpected(std::move(created.error()));
        engine_ = created->engine;
        if (auto provided = context.provide(capability_player(), created->services.player); !provided)
            return provided;
        return context.provide(capability_video_surface(), created->services.surface);
    }

    // Playback ends and the player's thread with it; libmpv itself goes with the last
    // reference to the services.
    void stop() override {
        if (auto engine = engine_.lock()) engine->shut_down();
    }

private:
    MediaPlayerOptions options_;
    std::weak_ptr<Engine> engine_;
};

} // namespace
} // namespace media_player

std::expected<MediaPlayer, std::string> create_media_player(MediaPlayerOptions options,
                                                            std::shared_ptr<EventBus> bus) {
    auto created = media_player::create(std::move(options), std::move(bus));
    if (!created) return std::unexpected(std::move(created.error()));
    return std::move(created->services);
}

std::unique_ptr<Module> new_media_player_module(MediaPlayerOptions options) {
    return std::make_unique<media_player::MediaPlayerModule>(std::move(options));
}

} // namespace nortavine
