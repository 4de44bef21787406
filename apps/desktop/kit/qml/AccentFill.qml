import QtQuick
import Nortavine

// A rounded rectangle (or circle) filled with the accent gradient at 135 degrees: from the top-left
// corner (the brightened accent) to the bottom-right corner (the darkened accent).
PaintedFill {
    id: fill

    readonly property var accentStops: Theme.accentGradient && Theme.accentGradient.length === 2
                                       ? Theme.accentGradient : [Theme.accent, Theme.accent]
    // The gradient line of a 135 degree gradient crosses the centre towards the bottom right and
    // is long enough for both corners to sit on its ends.
    readonly property real half: (width + height) / 4

    line: ({ x1: width / 2 - half, y1: height / 2 - half, x2: width / 2 + half, y2: height / 2 + half })
    stops: [{ position: 0, color: accentStops[0] }, { position: 1, color: accentStops[1] }]
}
