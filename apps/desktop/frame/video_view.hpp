// The player's video inside the Qt Quick scene: the player's surface (VideoSurface@1) draws the
// picture straight into the window's frame, after the frame is cleared and before any item, so
// everything the screens show lies over it.
//
// Drawing into the frame itself, not into a texture of its own that the scene then copies into the
// frame, spares a whole-window copy on every frame: with a software renderer that is most of what
// a frame of a playing video costs. The picture always fills the window (the item is meant to fill
// it; previews show it through a cut-out of the page).
//
// The application hands the surface over once at start-up; every VideoView made after that draws
// it. Without a surface, or when the surface refuses to attach, nothing is drawn and the window
// shows through. A hidden view draws nothing.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace nortavine {
class VideoSurfaceService;
}

namespace nortavine::desktop {

class VideoDrawer;

class VideoView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Whether a frame drawn while a video starts waits a moment (at most kPictureWait) for its
    // first picture: the screen before it stays a few milliseconds longer and the video then
    // shows at once, rather than black, or a frame later. For the player's own view, not for a
    // preview in a page, whose animations must not halt.
    Q_PROPERTY(bool waitsForPicture READ waitsForPicture WRITE setWaitsForPicture NOTIFY waitsForPictureChanged)

public:
    static constexpr std::chrono::milliseconds kPictureWait{80};

    explicit VideoView(QQuickItem* parent = nullptr);
    ~VideoView() override;

    bool waitsForPicture() const { return waits_for_picture_; }
    void setWaitsForPicture(bool waits);

    // The surface the views draw from now on (none: they draw nothing). Any thread.
    static void set_surface(std::shared_ptr<VideoSurfaceService> surface);
    static std::shared_ptr<VideoSurfaceService> surface();

signals:
    void waitsForPictureChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void releaseResources() override;

private:
    void follow(QQuickWindow* window);
    void drop_drawer();

    QPointer<QQuickWindow> window_;
    std::shared_ptr<VideoDrawer> drawer_; // lives on the render thread's side; released there
    QMetaObject::Connection sync_, draw_;
    bool waits_for_picture_ = false;
};

} // namespace nortavine::desktop
