import QtQuick
import QtQuick.Shapes
import Nortavine

// Paints one brush (a value of Brushes) over the item, a rectangle with corners rounded by
// `radius`. A linear brush runs along the line Brushes.linearLine works out for its angle and the
// item's size, a radial one over Brushes.radialCircle; beyond the first and last stops the
// gradient keeps their colours. Brushes of up to four stops.
//
// A linear brush that runs straight down, up, across, with its stops on the line, is a plain
// rectangle's gradient: cheap to make and to draw, with smooth corners. A square-cornered radial
// brush (a glow over a band or a page) is, with Qt's OpenGL renderer, a mesh of coloured vertices
// (RadialBrushFill): as cheap to draw, and nothing to fill first each time it is made. Any other
// one is a shape (made only then), smoothed by multisampling on hardware renderers.
Item {
    id: fill
    property var brush: null
    property real radius: 0

    readonly property var axisFill: Brushes.axisGradient(brush)
    readonly property bool plain: axisFill.axis !== ""
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))
    readonly property bool meshed: !!brush && brush.shape === "radial" && r === 0
                                   && GraphicsInfo.api === GraphicsInfo.OpenGL

    // Stop i of the brush; a brush of fewer stops repeats its last one, which paints the same.
    function stopAt(i) {
        const stops = brush && brush.stops ? brush.stops : []
        if (stops.length === 0)
            return { color: "transparent", position: 0 }
        return stops[Math.min(i, stops.length - 1)]
    }
    // A square-cornered plain gradient covers only the stretch where it paints anything (a scrim
    // clear over part of the item leaves that part out); a rounded one keeps its whole shape.
    readonly property real spanStart: plain && r === 0 ? axisFill.start : 0
    readonly property real spanEnd: plain && r === 0 ? axisFill.end : 1
    readonly property bool across: axisFill.axis === "horizontal"

    // Where stop i lies along the rectangle's own gradient, which runs down or right over the
    // painted stretch.
    function plainPosition(i) {
        const p = stopAt(i).position
        const q = axisFill.reversed ? 1 - p : p
        const length = spanEnd - spanStart
        return length > 0 ? Math.max(0, Math.min(1, (q - spanStart) / length)) : q
    }

    Rectangle {
        objectName: "plainFill"
        visible: fill.plain && fill.spanEnd > fill.spanStart
        x: fill.across ? fill.width * fill.spanStart : 0
        y: fill.across ? 0 : fill.height * fill.spanStart
        width: fill.across ? fill.width * (fill.spanEnd - fill.spanStart) : fill.width
        height: fill.across ? fill.height : fill.height * (fill.spanEnd - fill.spanStart)
        radius: fill.r
        gradient: Gradient {
            orientation: fill.across ? Gradient.Horizontal : Gradient.Vertical
            GradientStop { position: fill.plainPosition(0); color: fill.stopAt(0).color }
            GradientStop { position: fill.plainPosition(1); color: fill.stopAt(1).color }
            GradientStop { position: fill.plainPosition(2); color: fill.stopAt(2).color }
            GradientStop { position: fill.plainPosition(3); color: fill.stopAt(3).color }
        }
    }

    Loader {
        objectName: "meshFill"
        active: fill.meshed
        anchors.fill: parent
        sourceComponent: RadialBrushFill { brush: fill.brush }
    }

    Loader {
        objectName: "shapeFill"
        active: !!fill.brush && !fill.plain && !fill.meshed
        anchors.fill: parent
        sourceComponent: Shape {
            id: shape

            readonly property bool radial: !!fill.brush && fill.brush.shape === "radial"
            readonly property var line: Brushes.linearLine(fill.brush ? fill.brush.angle : 180, fill.width, fill.height)
            readonly property var circle: Brushes.radialCircle(fill.width, fill.height)

            // A square-cornered radial brush (a glow over a whole band or page) on a renderer
            // other than OpenGL changes slowly across the item: it is drawn once at half the size
            // and stretched smoothly, not worked out again for every pixel of every frame.
            readonly property bool stretched: radial && fill.r === 0
            // Hardware renderers need multisampling for smooth curved edges.
            layer.enabled: (fill.r > 0 || stretched) && GraphicsInfo.api !== GraphicsInfo.Software
            layer.samples: stretched ? 0 : 4
            layer.smooth: true
            layer.textureSize: stretched ? Qt.size(Math.max(1, Math.ceil(fill.width / 2)), Math.max(1, Math.ceil(fill.height / 2)))
                                         : Qt.size(0, 0)

            property LinearGradient linearGradient: LinearGradient {
                x1: shape.line.x1
                y1: shape.line.y1
                x2: shape.line.x2
                y2: shape.line.y2
                GradientStop { position: fill.stopAt(0).position; color: fill.stopAt(0).color }
                GradientStop { position: fill.stopAt(1).position; color: fill.stopAt(1).color }
                GradientStop { position: fill.stopAt(2).position; color: fill.stopAt(2).color }
                GradientStop { position: fill.stopAt(3).position; color: fill.stopAt(3).color }
            }
            property RadialGradient radialGradient: RadialGradient {
                centerX: shape.circle.centerX
                centerY: shape.circle.centerY
                centerRadius: shape.circle.radius
                focalX: shape.circle.centerX
                focalY: shape.circle.centerY
                focalRadius: 0
                GradientStop { position: fill.stopAt(0).position; color: fill.stopAt(0).color }
                GradientStop { position: fill.stopAt(1).position; color: fill.stopAt(1).color }
                GradientStop { position: fill.stopAt(2).position; color: fill.stopAt(2).color }
                GradientStop { position: fill.stopAt(3).position; color: fill.stopAt(3).color }
            }

            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                // Qt's hardware renderer skips a fill whose colour is transparent even when it has a
                // gradient: the colour must be opaque for the gradient to show.
                fillColor: fill.brush ? "#FF000000" : "transparent"
                fillGradient: fill.brush ? (shape.radial ? shape.radialGradient : shape.linearGradient) : null
                startX: fill.r
                startY: 0
                PathLine { x: fill.width - fill.r; y: 0 }
                PathArc { x: fill.width; y: fill.r; radiusX: fill.r; radiusY: fill.r }
                PathLine { x: fill.width; y: fill.height - fill.r }
                PathArc { x: fill.width - fill.r; y: fill.height; radiusX: fill.r; radiusY: fill.r }
                PathLine { x: fill.r; y: fill.height }
                PathArc { x: 0; y: fill.height - fill.r; radiusX: fill.r; radiusY: fill.r }
                PathLine { x: 0; y: fill.r }
                PathArc { x: fill.r; y: 0; radiusX: fill.r; radiusY: fill.r }
            }
        }
    }
}
