import QtQuick
import Nortavine

// A skeleton row: a short title bar over a strip of nine poster-shaped cards, 48 in from the left;
// cards past the page's right edge are cut off by the page, never wrapped.
Item {
    id: row

    required property int index

    readonly property alias strip: strip

    implicitHeight: PageStateLayout.skeletonRowHeight(Theme.cardScale)
    height: implicitHeight

    Rectangle {
        objectName: "titleBar"
        x: 48
        width: 200
        height: 20
        radius: 10
        color: Theme.surface
    }

    Row {
        id: strip
        objectName: "strip"
        x: 48
        y: 20 + 14
        spacing: 18
        Repeater {
            model: 9
            delegate: PlaceholderCard {}
        }
    }
}
