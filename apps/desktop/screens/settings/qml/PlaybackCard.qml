import QtQuick
import Nortavine

// A card of the playback and subtitles pages: the surface colour, a 1 px hairline border, corner
// radius 18, its blocks stacked inside with 6 above the first and 6 below the last. It is as tall
// as its blocks + 12; its children go into the stack.
Rectangle {
    id: card

    default property alias blocks: stack.data
    readonly property alias stack: stack

    implicitHeight: stack.implicitHeight
    height: implicitHeight
    color: Theme.surface
    border.width: 1
    border.color: "#14FFFFFF"
    radius: 18

    Column {
        id: stack
        width: card.width
        topPadding: 6
        bottomPadding: 6
    }
}
