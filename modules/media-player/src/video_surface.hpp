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
    // Whether libmpv's next frame is one of what played before the file asked for last (or none
    // yet), or a redraw of such a frame.
    bool older_frame_queued(std::int64_t since_us) const;
    // Whether what render draws now is not yet the picture of the file asked for last, while it
    // opens (rendering thread).
    bool before_new_picture();
    void cover(int framebuffer);

    // The OpenGL calls that cover a frame of what played before (looked up at attach).
    using BindFramebuffer = void (*)(unsigned int target, unsigned int framebuffer);
    using Disable = void (*)(unsigned int capability);
    using ClearColor = void (*)(float red, float green, float blue, float alpha);
    using Clear = void (*)(unsigned int mask);
    BindFramebuffer bind_framebuffer_ = nullptr;
    Disable disable_ = nullptr;
    ClearColor clear_color_ = nullptr;
    Clear clear_ = nullptr;

    std::shared_ptr<Engine> engine_; // the surface must go before libmpv does
    mpv_render_context* context_ = nullptr;
    std::mutex redraw_mutex_;
    std::condition_variable updated_; // libmpv's updates, counted under redraw_mutex_
    std::uint64_t updates_ = 0;
    std::function<void()> redraw_;
    std::uint64_t settled_request_ = 0; // the request whose first picture was waited for (rendering thread)
    std::uint64_t pictured_request_ = 0; // the request whose own picture render drew (rendering thread)
};

} // namespace nortavine::media_player
