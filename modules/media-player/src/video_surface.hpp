// VideoSurface@1: libmpv's OpenGL renderer, drawing the player's frames into the window.
#pragma once

#include "engine.hpp"

#include <memory>
#include <mutex>

namespace nortavine::media_player {

class VideoSurface final : public VideoSurfaceService {
public:
    explicit VideoSurface(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {}
    ~VideoSurface() override;

    std::expected<void, std::string> attach(GlProcLookup lookup, void* lookup_context,
                                            std::function<void()> redraw) override;
    void render(int framebuffer, int width, int height) override;
    void detach() override;

private:
    static void on_update(void* self);

    std::shared_ptr<Engine> engine_; // the surface must go before libmpv does
    mpv_render_context* context_ = nullptr;
    std::mutex redraw_mutex_;
    std::function<void()> redraw_;
};

} // namespace nortavine::media_player
