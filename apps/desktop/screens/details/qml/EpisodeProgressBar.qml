import QtQuick
import Nortavine

// How much of a partly watched episode has been seen: a 4 px bar along the bottom of its frame.
// The fill is not clamped; the frame's width stops it.
Item {
    id: bar
    property Item card: null

    width: 276
    height: 155

    Rectangle {
        objectName: "track"
        y: 151
        width: 276
        height: 4
        color: "#99000000"

        Rectangle {
            objectName: "fill"
            width: Math.min(276 * (bar.card ? bar.card.progress : 0), 276)
            height: 4
            color: Theme.accent
        }
    }
}
