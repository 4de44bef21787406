// The video surface against the real libmpv, drawing into an offscreen OpenGL context (Mesa's
// software renderer through EGL, no display server): its picture, and its picture again after
// the window's surface went away and came back while the file played.
#include "player_fixture.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>

namespace nortavine {
namespace {

using namespace player_testing;

// An OpenGL context with no window, current on the thread that made it, drawing into a texture
// of its own that the test reads back.
class OffscreenGl {
public:
    static constexpr int kWidth = 160, kHeight = 120;

    OffscreenGl() {
        auto platform_display =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!platform_display) return;
        // Never terminated: Mesa's driver stays loaded to the end of the process.
        display_ = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
            return;
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return;
        if (!load(gen_textures_, "glGenTextures") || !load(bind_texture_, "glBindTexture") ||
            !load(tex_image_, "glTexImage2D") || !load(gen_framebuffers_, "glGenFramebuffers") ||
            !load(bind_framebuffer_, "glBindFramebuffer") || !load(framebuffer_texture_, "glFramebufferTexture2D") ||
            !load(read_pixels_, "glReadPixels") || !load(clear_color_, "glClearColor") || !load(clear_, "glClear"))
            return;
        unsigned texture = 0;
        gen_textures_(1, &texture);
        bind_texture_(kTexture2D, texture);
        tex_image_(kTexture2D, 0, kRgba8, kWidth, kHeight, 0, kRgba, kUnsignedByte, nullptr);
        gen_framebuffers_(1, &framebuffer_);
        bind_framebuffer_(kFramebuffer, framebuffer_);
        framebuffer_texture_(kFramebuffer, kColorAttachment0, kTexture2D, texture, 0);
        ready_ = true;
    }
    ~OffscreenGl() {
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
    }

    bool ready() const { return ready_; }
    int framebuffer() const { return static_cast<int>(framebuffer_); }
    static void* lookup(void*, const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

    void fill(float red, float green, float blue) {
        bind_framebuffer_(kFramebuffer, framebuffer_);
        clear_color_(red, green, blue, 1.0F);
        clear_(kColorBufferBit);
    }
    std::array<int, 3> pixel(int x, int y) {
        std::array<std::uint8_t, 4> rgba{};
        bind_framebuffer_(kFramebuffer, framebuffer_);
        read_pixels_(x, y, 1, 1, kRgba, kUnsignedByte, rgba.data());
        return {rgba[0], rgba[1], rgba[2]};
    }

private:
    static constexpr unsigned kTexture2D = 0x0DE1, kRgba = 0x1908, kRgba8 = 0x8058, kUnsignedByte = 0x1401,
                              kFramebuffer = 0x8D40, kColorAttachment0 = 0x8CE0, kColorBufferBit = 0x4000;
    template <class F> static bool load(F& function, const char* name) {
        function = reinterpret_cast<F>(eglGetProcAddress(name));
        return function != nullptr;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    bool ready_ = false;
    unsigned framebuffer_ = 0;
    void (*gen_textures_)(int, unsigned*) = nullptr;
    void (*bind_texture_)(unsigned, unsigned) = nullptr;
    void (*tex_image_)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
    void (*gen_framebuffers_)(int, unsigned*) = nullptr;
    void (*bind_framebuffer_)(unsigned, unsigned) = nullptr;
    void (*framebuffer_texture_)(unsigned, unsigned, unsigned, unsigned, int) = nullptr;
    void (*read_pixels_)(int, int, int, int, unsigned, unsigned, void*) = nullptr;
    void (*clear_color_)(float, float, float, float) = nullptr;
    void (*clear_)(unsigned) = nullptr;
};

bool near(const std::array<int, 3>& actual, const std::array<int, 3>& expected) {
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(actual[i] - expected[i]) > 40) return false;
    return true;
}

constexpr std::array<int, 3> kBlue{0, 0, 255}, kGreen{0, 255, 0};

// Twenty seconds of picture without sound, blue above and green below, made once under `name`.
fs::path silent_halves(const std::string& name) {
    const fs::path clip = g_folder / name;
    const int made = run(std::string(NORTAVINE_FFMPEG) +
                         " -hide_banner -loglevel error -y -f lavfi"
                         " -i color=c=0x00ff00:s=160x120:r=25:d=20,drawbox=x=0:y=0:w=160:h=60:color=0x0000ff:t=fill"
                         " -c:v mpeg4 -q:v 2 " + clip.string());
    return made == 0 ? clip : fs::path();
}

// Draws frames as a window would until the picture shows both halves, or `limit` passes.
bool picture_shows(VideoSurfaceService& surface, OffscreenGl& gl, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
        const auto top = gl.pixel(80, 15), bottom = gl.pixel(80, 105);
        if ((near(top, kBlue) && near(bottom, kGreen)) || (near(top, kGreen) && near(bottom, kBlue))) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// libmpv drawing through the surface into an offscreen framebuffer, as a window would.
class VideoSurface : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ready()) << "no offscreen OpenGL context through EGL";
        auto options = headless();
        options.video_output = "libmpv";
        auto created = create_media_player(options, nullptr);
        ASSERT_TRUE(created) << created.error();
        made = std::move(*created);
    }
    bool picture_shows(std::chrono::milliseconds limit) { return nortavine::picture_shows(*made.surface, gl, limit); }

