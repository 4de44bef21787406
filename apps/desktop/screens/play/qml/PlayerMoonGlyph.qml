import QtQuick
import QtQuick.Shapes

// The night-mode icon: a crescent moon outlined on the 24 x 24 grid of the shared icons, scaled to
// `size`. Decoration only.
Item {
    id: glyph
    property color color: "#FFFFFFFF"
    property real size: 24
    property real strokeWidth: 1.8

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: glyph.size / 24
        transformOrigin: Item.TopLeft
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4
        ShapePath {
            strokeColor: glyph.color
            strokeWidth: glyph.strokeWidth * 24 / Math.max(glyph.size, 1)
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: "M19.5 14.5 A8 8 0 1 1 10 4.5 A6.5 6.5 0 0 0 19.5 14.5 Z" }
        }
    }
}
