import QtQuick
import Nortavine

// A soft glow around a rounded rectangle: laid over the rectangle it lights (anchors.fill), it
// reaches `glowRadius` beyond each edge, fading from `color` at glowRadius inside the edge to
// nothing at glowRadius outside it. `cornerRadius` is the glow's outer corner (the rectangle's own
// corner plus glowRadius). Painted once into a picture (corners as circular gradients, edges as
// straight ones, the middle filled) and again only when its size, reach, corners or colour change.
Item {
    id: glow

    property real glowRadius: 0
    property real cornerRadius: 0
    property color color: "#80000000"

    Canvas {
        id: picture
        readonly property real g: Math.max(0, glow.glowRadius)
        readonly property real rc: Math.max(0, Math.min(glow.cornerRadius - g, glow.width / 2, glow.height / 2))
        x: -g
        y: -g
        width: glow.width + 2 * g
        height: glow.height + 2 * g
        visible: g > 0 && glow.width > 0 && glow.height > 0

        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onRcChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        readonly property color colour: glow.color
        onColourChanged: requestPaint()

        // The fade across the band: full at its inner end (t = 0), nothing at its outer end (t = 1),
        // eased at both ends.
        function addFade(gradient, from, to) {
            const c = glow.color
            for (let k = 0; k <= 6; ++k) {
                const t = k / 6
                const a = 1 - t * t * (3 - 2 * t)
                const position = from + (to - from) * t
                if (position >= 0 && position <= 1)
                    gradient.addColorStop(position, Qt.rgba(c.r, c.g, c.b, c.a * a))
            }
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!visible) return
            const w = width, h = height
            const c = g + rc                // the corner circles' centres lie c in from each side
            const inner = rc - g            // where the fade starts, from a corner's centre
            const outer = rc + g
            // Corners: a circular fade around each corner's centre, within its square.
            const corners = [[c, c, 0, 0], [w - c, c, w - c, 0], [c, h - c, 0, h - c], [w - c, h - c, w - c, h - c]]
            for (const [cx, cy, sx, sy] of corners) {
                const gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, outer)
                addFade(gradient, inner / outer, 1)
                if (inner > 0) gradient.addColorStop(0, glow.color)
                ctx.fillStyle = gradient
                ctx.fillRect(sx, sy, c, c)
            }
            // Edges: a straight fade across the band, between the corners.
            const band = 2 * g
            const edges = [
                [c, 0, w - 2 * c, c, 0, band, 0, 0],            // top: from y = 2g (full) to y = 0
                [c, h - c, w - 2 * c, c, 0, h - band, 0, h],    // bottom
                [0, c, c, h - 2 * c, band, 0, 0, 0],            // left
                [w - c, c, c, h - 2 * c, w - band, 0, w, 0],    // right
            ]
            for (const [x, y, ew, eh, x1, y1, x2, y2] of edges) {
                if (ew <= 0 || eh <= 0) continue
                const gradient = ctx.createLinearGradient(x1, y1, x2, y2)
                addFade(gradient, 0, 1)
                ctx.fillStyle = gradient
                ctx.fillRect(x, y, ew, eh)
            }
            if (w - 2 * c > 0 && h - 2 * c > 0) {
                ctx.fillStyle = glow.color
                ctx.fillRect(c, c, w - 2 * c, h - 2 * c)
            }
        }
    }
}
