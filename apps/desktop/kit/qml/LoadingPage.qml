import QtQuick
import Nortavine

// The page shown while a page other than For you loads and none of its regions has arrived: the
// page's background with one 44 x 44 spinner in its centre, a turning accent arc over a faint
// ring, so it reads on the dark page from across the room. The arc is painted once and turned.
// No focus, no keys.
Rectangle {
    id: page

    property Item host: null

    readonly property alias spinner: spinner

    color: Theme.bg

    Item {
        id: spinner
        objectName: "spinner"

        property bool running: true

        x: (page.width - 44) / 2
        y: (page.height - 44) / 2
        width: 44
        height: 44
        Accessible.role: Accessible.ProgressBar

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 4
            border.color: "#24FFFFFF"
        }

        Canvas {
            id: arc
            anchors.fill: parent
            property color arcColour: Theme.accent
            onArcColourChanged: requestPaint()
            // A quarter turn and a bit, from the top clockwise, with round ends.
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 4
                ctx.lineCap = "round"
                ctx.strokeStyle = arcColour
                ctx.beginPath()
                ctx.arc(22, 22, 20, -Math.PI / 2, -Math.PI / 2 + 100 * Math.PI / 180, false)
                ctx.stroke()
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
                running: spinner.running && spinner.visible
            }
        }
    }
}
