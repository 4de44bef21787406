#include "video_view.hpp"

#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickOpenGLUtils>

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

// Lives on the scene graph's render thread; made and destroyed there with the context current.
class VideoRenderer final : public QQuickFramebufferObject::Renderer {
public:
    VideoRenderer(std::shared_ptr<VideoSurfaceService> surface, QPointer<VideoView> item) {
        if (!surface) return;
        // Called on the player's thread: the repaint is queued to the UI thread, where the item
        // is looked at only if it still exists.
        auto redraw = [item] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [item] {
                    if (item) item->update();
                },
                Qt::QueuedConnection);
        };
        auto attached = surface->attach(&gl_proc_address, nullptr, std::move(redraw));
        if (!attached) {
            kLog.error(attached.error());
            return;
        }
        surface_ = std::move(surface);
    }

    ~VideoRenderer() override {
        if (surface_) surface_->detach();
    }

    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    void render() override {
        QOpenGLFramebufferObject* target = framebufferObject();
        if (surface_) {
            // Drawn the right way up as it is: Qt Quick shows the framebuffer unmirrored.
            surface_->render(static_cast<int>(target->handle()), target->width(), target->height());
        } else {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        // The surface leaves OpenGL state of its own behind; the scene graph expects its own.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    std::shared_ptr<VideoSurfaceService> surface_; // set only while attached
};

} // namespace

VideoView::VideoView(QQuickItem* parent) : QQuickFramebufferObject(parent) {}

void VideoView::set_surface(std::shared_ptr<VideoSurfaceService> surface) {
    const std::lock_guard lock(g_surface_lock);
    g_surface = std::move(surface);
}

std::shared_ptr<VideoSurfaceService> VideoView::surface() {
    const std::lock_guard lock(g_surface_lock);
    return g_surface;
}

QQuickFramebufferObject::Renderer* VideoView::createRenderer() const {
    // The scene graph calls this while the UI thread waits for it, so the item may be read here.
    return new VideoRenderer(surface(), QPointer<VideoView>(const_cast<VideoView*>(this)));
}

} // namespace nortavine::desktop
