import QtQuick
import Nortavine

// A soft glow around a rounded rectangle: laid over the rectangle it lights (anchors.fill), it
// reaches `glowRadius` plus `cornerRadius` beyond each edge (the glow's corner, the rectangle's own
// plus glowRadius), faint at the rectangle's edge and full `color` cornerRadius inside it. Across
// each side the strength eases in over glowRadius plus twice cornerRadius, and the two sides'
// strengths multiply, which rounds the corners; the whole is squared, so the outer reach fades
// softly. Painted once into a picture (a gradient across, masked by one down) and again only when
// its size, reach, corner or colour change.
Item {
    id: glow

    property real glowRadius: 0
    property real cornerRadius: 0
    property color color: "#80000000"

    Canvas {
        id: picture
        readonly property real g: Math.max(0, glow.glowRadius)
        readonly property real corner: Math.max(0, Math.min(glow.cornerRadius, Math.min(glow.width, glow.height) / 2 + g))
        // How far beyond the rectangle the picture reaches, and over how much of it the strength
        // eases in from each side.
        readonly property real reach: g + corner
        readonly property real ramp: g + 2 * corner
        readonly property color colour: glow.color

        x: -reach
        y: -reach
        width: glow.width + 2 * reach
        height: glow.height + 2 * reach
        visible: g > 0 && glow.width > 0 && glow.height > 0

        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onRampChanged: requestPaint()
        onColourChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()

        // The strength at `depth` in from one side of a span of `length`: eased in over the ramp
        // from each end, squared.
        function strength(depth, length) {
            const t = Math.max(0, Math.min(1, Math.min(depth, length - depth) / ramp))
            const s = t * t * (3 - 2 * t)
            return s * s
        }
        // A gradient across a span of `length` (from `x1, y1` to `x2, y2`) whose alpha is the
        // strength along it, in `c`: samples over each ramp and the middle.
        function span(ctx, x1, y1, x2, y2, length, c) {
            const gradient = ctx.createLinearGradient(x1, y1, x2, y2)
            const rise = Math.min(ramp, length / 2)
            const steps = 12
            const depths = []
            for (let k = 0; k <= steps; ++k) depths.push(rise * k / steps)
            for (let k = steps; k >= 0; --k) depths.push(length - rise * k / steps)
            for (const depth of depths)
                gradient.addColorStop(depth / length, Qt.rgba(c.r, c.g, c.b, c.a * strength(depth, length)))
            return gradient
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!visible || ramp <= 0) return
            ctx.fillStyle = span(ctx, 0, 0, width, 0, width, colour)
            ctx.fillRect(0, 0, width, height)
            ctx.globalCompositeOperation = "destination-in"
            ctx.fillStyle = span(ctx, 0, 0, 0, height, height, Qt.rgba(0, 0, 0, 1))
            ctx.fillRect(0, 0, width, height)
        }
    }
}
