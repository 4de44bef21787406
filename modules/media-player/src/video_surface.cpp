#include "video_surface.hpp"

#include "nortavine/log/log.hpp"

#include <algorithm>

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
    bind_framebuffer_ = reinterpret_cast<BindFramebuffer>(lookup(lookup_context, "glBindFramebuffer"));
    disable_ = reinterpret_cast<Disable>(lookup(lookup_context, "glDisable"));
    clear_color_ = reinterpret_cast<ClearColor>(lookup(lookup_context, "glClearColor"));
    clear_ = reinterpret_cast<Clear>(lookup(lookup_context, "glClear"));
    mpv.mpv_render_context_set_update_callback(context_, &VideoSurface::on_update, this);
    engine_->surface_attached();
    return {};
}

void VideoSurface::render(int framebuffer, int width, int height) {
    if (!context_ || width <= 0 || height <= 0) return;
    // While a file opens (a zap to the next channel), what libmpv has to draw is the last picture
    // of what played before: it is still drawn, because libmpv goes on to the new file only once
    // its frame is taken, and covered with black, so that the old channel never shows again.
    const bool covered = before_new_picture();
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
    if (covered) cover(framebuffer);
}

bool VideoSurface::before_new_picture() {
    const Engine::RequestProgress progress = engine_->latest_request();
    if (progress.request == pictured_request_) return false;
    // Only a frame of the new file ends the cover, not the end of loading: libmpv tells that the
    // file plays (its restart) as soon as the first frame is decoded, before that frame reaches
    // the surface, and a draw in between would show the old picture once more. A file that
    // shows no picture (sound only, a failure, a stop) draws black anyway.
    if (progress.started_at_us > 0 && frame_queued(progress.started_at_us)) {
        pictured_request_ = progress.request;
        return false;
    }
    return true;
}

void VideoSurface::cover(int framebuffer) {
    if (!bind_framebuffer_ || !disable_ || !clear_color_ || !clear_) return;
    constexpr unsigned int kFramebuffer = 0x8D40, kScissorTest = 0x0C11, kColourBuffer = 0x4000;
    bind_framebuffer_(kFramebuffer, static_cast<unsigned int>(framebuffer));
    disable_(kScissorTest);
    clear_color_(0, 0, 0, 1);
    clear_(kColourBuffer);
}

bool VideoSurface::frame_queued(std::int64_t since_us) const {
    mpv_render_frame_info info{};
    const int result = engine_->library().mpv_render_context_get_info(context_, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info});
    // A libmpv that cannot tell is not waited for.
    if (result < 0) return true;
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) != 0 && (info.flags & MPV_RENDER_FRAME_INFO_REDRAW) == 0 &&
           info.target_time >= since_us;
}

bool VideoSurface::older_frame_queued(std::int64_t since_us) const {
    mpv_render_frame_info info{};
    const int result = engine_->library().mpv_render_context_get_info(context_, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info});
    if (result < 0 || (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) == 0) return false;
    return since_us <= 0 || info.target_time < since_us;
}

void VideoSurface::wait_for_picture(std::chrono::milliseconds limit) {
    if (!context_) return;
    Engine::RequestProgress progress = engine_->latest_request();
    if (progress.request == settled_request_) return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(redraw_mutex_);
            seen = updates_;
        }
        if (!progress.loading) break;
        // A frame due before the file started, or until it started any frame, is one of what
        // played before. libmpv is asked with no lock of ours held: it may call on_update with its
        // own held.
        if (progress.started_at_us > 0 && frame_queued(progress.started_at_us)) break;
        // A frame of what played before waits to be drawn: libmpv opens the new file only once it
        // was taken, so the draw goes on (covering it) rather than waiting for nothing.
        if (older_frame_queued(progress.started_at_us)) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        {
            // A failed file sends no update, nor does the start of one: the request is looked at
            // again now and then.
            std::unique_lock lock(redraw_mutex_);
            updated_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(2)),
                                [&] { return updates_ != seen; });
        }
        progress = engine_->latest_request();
    }
    settled_request_ = progress.request;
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
        ++surface->updates_;
    }
    surface->updated_.notify_all();
    if (redraw) redraw();
}

} // namespace nortavine::media_player
