// The video item on a real X server with OpenGL: what the surface draws shows in the window,
// under the overlays and the right way up; without a surface, or when it refuses, the window shows
// through. Run by run_with_xvfb.sh.
#include "frame/video_view.hpp"

#include "testing/qt_app.hpp"
#include "test_clips.hpp"

#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/modules/media_player.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QOpenGLFunctions>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Registers the statically linked QML plugin; without it the scene's "import Nortavine" would not
// resolve. The macro belongs at global scope, outside the namespaces.
Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;

// A 400 × 300 window, magenta where nothing is drawn, the video filling it and a half-transparent
// black panel over its right half.
constexpr const char* kScene = R"(
import QtQuick
import Nortavine

Window {
    width: 400
    height: 300
    visible: true
    color: "#ff00ff"
    VideoView { objectName: "video"; anchors.fill: parent }
    Rectangle { x: 200; width: 200; height: 300; color: "#80000000" }
}
)";

// The same magenta as the scene's window colour: seeing it means that nothing was drawn at that
// point.
const QColor kWindow(255, 0, 255);
// The centres of the four quarters, away from the panel's edge at x = 200 and the middle line at y
// = 150. They are pixels of the grabbed image, which match the scene's units at a device pixel
// ratio of 1.
const QPoint kTopLeft(100, 75), kBottomLeft(100, 225), kTopRight(300, 75), kBottomRight(300, 225);

// What a colour becomes under the panel (black at 128/255).
QColor under_panel(const QColor& color) {
    // 128/255 of black leaves 127/255 of the colour: 255 becomes 127 and 0 stays 0, so yellow
    // turns into (127, 127, 0). The division truncates; the tolerance of the comparison absorbs
    // the rounding.
    auto part = [](int value) { return value * 127 / 255; };
    return QColor(part(color.red()), part(color.green()), part(color.blue()));
}

