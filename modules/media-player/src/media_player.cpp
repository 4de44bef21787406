// The media-player module: one player for the whole application, started with the host.
//
// Opening libmpv loads a hundred-odd libraries (some 30 MiB resident) under the dynamic loader's
// lock, which the window's own start-up needs too (Qt loads its plugins then). So the module
// loads it on a thread of its own, when the app says something is likely to play soon or when
// something needs the player itself: a status asked before then is Idle, a play request or the
// video surface waits for it.
#include "nortavine/modules/media_player.hpp"

#include "engine.hpp"
#include "video_surface.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/log/log.hpp"

#include <condition_variable>

namespace nortavine {
namespace media_player {
namespace {

constexpr log::Logger kLog("media-player");

std::expected<std::shared_ptr<Engine>, std::string> open_engine(MediaPlayerOptions options,
                                                                std::shared_ptr<EventBus> bus,
                                                                std::shared_ptr<AddressResolver> resolver) {
    auto library = load_mpv_library(options.library);
    if (!library) return std::unexpected(std::move(library.error()));
    const std::string path = (*library)->path;
    auto engine = Engine::start(std::move(*library), std::move(options), std::move(bus), std::move(resolver));
    if (!engine) return std::unexpected(std::move(engine.error()));
    kLog.info("playing through libmpv from {}", path);
    return std::shared_ptr<Engine>(std::move(*engine));
}

// The engine once it exists, or why it does not.
class EngineSlot {
public:
    explicit EngineSlot(std::shared_ptr<Engine> ready) : engine_(std::move(ready)), settled_(true) {}
    EngineSlot(MediaPlayerOptions options, std::shared_ptr<EventBus> bus, std::shared_ptr<AddressResolver> resolver) {
        loader_ = std::thread([this, options = std::move(options), bus = std::move(bus),
                               resolver = std::move(resolver)]() mutable {
            {
                std::unique_lock lock(mutex_);
                const auto asked = [this] { return needed_ || quitting_; };
                if (options.load_delay) changed_.wait_for(lock, *options.load_delay, asked);
                else changed_.wait(lock, asked);
                if (quitting_) {
                    error_ = "the player stopped before libmpv was loaded";
                    settled_ = true;
                    changed_.notify_all();
                    return;
                }
            }
            auto opened = open_engine(std::move(options), std::move(bus), std::move(resolver));
            if (!opened) kLog.error("{}", opened.error());
            std::lock_guard lock(mutex_);
            if (opened) {
                engine_ = std::move(*opened);
                if (state_watch_) engine_->set_state_watch(state_watch_);
            } else {
                error_ = std::move(opened.error());
            }
            settled_ = true;
            changed_.notify_all();
        });
    }
    ~EngineSlot() { shut_down(); }

