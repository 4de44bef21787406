#include "frame/video_view.hpp"

#include "app/queued_call.hpp"
#include "app/thread_marks.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QRunnable>

#include <mutex>
#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

std::mutex g_surface_lock;
std::shared_ptr<VideoSurfaceService> g_surface; // guarded by g_surface_lock

void* gl_proc_address(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

} // namespace

// What draws the picture, on the scene graph's render thread with the window's OpenGL context
// current. `sync` runs there while the UI thread waits, so it may read the item; `draw` runs in
// each frame's pass right after the frame is cleared; `release` lets the surface go, also there.
class VideoDrawer {
public:
    explicit VideoDrawer(QPointer<VideoView> item) : item_(std::move(item)) {}

    void sync(const VideoView& item, const QQuickWindow& window) {
        shown_ = item.isVisible() && item.opacity() > 0;
        waits_ = item.waitsForPicture();
        const qreal ratio = window.effectiveDevicePixelRatio();
        width_ = static_cast<int>(window.width() * ratio + 0.5);
        height_ = static_cast<int>(window.height() * ratio + 0.5);
    }

    void draw(QQuickWindow& window) {
        if (!shown_ || width_ <= 0 || height_ <= 0) return;
        if (!tried_) attach();
        if (!surface_) return;
        // What the frame recorded so far (its clear, the uploads of what it shows) goes to OpenGL
        // here: a wait for the picture comes after it, so that both happen at once.
        window.beginExternalCommands();
        if (waits_) surface_->wait_for_picture(VideoView::kPictureWait);
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        GLint target = 0;
        gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        // The scene graph's state (scissor, depth, blending) must not clip or tint the picture.
        QQuickOpenGLUtils::resetOpenGLState();
        surface_->render(static_cast<int>(target), width_, height_);
        // The surface leaves OpenGL state of its own behind; the scene graph expects its own.
        QQuickOpenGLUtils::resetOpenGLState();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        window.endExternalCommands();
    }

    void release() {
        if (surface_) surface_->detach();
        surface_.reset();
    }

private:
    void attach() {
        tried_ = true;
        auto surface = VideoView::surface();
        if (!surface) return;
        // Called on the player's thread: the repaint is queued to the UI thread, where the item
        // is looked at only if it still exists.
        auto redraw = [item = item_] {
            post_to_ui_thread([item] {
                if (item && item->window()) item->window()->update();
            });
        };
        auto attached = surface->attach(&gl_proc_address, nullptr, std::move(redraw));
        if (!attached) {
            kLog.error(attached.error());
            return;
        }
        surface_ = std::move(surface);
    }

    QPointer<VideoView> item_;
    std::shared_ptr<VideoSurfaceService> surface_; // set only while attached
    bool tried_ = false;
    bool shown_ = false;
    bool waits_ = false;
    int width_ = 0;
    int height_ = 0;
};

namespace {

// Lets a drawer's surface go on the render thread, where its OpenGL objects live. Made on the UI
// thread and handed to the render thread through the window's job list (marked).
class ReleaseDrawer final : public QRunnable {
public:
    explicit ReleaseDrawer(std::shared_ptr<VideoDrawer> drawer) : drawer_(std::move(drawer)) {
        thread_marks::release(this);
    }
    void run() override {
        thread_marks::acquire(this);
        drawer_->release();
    }

private:
    std::shared_ptr<VideoDrawer> drawer_;
};

} // namespace

// The item is read on the render thread in `sync` while the UI thread waits; its turns on either
// side are marked.
VideoView::VideoView(QQuickItem* parent) : QQuickItem(parent) { thread_marks::release(this); }

VideoView::~VideoView() {
    thread_marks::acquire(this);
    drop_drawer();
}

void VideoView::setWaitsForPicture(bool waits) {
    const thread_marks::Turn turn(this);
    if (waits == waits_for_picture_) return;
    waits_for_picture_ = waits;
    emit waitsForPictureChanged();
}

void VideoView::set_surface(std::shared_ptr<VideoSurfaceService> surface) {
    const std::lock_guard lock(g_surface_lock);
    g_surface = std::move(surface);
}

std::shared_ptr<VideoSurfaceService> VideoView::surface() {
    const std::lock_guard lock(g_surface_lock);
    return g_surface;
}

void VideoView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) follow(value.window);
    // Shown or hidden: the next frame draws the picture or leaves it out.
    if (change == ItemVisibleHasChanged && window_) window_->update();
}

void VideoView::follow(QQuickWindow* window) {
    if (window == window_) return;
    drop_drawer();
    window_ = window;
    if (!window) return;
    drawer_ = std::make_shared<VideoDrawer>(QPointer<VideoView>(this));
    // Both on the render thread: the first while the UI thread waits, so the item can be read.
    auto sync = [this, drawer = drawer_, w = window] {
        const thread_marks::Turn turn(this);
        drawer->sync(*this, *w);
    };
    sync_ = connect(window, &QQuickWindow::beforeSynchronizing, this, thread_marks::marked(std::move(sync)),
                    Qt::DirectConnection);
    draw_ = connect(window, &QQuickWindow::beforeRenderPassRecording, this,
                    thread_marks::marked([drawer = drawer_, w = window] { drawer->draw(*w); }), Qt::DirectConnection);
    // The window's OpenGL context goes away: the surface goes with it, still on the render thread.
    // This stays connected while the window lives, also after the item went: a window closing with
    // the item in it may never run the release job below.
    connect(window, &QQuickWindow::sceneGraphInvalidated, window,
            thread_marks::marked([drawer = drawer_] { drawer->release(); }), Qt::DirectConnection);
    window->update();
}

void VideoView::releaseResources() { drop_drawer(); }

void VideoView::drop_drawer() {
    if (!drawer_) return;
    disconnect(sync_);
    disconnect(draw_);
    if (window_) {
        window_->scheduleRenderJob(new ReleaseDrawer(drawer_), QQuickWindow::BeforeSynchronizingStage);
        window_->update();
    }
    drawer_.reset();
    window_.clear();
}

} // namespace nortavine::desktop
