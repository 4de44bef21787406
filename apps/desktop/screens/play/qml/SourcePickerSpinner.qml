import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Nortavine

// The picker's loading strip: a 34 × 34 spinner centred in a row 34 high, a turning accent arc
// over a faint ring.
Item {
    id: strip
    implicitHeight: 34

    BusyIndicator {
        id: spinner
        objectName: "spinner"
        x: Math.max(strip.width - 34, 0) / 2
        width: 34
        height: 34
        padding: 0
        running: true
        Accessible.role: Accessible.ProgressBar

        contentItem: Item {
            implicitWidth: 34
            implicitHeight: 34

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "#00000000"
                border.width: 3
                border.color: "#24FFFFFF"
            }

            Shape {
                anchors.fill: parent
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.samples: 4
                ShapePath {
                    strokeWidth: 3
                    strokeColor: Theme.accent
                    fillColor: "#00000000"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 17
                        centerY: 17
                        radiusX: 15.5
                        radiusY: 15.5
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
