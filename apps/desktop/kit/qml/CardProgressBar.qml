import QtQuick
import Nortavine

// How much of a title has been watched: a thin bar 12 px above the artwork's bottom edge. The fill
// is not clamped to the track: a progress above 1 runs past it, up to the card's edge.
Item {
    id: bar
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0

    Rectangle {
        objectName: "track"
        x: 10
        y: bar.areaHeight - 12
        width: bar.areaWidth - 20
        height: 4
        radius: 2
        color: "#33FFFFFF"

        Rectangle {
            objectName: "fill"
            width: Math.min((bar.areaWidth - 20) * (bar.card ? bar.card.progress : 0), bar.areaWidth - 10)
            height: 4
            radius: 2
            color: Theme.accent
        }
    }
}
