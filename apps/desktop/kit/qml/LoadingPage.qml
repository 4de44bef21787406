import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Nortavine

// The page shown while a page other than For you loads and none of its regions has arrived: the
// page's background with one 44 x 44 spinner in its centre. The spinner is the toolkit's busy
// indicator drawn as a turning accent arc over a faint ring, so it reads on the dark page from
// across the room. No focus, no keys.
Rectangle {
    id: page

    property Item host: null

    readonly property alias spinner: spinner

    color: Theme.bg

    BusyIndicator {
        id: spinner
        objectName: "spinner"
        x: (page.width - 44) / 2
        y: (page.height - 44) / 2
        width: 44
        height: 44
        padding: 0
        running: true
        Accessible.role: Accessible.ProgressBar

        contentItem: Item {
            implicitWidth: 44
            implicitHeight: 44

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 4
                border.color: "#24FFFFFF"
            }

            Shape {
                id: arc
                anchors.fill: parent
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.samples: 4
                ShapePath {
                    strokeWidth: 4
                    strokeColor: Theme.accent
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 22
                        centerY: 22
                        radiusX: 20
                        radiusY: 20
                        startAngle: -90
                        sweepAngle: 100
                    }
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
}
