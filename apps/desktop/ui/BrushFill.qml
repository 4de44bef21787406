import QtQuick
import QtQuick.Shapes
import Nortavine

// Paints one brush (a value of Brushes) over the item, a rectangle with corners rounded by
// `radius`. A linear brush runs along the line Brushes.linearLine works out for its angle and the
// item's size, a radial one over Brushes.radialCircle; beyond the first and last stops the
// gradient keeps their colours. Brushes of up to four stops.
Shape {
    id: fill
    property var brush: null
    property real radius: 0

    readonly property bool radial: !!brush && brush.shape === "radial"
    readonly property var line: Brushes.linearLine(brush ? brush.angle : 180, width, height)
    readonly property var circle: Brushes.radialCircle(width, height)
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    // Stop i of the brush; a brush of fewer stops repeats its last one, which paints the same.
    function stopAt(i) {
        const stops = brush && brush.stops ? brush.stops : []
        if (stops.length === 0)
            return { color: "transparent", position: 0 }
        return stops[Math.min(i, stops.length - 1)]
    }

    // Hardware renderers need multisampling for smooth curved edges.
    layer.enabled: r > 0 && GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    property LinearGradient linearGradient: LinearGradient {
        x1: fill.line.x1
        y1: fill.line.y1
        x2: fill.line.x2
        y2: fill.line.y2
        GradientStop { position: fill.stopAt(0).position; color: fill.stopAt(0).color }
        GradientStop { position: fill.stopAt(1).position; color: fill.stopAt(1).color }
        GradientStop { position: fill.stopAt(2).position; color: fill.stopAt(2).color }
        GradientStop { position: fill.stopAt(3).position; color: fill.stopAt(3).color }
    }
    property RadialGradient radialGradient: RadialGradient {
        centerX: fill.circle.centerX
        centerY: fill.circle.centerY
        centerRadius: fill.circle.radius
        focalX: fill.circle.centerX
        focalY: fill.circle.centerY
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
        fillGradient: fill.brush ? (fill.radial ? fill.radialGradient : fill.linearGradient) : null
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
