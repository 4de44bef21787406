import QtQuick
import Nortavine

// How much of the programme on now has passed: a 4 px track as wide as the information column
// (at most 360) with the accent fill over `fraction` of it. Not exposed to accessibility.
Rectangle {
    id: track
    objectName: "guideLiveProgressBar"

    property real columnWidth: 0
    property real fraction: 0

    width: GuidePreviewRules.progressTrackWidth(columnWidth)
    height: 4
    radius: 2
    color: "#14FFFFFF"
    Accessible.ignored: true

    Rectangle {
        objectName: "progressFill"
        x: 0
        y: 0
        width: GuidePreviewRules.progressFillWidth(track.width, track.fraction)
        height: 4
        radius: 2
        color: Theme.accent
    }
}
