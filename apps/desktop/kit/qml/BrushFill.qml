import QtQuick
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
// one is a picture painted once (made only then) and again only when the item's size changes.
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
        sourceComponent: PaintedFill {
            radius: fill.r
            radial: !!fill.brush && fill.brush.shape === "radial"
            line: Brushes.linearLine(fill.brush ? fill.brush.angle : 180, width, height)
            circle: Brushes.radialCircle(width, height)
            stops: fill.brush && fill.brush.stops ? fill.brush.stops : []
        }
    }
}
