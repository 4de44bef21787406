import QtQuick
import Nortavine

// While a preview plays inside a page, the window is see-through for the video: these four
// panels paint the window's background everywhere but the preview's rectangle (`PreviewArea`).
// A panel whose size comes out zero or negative paints nothing.
Item {
    id: panels
    property real windowWidth: 0
    property real windowHeight: 0

    Rectangle {
        objectName: "cutoutAbove"
        x: 0
        y: 0
        width: panels.windowWidth
        height: Math.max(0, PreviewArea.y)
        color: Theme.bg
    }
    Rectangle {
        objectName: "cutoutBelow"
        x: 0
        y: PreviewArea.y + PreviewArea.height
        width: panels.windowWidth
        height: Math.max(0, panels.windowHeight - (PreviewArea.y + PreviewArea.height))
        color: Theme.bg
    }
    Rectangle {
        objectName: "cutoutLeft"
        x: 0
        y: PreviewArea.y
        width: Math.max(0, PreviewArea.x)
        height: Math.max(0, PreviewArea.height)
        color: Theme.bg
    }
    Rectangle {
        objectName: "cutoutRight"
        x: PreviewArea.x + PreviewArea.width
        y: PreviewArea.y
        width: Math.max(0, panels.windowWidth - (PreviewArea.x + PreviewArea.width))
        height: Math.max(0, PreviewArea.height)
        color: Theme.bg
    }
}