// Each channel is compared on its own and alpha is left out.
bool close_to(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

::testing::AssertionResult pixel_is(const QImage& image, QPoint at, const QColor& expected, int tolerance = 4) {
    const QColor actual = image.pixelColor(at);
    if (close_to(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << at.x() << ", " << at.y() << ") is "
                                         << actual.name().toStdString() << ", expected "
                                         << expected.name().toStdString();
}

// The scene above, shown and exposed.
struct Scene {
    Scene() {
        // Has to come before loadData, which resolves the scene's imports while loading.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.loadData(kScene);
        // A scene that fails to load leaves no root object and so a null window, which tests must
        // check before they call video().
        window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        // The result is not checked here; a window that is not exposed after 10 seconds shows up
        // in the checks of the test itself.
        if (window) process_until([this] { return window->isExposed(); }, 10s);
    }
    QQuickItem* video() const { return window->findChild<QQuickItem*>(QStringLiteral("video")); }

    QQmlApplicationEngine engine;
    // Borrowed: the engine owns the window and destroys it with the scene.
    QQuickWindow* window = nullptr;
};

// Lines of the log, kept while it lives.
class LogCapture {
public:
    LogCapture() {
        // The sink is one for the whole process and holds this, so one capture can listen at a
        // time and the object must not be copied. The lock is there because lines may come from a
        // thread other than the test's.
        log::set_sink([this](std::string_view tag, log::Level, std::string_view text) {
            const std::lock_guard lock(mutex_);
            lines_.push_back("[" + std::string(tag) + "] " + std::string(text));
        });
    }
    ~LogCapture() { log::set_sink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A surface that fills the framebuffer it is given with one colour through the functions its
// lookup finds, or refuses to attach. It remembers what the item asked of it.
class FakeSurface final : public VideoSurfaceService {
public:
    explicit FakeSurface(std::optional<std::string> refusal = std::nullopt) : refusal_(std::move(refusal)) {}

    std::expected<void, std::string> attach(GlProcLookup lookup, void* context, std::function<void()> redraw) override {
        const std::lock_guard lock(mutex_);
        // Counted before the refusal, so a refused attempt shows up as one attach.
        ++attaches_;
        if (refusal_) return std::unexpected(*refusal_);
        // The functions come from the caller's lookup, which ties them to the context the view
        // draws with. One that is not found stays null, and render() then draws nothing.
        bind_ = reinterpret_cast<BindFramebuffer>(lookup(context, "glBindFramebuffer"));
        clear_color_ = reinterpret_cast<ClearColor>(lookup(context, "glClearColor"));
        clear_ = reinterpret_cast<Clear>(lookup(context, "glClear"));
        redraw_ = std::move(redraw);
        return {};
    }
    void render(int framebuffer, int width, int height) override {
        const std::lock_guard lock(mutex_);
        ++renders_;
        // Catches a frame drawn after the surface was let go; the tests expect this to stay at 0.
        if (detaches_ > 0) ++renders_after_detach_;
        last_size_ = QSize(width, height);
        if (!bind_ || !clear_color_ || !clear_) return;
        bind_(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        // Yellow differs from the window's magenta in both green and blue, so the two cannot be
        // confused. Clearing fills the framebuffer regardless of the viewport, so no shader or
        // geometry is needed.
        clear_color_(1.0F, 1.0F, 0.0F, 1.0F);
        clear_(GL_COLOR_BUFFER_BIT);
    }
    void wait_for_picture(std::chrono::milliseconds limit) override {
        const std::lock_guard lock(mutex_);
        // Records the limit and returns at once, so the tests see what was asked for without
        // spending the time.
        waits_.push_back(limit);
    }
    void detach() override {
        const std::lock_guard lock(mutex_);
        ++detaches_;
    }

    int attaches() const { return locked(attaches_); }
    int renders() const { return locked(renders_); }
    int renders_after_detach() const { return locked(renders_after_detach_); }
    int detaches() const { return locked(detaches_); }
    QSize last_size() const { return locked(last_size_); }
    // Gives out a copy, so the callback runs without mutex_ held; render() takes the same mutex,
    // which a redraw may lead to.
    std::function<void()> redraw() const { return locked(redraw_); }
    std::vector<std::chrono::milliseconds> waits() const { return locked(waits_); }

private:
    using BindFramebuffer = void (*)(GLenum, GLuint);
    using ClearColor = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using Clear = void (*)(GLbitfield);

    template <class T>
    T locked(const T& value) const {
        // value is a reference on purpose: the member is read after the lock is taken. Passed by
        // value, it would be copied before the lock.
        const std::lock_guard lock(mutex_);
        return value;
    }

    mutable std::mutex mutex_;
    std::optional<std::string> refusal_;
    BindFramebuffer bind_ = nullptr;
    ClearColor clear_color_ = nullptr;
    Clear clear_ = nullptr;
    std::function<void()> redraw_;
    int attaches_ = 0, renders_ = 0, renders_after_detach_ = 0, detaches_ = 0;
    QSize last_size_;
    std::vector<std::chrono::milliseconds> waits_;
};

// Hands a surface to the views for one test and takes it back after.
struct SurfaceFixture : ::testing::Test {
    // The surface is static state of VideoView, so it would reach the next test. TearDown also
    // runs when an ASSERT leaves the test early, and by then the test's scene is gone.
    void TearDown() override { VideoView::set_surface(nullptr); }
};

using VideoViewTest = SurfaceFixture;

TEST_F(VideoViewTest, SurfaceDrawsTheWholeWindowUnderTheOverlayAndLetsGoWithTheWindow) {
    auto surface = std::make_shared<FakeSurface>();
    VideoView::set_surface(surface);
    {
        Scene scene;
        ASSERT_NE(scene.window, nullptr);
        // The fake surface looks up OpenGL functions, so another graphics API would make the pixel
        // checks meaningless.
        ASSERT_EQ(scene.window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        // Renders a frame and reads it back, so the surface has been attached and drawn by the
        // time this returns.
        const QImage image = scene.window->grabWindow();
        const QColor yellow(255, 255, 0);
        EXPECT_TRUE(pixel_is(image, kTopLeft, yellow));
        EXPECT_TRUE(pixel_is(image, kBottomLeft, yellow));
        EXPECT_TRUE(pixel_is(image, kTopRight, under_panel(yellow)));
        EXPECT_TRUE(pixel_is(image, kBottomRight, under_panel(yellow)));
        EXPECT_EQ(surface->attaches(), 1);
        // The surface is given physical pixels: 400 × 300 at a ratio of 1, 800 × 600 at a ratio of
        // 2.
        EXPECT_EQ(surface->last_size(), scene.window->size() * scene.window->devicePixelRatio());

        // A redraw asked from another thread brings one more frame.
        const int before = surface->renders();
        // join() means that the request is complete before the wait starts, while the frame itself
        // comes from the event loop that process_until runs.
        std::thread([redraw = surface->redraw()] { redraw(); }).join();
        EXPECT_TRUE(process_until([&] { return surface->renders() > before; }, 10s));
        EXPECT_EQ(surface->detaches(), 0);
    }
    // The scene ended with the block above, so its window has let go of the surface by now,
    // exactly once.
    EXPECT_EQ(surface->detaches(), 1);
    EXPECT_EQ(surface->renders_after_detach(), 0);
}

// The player's own view lets a frame wait a moment for a starting video's first picture; a view
// that does not ask for it (a preview in a page) never holds a frame up.
TEST_F(VideoViewTest, OnlyAViewThatAsksForItWaitsForTheFirstPicture) {
    auto surface = std::make_shared<FakeSurface>();
    VideoView::set_surface(surface);
    Scene scene;
    ASSERT_NE(scene.window, nullptr);
    scene.window->grabWindow();
    ASSERT_GE(surface->renders(), 1);
    // At least one frame was drawn, so an empty list means that the view did not ask, not that it
    // had no chance to.
    EXPECT_TRUE(surface->waits().empty());

    scene.video()->setProperty("waitsForPicture", true);
    // Read after the property is set, so that the frame waited for is one drawn with the new
    // value.
    const int before = surface->renders();
    std::thread([redraw = surface->redraw()] { redraw(); }).join();
    ASSERT_TRUE(process_until([&] { return surface->renders() > before; }, 10s));
    const auto waits = surface->waits();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(waits.empty());
    for (const auto wait : waits) EXPECT_EQ(wait, VideoView::kPictureWait);
}

TEST_F(VideoViewTest, RedrawAskedAfterTheItemIsGoneTouchesNothing) {
    auto surface = std::make_shared<FakeSurface>();
    VideoView::set_surface(surface);
    Scene scene;
    ASSERT_NE(scene.window, nullptr);
    scene.window->grabWindow();
    ASSERT_EQ(surface->attaches(), 1);
    // A copy that outlives the item, like one a player may still hold when the view goes away.
    const std::function<void()> redraw = surface->redraw();
    // The item goes first; its renderer lets go of the surface at the scene's next frame, and a
    // redraw may still come in between.
    delete scene.video();
    std::thread([redraw] { redraw(); }).join();
    // Asks for the frame in which the scene drops the renderer of the deleted item; detach() is
    // expected from there.
    scene.window->update();
    EXPECT_TRUE(process_until([&] { return surface->detaches() == 1; }, 10s));
    const QImage image = scene.window->grabWindow();
    // With the item gone, the magenta of the window shows where the surface's yellow was.
    EXPECT_TRUE(pixel_is(image, kTopLeft, kWindow));
    EXPECT_EQ(surface->renders_after_detach(), 0);
}

TEST_F(VideoViewTest, WithoutAWorkingSurfaceTheWindowShowsThrough) {
    struct Case {
        const char* name;
        std::shared_ptr<FakeSurface> surface;
        std::vector<std::string> log;
    };
    // Having no surface is a normal state and logs nothing, while a refusal puts its own text in
    // the log once under the shell tag.
    const std::vector<Case> cases = {
        {"no surface", nullptr, {}},
        {"refused", std::make_shared<FakeSurface>("The video could not be drawn here."),
         {"[shell] The video could not be drawn here."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoView::set_surface(c.surface);
        // Declared outside the inner block so that it outlives the scene and also catches lines
        // logged while the window closes.
        LogCapture log;
        {
            Scene scene;
            ASSERT_NE(scene.window, nullptr);
            const QImage image = scene.window->grabWindow();
            EXPECT_TRUE(pixel_is(image, kTopLeft, kWindow));
            EXPECT_TRUE(pixel_is(image, kBottomRight, under_panel(kWindow)));
        }
        EXPECT_EQ(log.lines(), c.log);
        if (c.surface) {
            // One attempt per view: a refusal is not retried with each frame. As the attach
            // failed, there is nothing to render with and nothing to detach.
            EXPECT_EQ(c.surface->attaches(), 1);
            EXPECT_EQ(c.surface->renders(), 0);
            EXPECT_EQ(c.surface->detaches(), 0);
        }
    }
}

// ---- the real player

// A clip of `seconds` seconds, 320 × 240 at 25 frames a second: blue above, green below.
std::optional<QString> make_clip(const QString& path, int seconds) {
    // A green canvas with a blue box over the upper 120 of its 240 rows. The halves differ, so a
    // picture shown upside down is noticed, which a single colour would hide.
    const std::string source = "color=c=0x00ff00:s=320x240:r=25:d=" + std::to_string(seconds) +
                               ",drawbox=x=0:y=0:w=320:h=120:color=0x0000ff:t=fill";
    const std::filesystem::path clip = path.toStdString();
    const std::filesystem::path log = clip.string() + ".log";
    const int code = testing_support::clip_detail::run_program(
        {NORTAVINE_FFMPEG, "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264", "-pix_fmt",
         "yuv420p", clip.string()},
        log);
    // The result is the problem: a text when ffmpeg fails, with what it wrote to the log beside
    // the clip, and nullopt on success.
    if (code != 0)
        return QStringLiteral("ffmpeg failed (exit %1): ").arg(code) +
               QString::fromStdString(testing_support::clip_detail::read_text(log));
    return std::nullopt;
}

TEST_F(VideoViewTest, PlayerVideoShowsRightWayUpUnderTheOverlay) {
    // Removed with its contents at the end of the test. Declared before the player, so the player
    // is destroyed first and the clip is there as long as it may read it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = folder.filePath(QStringLiteral("halves.mp4"));
    const auto problem = make_clip(clip, 20);
    ASSERT_FALSE(problem) << problem->toStdString();

    MediaPlayerOptions options;
    // mpv then draws through its render API into the framebuffer it is given instead of opening a
    // window. The null audio output needs no sound device, and decoding in software needs no video
    // hardware.
    options.video_output = "libmpv";
    options.audio_output = "null";
    options.hardware_decoding = "no";
    auto created = create_media_player(options, nullptr);
    ASSERT_TRUE(created) << created.error();
    VideoView::set_surface(created->surface);
    {
        Scene scene;
        ASSERT_NE(scene.window, nullptr);
        PlayRequest request;
        request.url = clip.toStdString();
        request.origin = PlayOrigin::Household; // a file of its own
        auto started = created->player->play(IdentityState{}, request);
        ASSERT_TRUE(started) << started.error();
        // Play returning a value means that the request was accepted; the state is polled because
        // loading the clip goes on afterwards. A timeout prints the state and the player's error.
        ASSERT_TRUE(process_until([&] { return created->player->status().state == PlayerState::Playing; }, 20s))
            << "state " << static_cast<int>(created->player->status().state) << ": " << created->player->status().error;

        // The first frames may still be black: wait until the picture shows.
        const QColor blue(0, 0, 255), green(0, 255, 0);
        // Encoding to yuv420p and converting back shifts the colours by more than the default
        // tolerance of 4 allows for.
        constexpr int kYuvTolerance = 24;
        QImage image;
        // Either colour ends the wait, so an upside-down picture fails at once in the checks below
        // with the colour found, instead of after 20 seconds. The result is ignored because those
        // checks also cover a timeout.
        process_until(
            [&] {
                image = scene.window->grabWindow();
                return close_to(image.pixelColor(kTopLeft), blue, kYuvTolerance) ||
                       close_to(image.pixelColor(kTopLeft), green, kYuvTolerance);
            },
            20s);
        EXPECT_TRUE(pixel_is(image, kTopLeft, blue, kYuvTolerance));
        EXPECT_TRUE(pixel_is(image, kBottomLeft, green, kYuvTolerance));
        EXPECT_TRUE(pixel_is(image, kTopRight, under_panel(blue), kYuvTolerance));
        EXPECT_TRUE(pixel_is(image, kBottomRight, under_panel(green), kYuvTolerance));
        // Stops playback while the window and its view still exist; the scene goes at the end of
        // this block.
        created->player->command(player_command::Stop{});
    }
    // Done here and not left to TearDown, which runs after the local player has been destroyed.
    VideoView::set_surface(nullptr);
}

} // namespace
} // namespace nortavine::desktop

// The Qt application and its renderer are set up before the tests run, because the graphics API
// has to be chosen before the first window is made.
int main(int argc, char** argv) {
    // On the X server run_with_xvfb.sh starts, drawn with OpenGL (Mesa's software renderer).
    nortavine::desktop::scene_support::qt_app(
        {"desktop_video_tests", false, nortavine::desktop::scene_support::QtAppSetup::Renderer::OpenGL});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
