#include "video_surface.hpp"

#include "nortavine/log/log.hpp"

namespace nortavine::media_player {
namespace {
constexpr log::Logger kLog("media-player");
}

VideoSurface::~VideoSurface() {
    // A window that went away without detaching: libmpv must not outlive its renderer.
    if (context_) {
        kLog.warning("video surface dropped while attached");
        detach();
    }
}

std::expected<void, std::string> VideoSurface::attach(GlProcLookup lookup, void* lookup_context,
                                                      std::function<void()> redraw) {
    if (context_) return std::unexpected(std::string("the video surface is already attached"));
    const MpvLibrary& mpv = engine_->library();
    mpv_opengl_init_params gl{lookup, lookup_context};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* context = nullptr;
    if (const int result = mpv.mpv_render_context_create(&context, engine_->handle(), params); result < 0)
        return std::unexpected(std::string("the video renderer could not start: ") + mpv.mpv_error_string(result));
    {
        std::lock_guard lock(redraw_mutex_);
        redraw_ = std::move(redraw);
    }
    context_ = context;
    mpv.mpv_render_context_set_update_callback(context_, &VideoSurface::on_update, this);
    engine_->surface_attached();
    return {};
}

void VideoSurface::render(int framebuffer, int width, int height) {
    if (!context_ || width <= 0 || height <= 0) return;
    mpv_opengl_fbo target{framebuffer, width, height, 0};
    int flip = framebuffer == 0 ? 1 : 0; // the window's own framebuffer counts rows from the bottom
    // The window draws its frame around this call: waiting here for the frame's display time
    // would hold up everything else the window draws (the player starts with a timing offset of
    // 0, so nothing is drawn ahead of its time either).
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    engine_->library().mpv_render_context_render(context_, params);
}

void VideoSurface::detach() {
    if (!context_) return;
    engine_->surface_detaching();
    // After this returns libmpv calls no update callback any more.
    engine_->library().mpv_render_context_free(context_);
    context_ = nullptr;
    std::lock_guard lock(redraw_mutex_);
    redraw_ = nullptr;
}

void VideoSurface::on_update(void* self) {
    auto* surface = static_cast<VideoSurface*>(self);
    std::function<void()> redraw;
    {
        std::lock_guard lock(surface->redraw_mutex_);
        redraw = surface->redraw_;
    }
    if (redraw) redraw();
}

} // namespace nortavine::media_player
