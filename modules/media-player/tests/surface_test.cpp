// The video surface against the real libmpv, drawing into an offscreen OpenGL context (Mesa's
// software renderer through EGL, no display server): its picture, its picture again after the
// window's surface went away and came back while the file played, and its subtitles lifted clear
// of the controls.
#include "player_fixture.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace nortavine {
namespace {

using namespace player_testing;

// An OpenGL context with no window, current on the thread that made it, drawing into a texture
// of its own that the test reads back.
class OffscreenGl {
public:
    static constexpr int kWidth = 160, kHeight = 120;

    explicit OffscreenGl(int width = kWidth, int height = kHeight) : width_(width), height_(height) {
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
        tex_image_(kTexture2D, 0, kRgba8, width_, height_, 0, kRgba, kUnsignedByte, nullptr);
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
    int width() const { return width_; }
    int height() const { return height_; }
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
    // The lowest row, counted from the top as libmpv draws into a framebuffer of its own, with a
    // pixel near white; -1 for none.
    int lowest_white_row() {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
        bind_framebuffer_(kFramebuffer, framebuffer_);
        read_pixels_(0, 0, width_, height_, kRgba, kUnsignedByte, rgba.data());
        for (int y = height_ - 1; y >= 0; --y)
            for (int x = 0; x < width_; ++x) {
                const std::uint8_t* at = &rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
                if (at[0] > 200 && at[1] > 200 && at[2] > 200) return y;
            }
        return -1;
    }

private:
    static constexpr unsigned kTexture2D = 0x0DE1, kRgba = 0x1908, kRgba8 = 0x8058, kUnsignedByte = 0x1401,
                              kFramebuffer = 0x8D40, kColorAttachment0 = 0x8CE0, kColorBufferBit = 0x4000;
    template <class F> static bool load(F& function, const char* name) {
        function = reinterpret_cast<F>(eglGetProcAddress(name));
        return function != nullptr;
    }

    int width_, height_;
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

// Twenty seconds of one colour without sound, made once under `name`.
fs::path silent_colour(const std::string& name, const std::string& colour) {
    const fs::path clip = g_folder / name;
    const int made = run(std::string(NORTAVINE_FFMPEG) + " -hide_banner -loglevel error -y -f lavfi -i color=c=" + colour +
                         ":s=160x120:r=25:d=20 -c:v mpeg4 -q:v 2 " + clip.string());
    return made == 0 ? clip : fs::path();
}

constexpr std::array<int, 3> kRed{255, 0, 0};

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
    // The state is the player thread's snapshot, refreshed a moment after libmpv's events (a
    // picture can be drawn before it): it is waited for, drawing as a window would meanwhile.
    bool state_becomes(PlayerState state, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (made.player->status().state != state) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            made.surface->render(gl.framebuffer(), gl.width(), gl.height());
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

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
    EXPECT_TRUE(state_becomes(PlayerState::Playing)) << player.status().error;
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
    EXPECT_TRUE(state_becomes(PlayerState::Playing)) << player.status().error;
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
    EXPECT_TRUE(state_becomes(PlayerState::Error));
    player.command(player_command::Stop{});
    surface.detach();
}

// A zap, from a video that plays to the next: from the play request on, no frame shows the old
// picture again (what libmpv still has of it is covered with black) until the new one shows, and
// the frame's wait for the new picture draws on as soon as it comes.
TEST_F(VideoSurface, AZapNeverShowsTheOldPictureAgain) {
    const fs::path red = silent_colour("zap-red.mkv", "0xff0000"), halves = silent_halves("zap-halves.mkv");
    ASSERT_FALSE(red.empty() || halves.empty()) << "ffmpeg made no clip";
    auto& player = *made.player;
    auto& surface = *made.surface;
    ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
    using Picture = std::pair<std::array<int, 3>, std::array<int, 3>>; // the middle of the top and bottom halves
    const auto is_red = [](const Picture& p) { return near(p.first, kRed) || near(p.second, kRed); };
    const auto is_halves = [](const Picture& p) {
        return (near(p.first, kBlue) && near(p.second, kGreen)) || (near(p.first, kGreen) && near(p.second, kBlue));
    };
    struct Channel {
        const fs::path* clip;
        bool (*shows)(const Picture&);
    };
    const std::vector<Channel> zaps = {{&red, +is_red}, {&halves, +is_halves}, {&red, +is_red}};

    const Channel* before = nullptr;
    for (const Channel& next : zaps) {
        SCOPED_TRACE(next.clip->filename().string());
        // Playing on a moment first, so that libmpv has frames of it in hand when the next comes.
        if (before) {
            ASSERT_TRUE(state_becomes(PlayerState::Playing)) << player.status().error;
        }
        ASSERT_TRUE(player.play(kViewer, request_for(next.clip->string(), "Next")));
        int stale = 0;
        bool shown = false;
        for (const auto deadline = std::chrono::steady_clock::now() + 20s;
             !shown && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
            surface.wait_for_picture(80ms);
            surface.render(gl.framebuffer(), OffscreenGl::kWidth, OffscreenGl::kHeight);
            const Picture drawn{gl.pixel(80, 15), gl.pixel(80, 105)};
            shown = next.shows(drawn);
            if (!shown && before && before->shows(drawn)) ++stale;
        }
        EXPECT_TRUE(shown) << player.status().error;
        EXPECT_EQ(stale, 0) << "frames that showed the old picture after the play request";
        before = &next;
    }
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
        EXPECT_TRUE(state_becomes(PlayerState::Playing)) << player.status().error;
        player.command(player_command::Stop{});
        surface.detach();
    }
}

// A video without sound asked to play before the window has a surface, on a machine so busy that
// the surface comes only after the player stopped waiting for it and opened the file without
// one: the file plays once the surface is there, neither an error nor an end.
TEST_F(VideoSurface, ASilentVideoPlaysWhenItsSurfaceComesAfterTheWaitForIt) {
    const fs::path clip = silent_halves("silent-halves.mkv");
    ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
    auto& player = *made.player;
    auto& surface = *made.surface;

    ASSERT_TRUE(player.play(kViewer, request_for(clip.string(), "Silent halves")));
    std::this_thread::sleep_for(2s); // past the player's wait for a surface (1.5 s)
    const PlayerStatus waiting = player.status();
    EXPECT_NE(waiting.state, PlayerState::Error) << waiting.error;
    EXPECT_NE(waiting.state, PlayerState::Ended);

    gl.fill(1, 0, 1);
    ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
    EXPECT_TRUE(picture_shows(20s)) << "state " << static_cast<int>(player.status().state) << " "
                                    << player.status().error;
    EXPECT_TRUE(state_becomes(PlayerState::Playing)) << player.status().error;
    player.command(player_command::Stop{});
    surface.detach();
}

// Twenty seconds of black picture `size` large (ffmpeg's "WxH") with one white subtitle over all
// of it, English, made under `name`.
fs::path subtitled_black(const std::string& name, const std::string& size) {
    const fs::path subtitle = g_folder / "all-along.srt";
    write_file(subtitle, "1\n00:00:00,000 --> 00:00:20,000\nHHHH\n");
    const fs::path clip = g_folder / name;
    const int made = run(std::string(NORTAVINE_FFMPEG) + " -hide_banner -loglevel error -y -f lavfi" +
                         " -i color=c=black:s=" + size + ":r=25:d=20 -i " + subtitle.string() +
                         " -map 0 -map 1 -c:v mpeg4 -c:s srt -metadata:s:s:0 language=eng " + clip.string());
    return made == 0 ? clip : fs::path();
}

// Where the subtitles' text ends above the bottom of the window, in rows (-1 while none shows);
// drawn as a window would until `done` says so of it or `limit` passes.
template <class Done>
int subtitle_bottom(VideoSurfaceService& surface, OffscreenGl& gl, std::chrono::milliseconds limit, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int above = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        surface.render(gl.framebuffer(), gl.width(), gl.height());
        const int row = gl.lowest_white_row();
        above = row < 0 ? -1 : gl.height() - 1 - row;
        if (done(above)) break;
        std::this_thread::sleep_for(10ms);
    }
    return above;
}

// A lift keeps the subtitles' bottom that far above the window's, counted in the window's
// height whether the picture fills the window or has bars above and below it, and a lift of 0
// puts them back in their place near the bottom.
TEST_F(VideoSurface, ALiftKeepsTheSubtitlesClearOfTheControlsAndTheyComeBack) {
    const struct {
        const char* what;
        const char* clip;
        const char* size;
        int width, height;
        double lift;
    } cases[] = {
        {"the picture fills the window", "subtitled-4x3.mkv", "320x240", 320, 240, 25},
        {"a wide film with bars above and below", "subtitled-wide.mkv", "480x160", 320, 240, 25},
        {"a tall window with bars above and below", "subtitled-4x3.mkv", "320x240", 320, 480, 30},
        {"a short lift", "subtitled-wide.mkv", "480x160", 320, 240, 12.5},
    };
    auto& player = *made.player;
    auto& surface = *made.surface;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path clip = subtitled_black(c.clip, c.size);
        ASSERT_FALSE(clip.empty()) << "ffmpeg made no clip";
        OffscreenGl window(c.width, c.height);
        ASSERT_TRUE(window.ready());
        ASSERT_TRUE(surface.attach(&OffscreenGl::lookup, nullptr, [] {}));
        auto request = request_for(clip.string(), "Subtitled");
        request.settings.subtitle_languages = "eng";
        ASSERT_TRUE(player.play(kViewer, request));
        // Their own place: near the bottom.
        const int near_bottom = c.height / 10;
        const int own = subtitle_bottom(surface, window, 20s, [](int above) { return above >= 0; });
        ASSERT_GE(own, 0) << "no subtitle shows; state " << static_cast<int>(player.status().state) << " "
                          << player.status().error;
        EXPECT_LT(own, near_bottom);

        const double lift = c.lift * c.height / 100;
        player.command(player_command::SetSubtitleLift{c.lift});
        const int lifted = subtitle_bottom(surface, window, 10s, [&](int above) { return above >= lift; });
        EXPECT_GE(lifted, lift);
        EXPECT_LT(lifted, lift + near_bottom) << "just above the lift";

        player.command(player_command::SetSubtitleLift{0});
        const int back = subtitle_bottom(surface, window, 10s, [&](int above) { return above >= 0 && above < lift; });
        EXPECT_GE(back, 0);
        EXPECT_LT(back, near_bottom) << "back in their place";
        player.command(player_command::Stop{});
        surface.detach();
    }
}

} // namespace
} // namespace nortavine
