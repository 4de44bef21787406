// VideoSurface@1: libmpv's OpenGL renderer, drawing the player's frames into the window.
#pragma once

#include "engine.hpp"

#include <condition_variable>
#include <cstdint>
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
    void wait_for_picture(std::chrono::milliseconds limit) override;
    void detach() override;

private:
    static void on_update(void* self);
    bool frame_queued(std::int64_t since_us) const;

    std::shared_ptr<Engine> engine_; // the surface must go before libmpv does
    mpv_render_context* context_ = nullptr;
    std::mutex redraw_mutex_;
    std::condition_variable updated_; // libmpv's updates, counted under redraw_mutex_
    std::uint64_t updates_ = 0;
    std::function<void()> redraw_;
    std::uint64_t settled_request_ = 0; // the request whose first picture was waited for (rendering thread)
};

} // namespace nortavine::media_player