    // Kept for the engine to come, and given to it when there.
    void watch_state(std::function<void()> changed) {
        std::lock_guard lock(mutex_);
        state_watch_ = std::move(changed);
        if (engine_) engine_->set_state_watch(state_watch_);
    }
    // Never waits: none while libmpv is still loading or could not be loaded.
    std::shared_ptr<Engine> now() const {
        std::lock_guard lock(mutex_);
        return engine_;
    }
    // Starts loading libmpv now, without waiting for it.
    void prepare() const {
        std::lock_guard lock(mutex_);
        needed_ = true;
        changed_.notify_all();
    }
    std::expected<std::shared_ptr<Engine>, std::string> wait() const {
        std::unique_lock lock(mutex_);
        needed_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return settled_; });
        if (engine_) return engine_;
        return std::unexpected(error_);
    }
    void shut_down() {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
            changed_.notify_all();
        }
        if (loader_.joinable()) loader_.join();
        if (auto engine = now()) engine->shut_down();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::shared_ptr<Engine> engine_;
    std::function<void()> state_watch_;
    std::string error_;
    bool settled_ = false;
    mutable bool needed_ = false; // someone waits for the player: load now
    bool quitting_ = false;
    std::thread loader_;
};

class Player final : public PlayerService {
public:
    explicit Player(std::shared_ptr<EngineSlot> slot) : slot_(std::move(slot)) {}
    std::expected<void, std::string> play(IdentityState identity, PlayRequest request) override {
        auto engine = slot_->wait();
        if (!engine) return std::unexpected(std::string("Playback isn't available."));
        return (*engine)->play(std::move(identity), std::move(request));
    }
    void prepare() override { slot_->prepare(); }
    void command(PlayerCommand command) override {
        // Before libmpv is there nothing plays that a command could act on.
        if (auto engine = slot_->now()) engine->command(std::move(command));
    }
    PlayerStatus status() const override {
        auto engine = slot_->now();
        return engine ? engine->status() : PlayerStatus{};
    }
    std::vector<TrackEntry> subtitle_tracks() const override {
        auto engine = slot_->now();
        return engine ? engine->tracks(true) : std::vector<TrackEntry>{};
    }
    std::vector<TrackEntry> audio_tracks() const override {
        auto engine = slot_->now();
        return engine ? engine->tracks(false) : std::vector<TrackEntry>{};
    }
    bool watch_state(std::function<void()> changed) override {
        slot_->watch_state(std::move(changed));
        return true;
    }

private:
    std::shared_ptr<EngineSlot> slot_;
};

class Surface final : public VideoSurfaceService {
public:
    explicit Surface(std::shared_ptr<EngineSlot> slot) : slot_(std::move(slot)) {}
    std::expected<void, std::string> attach(GlProcLookup lookup, void* lookup_context,
                                            std::function<void()> redraw) override {
        if (attached_) return std::unexpected(std::string("the video surface is already attached"));
        auto engine = slot_->wait();
        if (!engine) return std::unexpected("there is no video without libmpv: " + engine.error());
        auto surface = std::make_unique<VideoSurface>(std::move(*engine));
        auto done = surface->attach(lookup, lookup_context, std::move(redraw));
        if (!done) return done;
        attached_ = std::move(surface);
        return {};
    }
    void render(int framebuffer, int width, int height) override {
        if (attached_) attached_->render(framebuffer, width, height);
    }
    void wait_for_picture(std::chrono::milliseconds limit) override {
        if (attached_) attached_->wait_for_picture(limit);
    }
    void detach() override {
        if (!attached_) return;
        attached_->detach();
        attached_.reset();
    }

private:
    std::shared_ptr<EngineSlot> slot_;
    std::unique_ptr<VideoSurface> attached_; // used on the rendering thread only
};

MediaPlayer services_over(std::shared_ptr<EngineSlot> slot) {
    return MediaPlayer{std::make_shared<Player>(slot), std::make_shared<Surface>(slot)};
}

class MediaPlayerModule final : public Module {
public:
    explicit MediaPlayerModule(MediaPlayerOptions options) : options_(std::move(options)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto slot = std::make_shared<EngineSlot>(options_, context.event_bus(),
                                                 registry_address_resolver(context.capabilities(), context.spawner()));
        slot_ = slot;
        MediaPlayer services = services_over(std::move(slot));
        if (auto provided = context.provide(capability_player(), services.player); !provided) return provided;
        return context.provide(capability_video_surface(), services.surface);
    }

    // Playback ends and the player's thread with it; libmpv itself goes with the last
    // reference to the services.
    void stop() override {
        if (auto slot = slot_.lock()) slot->shut_down();
    }

private:
    MediaPlayerOptions options_;
    std::weak_ptr<EngineSlot> slot_;
};

} // namespace
} // namespace media_player

std::expected<MediaPlayer, std::string> create_media_player(MediaPlayerOptions options,
                                                            std::shared_ptr<EventBus> bus) {
    auto engine = media_player::open_engine(std::move(options), std::move(bus), nullptr);
    if (!engine) return std::unexpected(std::move(engine.error()));
    return media_player::services_over(std::make_shared<media_player::EngineSlot>(std::move(*engine)));
}

std::unique_ptr<Module> new_media_player_module(MediaPlayerOptions options) {
    return std::make_unique<media_player::MediaPlayerModule>(std::move(options));
}

} // namespace nortavine
