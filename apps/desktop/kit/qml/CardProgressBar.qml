import QtQuick
import Nortavine

// How much of a title has been watched: a thin bar 12 px above the artwork's bottom edge. The fill
// is not clamped to the track: a progress above 1 runs past it, up to the card's edge.
Rectangle {
    id: track
    objectName: "track"
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0

    x: 10
    y: areaHeight - 12
    width: areaWidth - 20
    height: 4
    radius: 2
    color: "#33FFFFFF"

    Rectangle {
        objectName: "fill"
        width: Math.min((track.areaWidth - 20) * (track.card ? track.card.progress : 0), track.areaWidth - 10)
        height: 4
        radius: 2
        color: Theme.accent
    }
}