    OffscreenGl gl;
    MediaPlayer made;
};

TEST_F(VideoSurface, ThePictureComesBackWhenTheSurfaceIsAttachedAgainWhilePlaying) {
    const fs::path clip = silent_halves("halves.mkv");
    ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
    auto& player = *made.player;
    auto& surface = *made.surface;

    gl.fill(1, 0, 1);
    ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
    ASSERT_TRUE(player.play(kViewer, request_for(clip.string(), "Halves")));
    ASSERT_TRUE(picture_shows(20s)) << "state " << static_cast<int>(player.status().state) << " "
                                    << player.status().error;
    EXPECT_EQ(player.status().state, PlayerState::Playing);
    // Playing under way: its position past the start (the first picture can come before it).
    const auto begun = std::chrono::steady_clock::now() + 10s;
    while (player.status().position.value_or(std::chrono::nanoseconds{0}) <= std::chrono::nanoseconds{0} &&
           std::chrono::steady_clock::now() < begun) {
        surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
        std::this_thread::sleep_for(10ms);
    }

    // The window's surface goes away (the view is rebuilt) and comes back.
    surface.detach();
    std::this_thread::sleep_for(1s);
    EXPECT_NE(player.status().state, PlayerState::Error) << player.status().error;
    gl.fill(1, 0, 1);
    ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
    EXPECT_TRUE(picture_shows(20s)) << "state " << static_cast<int>(player.status().state) << " "
                                    << player.status().error;
    EXPECT_EQ(player.status().state, PlayerState::Playing) << player.status().error;
    const auto at = player.status().position.value_or(std::chrono::nanoseconds{0});
    EXPECT_TRUE(picture_shows(200ms));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (player.status().position.value_or(at) < at + 300ms && std::chrono::steady_clock::now() < deadline) {
        surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(player.status().position.value_or(at), at + 300ms) << "and it plays on";

    player.command(player_command::Stop{});
    surface.detach();
}

// A frame drawn as a video starts can wait for its first picture: the wait ends as the picture
// can be drawn (the very next draw shows it), at once when it was waited for already or nothing
// was asked for, and soon after a file that cannot play failed.
TEST_F(VideoSurface, AWaitForTheFirstPictureEndsWhenItCanBeDrawn) {
    const fs::path clip = silent_halves("first-picture.mkv");
    ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
    const fs::path broken = g_folder / "broken.mkv";
    std::ofstream(broken, std::ios::binary) << std::string(64 * 1024, '\xab'); // no container at all
    auto& player = *made.player;
    auto& surface = *made.surface;
    auto waited = [&](std::chrono::milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        surface.wait_for_picture(limit);
        return std::chrono::steady_clock::now() - start;
    };
    ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
    EXPECT_LT(waited(5s), 1s) << "nothing asked for";

    gl.fill(1, 0, 1);
    ASSERT_TRUE(player.play(kViewer, request_for(clip.string(), "Halves")));
    EXPECT_LT(waited(20s), 10s);
    surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
    const auto top = gl.pixel(80, 15), bottom = gl.pixel(80, 105);
    EXPECT_TRUE((near(top, kBlue) && near(bottom, kGreen)) || (near(top, kGreen) && near(bottom, kBlue)))
        << "the first draw after the wait shows the picture";
    EXPECT_LT(waited(5s), 1s) << "waited for already";

    ASSERT_TRUE(player.play(kViewer, request_for(broken.string(), "Broken")));
    EXPECT_LT(waited(20s), 10s);
    EXPECT_EQ(player.status().state, PlayerState::Error);
    player.command(player_command::Stop{});
    surface.detach();
}

// A video without sound whose window's surface goes away in the instant it starts (the view
// rebuilt while it opens): it waits for the surface and plays on when it comes back, neither an
// error nor an end (an end would count it as watched).
TEST_F(VideoSurface, ASilentVideoWaitsForASurfaceThatGoesAwayAsItStarts) {
    const fs::path clip = silent_halves("silent-halves.mkv");
    ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
    auto& player = *made.player;
    auto& surface = *made.surface;

    for (const auto away : {0ms, 40ms, 150ms}) {
        SCOPED_TRACE(away.count());
        ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
        ASSERT_TRUE(player.play(kViewer, request_for(clip.string(), "Silent halves")));
        // The first draws, then the surface goes, before or around the first picture.
        const auto until = std::chrono::steady_clock::now() + away;
        do {
            surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < until);
        // Back well within the wait for a surface.
        surface.detach();
        std::this_thread::sleep_for(700ms);
        const PlayerStatus away_status = player.status();
        EXPECT_NE(away_status.state, PlayerState::Error) << away_status.error;
        EXPECT_NE(away_status.state, PlayerState::Ended);

        gl.fill(1, 0, 1);
        ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
        EXPECT_TRUE(picture_shows(20s)) << "state " << static_cast<int>(player.status().state) << " "
                                        << player.status().error;
        const auto at = player.status().position.value_or(std::chrono::nanoseconds{0});
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (player.status().position.value_or(at) < at + 300ms && std::chrono::steady_clock::now() < deadline) {
            surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_GE(player.status().position.value_or(at), at + 300ms) << "and it plays on";
        EXPECT_EQ(player.status().state, PlayerState::Playing) << player.status().error;
        player.command(player_command::Stop{});
        surface.detach();
    }
}

} // namespace
} // namespace nortavine
