import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Nortavine

// The player's loading spinner: the toolkit's busy indicator, 56 x 56, drawn as a turning accent
// arc over a faint ring on a dark disc, so it reads over any picture from across the room.
BusyIndicator {
    id: spinner
    objectName: "spinner"
    width: 56
    height: 56
    padding: 0
    running: true
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Loading"

    contentItem: Item {
        implicitWidth: 56
        implicitHeight: 56

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "#8C000000"
            border.width: 5
            border.color: "#2EFFFFFF"
        }

        Shape {
            anchors.fill: parent
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.samples: 4
            ShapePath {
                strokeWidth: 5
                strokeColor: Theme.accent
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 28
                    centerY: 28
                    radiusX: 25.5
                    radiusY: 25.5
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
