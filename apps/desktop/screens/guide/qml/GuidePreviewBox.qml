import QtQuick
import Nortavine

// The guide's 420 × 236 preview box: a rounded frame with a hairline, filled with the surface
// colour until a preview plays and see-through while one does, so the video drawn under the
// window shows in it. It holds the placeholder while nothing plays and the status label while a
// preview does, with the player's sentence over it when the channel's stream failed. It writes
// its window rectangle into `PreviewArea` when it is made and whenever it or anything it sits in
// moves, and follows it frame by frame while inline video plays.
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

    // The whole rectangle at once, and only once the box has its size: a box still being laid out
    // (a page made anew on Back from the player) would tell the video to fill the window for a
    // moment. A box on its way out (its page left for the player) tells nothing.
    function publishPreviewArea() {
        if (!box || !box.Window.window || !(box.width > 0) || !(box.height > 0)) return
        const corner = box.mapToItem(null, 0, 0)
        PreviewArea.place(corner.x, corner.y, box.width, box.height)
    }

    // Every item up the tree: a move of any of them moves the box in the window. The items above
    // the page outlive it, so the box lets go of them when it goes.
    // Moves of several of them in one turn (a layout) are told once, where the box ends up.
    function schedulePublish() { if (box) Qt.callLater(box.publishPreviewArea) }
    // The items watched and the handler they were given: while the box is being taken down its
    // own names may already be gone, so it lets go with what it kept.
    property var watched: []
    property var publishLater: null
    function watchAncestors() {
        if (!box) return
        const handler = box.schedulePublish
        const items = []
        for (let item = box; item; item = item.parent) {
            item.xChanged.connect(handler)
            item.yChanged.connect(handler)
            items.push(item)
        }
        publishLater = handler
        watched = items
        publishPreviewArea()
    }
    function releaseAncestors() {
        const handler = publishLater
        const items = watched
        publishLater = null
        watched = []
        if (!handler || !items) return
        for (const item of items) {
            if (!item || !item.xChanged || !item.yChanged) continue
            item.xChanged.disconnect(handler)
            item.yChanged.disconnect(handler)
        }
    }
    // Once the page has placed its pieces: the box's first place is its laid-out one.
    Component.onCompleted: Qt.callLater(box.watchAncestors)
    Component.onDestruction: releaseAncestors()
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

    Loader {
        objectName: "messageSlot"
        anchors.fill: parent
        active: box.playing && !!box.page && box.page.previewMessage !== ""
        sourceComponent: GuidePreviewMessage { text: box.page ? box.page.previewMessage : "" }
    }
}
