import QtQuick
import Nortavine

// The vertical scroll bar of a page's scrolling area, laid over its right edge: a thin rounded
// handle as long as the visible share of the content, shown while the area moves or the pointer
// is on it, faded out at rest; nothing when everything fits. Dragging the handle scrolls. Give it
// the area as `flickable` and place it as the area's sibling (the area's own children scroll with
// its content).
Item {
    id: bar

    property Flickable flickable: null

    readonly property real share: flickable && flickable.contentHeight > 0
                                  ? Math.min(1, flickable.height / flickable.contentHeight) : 1
    readonly property bool needed: share < 1
    readonly property bool active: needed && (flickable.moving || touch.containsMouse || touch.pressed)

    x: flickable ? flickable.x + flickable.width - width : 0
    y: flickable ? flickable.y : 0
    width: 10
    height: flickable ? flickable.height : 0
    visible: needed && flickable.visible

    Rectangle {
        id: handle
        objectName: "scrollHandle"
        x: 2
        y: bar.flickable ? Math.max(0, Math.min(bar.height - height, bar.flickable.visibleArea.yPosition * bar.height)) : 0
        width: 6
        height: Math.max(24, bar.share * bar.height)
        radius: 3
        color: touch.pressed ? "#B3FFFFFF" : "#80FFFFFF"
        opacity: bar.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: bar.active ? 0 : 450; easing.type: Easing.Linear } }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        property real grabOffset: 0
        onPressed: mouse => {
            grabOffset = mouse.y >= handle.y && mouse.y < handle.y + handle.height ? mouse.y - handle.y : handle.height / 2
            follow(mouse.y)
        }
        onPositionChanged: mouse => { if (pressed) follow(mouse.y) }
        function follow(at) {
            const f = bar.flickable
            const travel = bar.height - handle.height
            if (travel <= 0) return
            const fraction = Math.max(0, Math.min(1, (at - grabOffset) / travel))
            f.contentY = f.originY + fraction * (f.contentHeight - f.height)
        }
    }
}
