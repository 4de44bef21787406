import QtQuick
import Nortavine

// The guide's 420 × 236 preview box: a rounded frame with a hairline, filled with the surface
// colour until a preview plays and see-through while one does, so the video drawn under the
// window shows in it. It holds the placeholder while nothing plays and the status label while a
// preview does. It writes its window rectangle into `PreviewArea` when it is made and whenever it
// or anything it sits in moves, and follows it frame by frame while inline video plays.
Rectangle {
    id: box
    objectName: "guidePreviewBox"

    property Item page: null
    readonly property bool playing: !!page && page.previewPlaying

    width: GuidePreviewRules.previewWidth
    height: GuidePreviewRules.previewHeight
    radius: 12
    color: playing ? "transparent" : Theme.surface
    border.width: 1
    border.color: "#14FFFFFF"

    function publishPreviewArea() {
        if (!box.Window.window) return
        const corner = box.mapToItem(null, 0, 0)
        PreviewArea.x = corner.x
        PreviewArea.y = corner.y
        PreviewArea.width = box.width
        PreviewArea.height = box.height
    }

    // Every item up the tree: a move of any of them moves the box in the window. The connections
    // go with the box when it is destroyed.
    function watchAncestors() {
        for (let item = box; item; item = item.parent) {
            item.xChanged.connect(box, box.publishPreviewArea)
            item.yChanged.connect(box, box.publishPreviewArea)
        }
        publishPreviewArea()
    }
    Component.onCompleted: watchAncestors()
    Window.onWindowChanged: publishPreviewArea()

    FrameAnimation {
        running: PreviewArea.active && box.visible && !!box.Window.window
        onTriggered: box.publishPreviewArea()
    }

    Loader {
        objectName: "placeholderSlot"
        anchors.fill: parent
        active: !box.playing
        sourceComponent: GuidePreviewPlaceholder {}
    }

    Loader {
        objectName: "statusSlot"
        anchors.fill: parent
        active: box.playing
        sourceComponent: GuidePreviewStatus { status: box.page ? box.page.previewStatus : "" }
    }
}
