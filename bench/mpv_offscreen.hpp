// libmpv alone, as the media-player module starts it (the same options), drawing through its
// render API into an offscreen OpenGL framebuffer: the baseline the player benchmarks compare
// the app with. One per process, on the thread that made it (it owns the current GL context).
#pragma once

#include "mpv_library.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace nortavine::bench {

class MpvOffscreen {
public:
    MpvOffscreen(int width, int height) : width_(width), height_(height), framebuffer_((init_gl(), width), height) {
        auto loaded = media_player::load_mpv_library(std::nullopt);
        if (!loaded) throw std::runtime_error(loaded.error());
        mpv_ = std::move(*loaded);
        handle_ = mpv().mpv_create();
        if (!handle_) throw std::runtime_error("libmpv could not create a player");
        const std::pair<const char*, const char*> options[] = {
            {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"input-default-bindings", "no"},
            {"input-vo-keyboard", "no"}, {"load-unsafe-playlists", "no"}, {"osc", "no"}, {"terminal", "no"},
            {"osd-level", "0"}, {"idle", "yes"}, {"keep-open", "yes"}, {"network-timeout", "30"},
            {"video-timing-offset", "0"},
            {"vo", "libmpv"}, {"hwdec", "no"}, {"ao", "null"},
        };
        for (const auto& [name, value] : options) mpv().mpv_set_option_string(handle_, name, value);
        if (mpv().mpv_initialize(handle_) < 0) throw std::runtime_error("libmpv could not start");
        mpv_opengl_init_params init{[](void* ctx, const char* name) -> void* {
                                        return reinterpret_cast<void*>(static_cast<QOpenGLContext*>(ctx)->getProcAddress(name));
                                    },
                                    &context_};
        int advanced = 0;
        mpv_render_param create[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv().mpv_render_context_create(&renderer_, handle_, create) < 0) throw std::runtime_error("no libmpv renderer");
        mpv().mpv_render_context_set_update_callback(
            renderer_,
            [](void* data) {
                auto* self = static_cast<MpvOffscreen*>(data);
                self->due_ = true;
                self->mpv().mpv_wakeup(self->handle_);
            },
            this);
    }
    ~MpvOffscreen() {
        if (renderer_) mpv().mpv_render_context_free(renderer_);
        if (handle_) mpv().mpv_terminate_destroy(handle_);
    }
    MpvOffscreen(const MpvOffscreen&) = delete;
    MpvOffscreen& operator=(const MpvOffscreen&) = delete;

    const media_player::MpvLibrary& mpv() const { return *mpv_; }
    mpv_handle* handle() const { return handle_; }
    // libmpv asked for a frame since the last call.
    bool due() { return due_.exchange(false); }
    // Draws a frame; answers the middle pixel of what was drawn (RGBA).
    std::array<unsigned char, 4> draw() {
        mpv_opengl_fbo target{static_cast<int>(framebuffer_.handle()), width_, height_, 0};
        int flip = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target}, {MPV_RENDER_PARAM_FLIP_Y, &flip}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv().mpv_render_context_render(renderer_, params);
        framebuffer_.bind();
        std::array<unsigned char, 4> rgba{};
        context_.functions()->glReadPixels(width_ / 2, height_ / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

private:
    // The GL context is made current before the framebuffer is made in it.
    void init_gl() {
        surface_.create();
        if (!context_.create() || !context_.makeCurrent(&surface_)) throw std::runtime_error("no OpenGL context");
    }

    int width_;
    int height_;
    QOffscreenSurface surface_;
    QOpenGLContext context_;
    QOpenGLFramebufferObject framebuffer_;
    std::shared_ptr<const media_player::MpvLibrary> mpv_;
    mpv_handle* handle_ = nullptr;
    mpv_render_context* renderer_ = nullptr;
    std::atomic<bool> due_{false};
};

} // namespace nortavine::bench
