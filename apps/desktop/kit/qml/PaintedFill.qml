import QtQuick
import Nortavine

// A rounded rectangle (or circle) filled with a slanted or circular gradient, painted once into a
// picture of the item's size and painted again only when its size, corners or gradient change.
// `line` is a linear gradient's {x1, y1, x2, y2}, `circle` a radial one's {centerX, centerY,
// radius} (focal point at the centre); `stops` up to four {position, color}. Beyond the first and
// last stops the gradient keeps their colours.
Canvas {
    id: fill

    property real radius: 0
    property bool radial: false
    property var line: ({ x1: 0, y1: 0, x2: width, y2: height })
    property var circle: ({ centerX: width / 2, centerY: height / 2, radius: Math.max(width, height) / 2 })
    property var stops: []

    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    // Repainting on every change of a bound value would paint several times while a binding
    // settles: one paint on the next frame takes them all.
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onRChanged: requestPaint()
    onRadialChanged: requestPaint()
    onLineChanged: requestPaint()
    onCircleChanged: requestPaint()
    onStopsChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (width <= 0 || height <= 0 || !stops || stops.length === 0) return
        const gradient = radial
            ? ctx.createRadialGradient(circle.centerX, circle.centerY, 0, circle.centerX, circle.centerY, Math.max(circle.radius, 0.001))
            : ctx.createLinearGradient(line.x1, line.y1, line.x2, line.y2)
        for (let i = 0; i < stops.length; ++i)
            gradient.addColorStop(Math.max(0, Math.min(1, stops[i].position)), stops[i].color)
        ctx.fillStyle = gradient
        ctx.beginPath()
        if (r > 0)
            ctx.roundedRect(0, 0, width, height, r, r)
        else
            ctx.rect(0, 0, width, height)
        ctx.fill()
    }
}
