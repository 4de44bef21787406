// The player's video inside the Qt Quick scene: an item that the player's surface (VideoSurface@1)
// draws into through OpenGL, below whatever the screens put over it.
//
// The application hands the surface over once at start-up; every VideoView made after that draws
// it. Without a surface, or when the surface refuses to attach, the item stays transparent.
#pragma once

#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nortavine {
class VideoSurfaceService;
}

namespace nortavine::desktop {

class VideoView : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit VideoView(QQuickItem* parent = nullptr);

    // The surface the views draw from now on (none: they draw nothing). Any thread.
    static void set_surface(std::shared_ptr<VideoSurfaceService> surface);
    static std::shared_ptr<VideoSurfaceService> surface();

    // Called by the scene graph on its render thread, with the OpenGL context current.
    Renderer* createRenderer() const override;
};

} // namespace nortavine::desktop
