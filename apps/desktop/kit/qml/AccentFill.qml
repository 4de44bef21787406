import QtQuick
import QtQuick.Shapes
import Nortavine

// A rounded rectangle (or circle) filled with the accent gradient at 135 degrees: from the top-left
// corner (the brightened accent) to the bottom-right corner (the darkened accent).
Shape {
    id: fill
    property real radius: 0

    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))
    readonly property var stops: Theme.accentGradient && Theme.accentGradient.length === 2
                                 ? Theme.accentGradient : [Theme.accent, Theme.accent]
    // The gradient line of a 135 degree gradient crosses the centre towards the bottom right and
    // is long enough for both corners to sit on its ends.
    readonly property real half: (width + height) / 4

    // Hardware renderers need multisampling for smooth curved edges.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: fill.width / 2 - fill.half
            y1: fill.height / 2 - fill.half
            x2: fill.width / 2 + fill.half
            y2: fill.height / 2 + fill.half
            GradientStop { position: 0; color: fill.stops[0] }
            GradientStop { position: 1; color: fill.stops[1] }
        }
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
