import QtQuick
import Nortavine

// Over a highlighted episode card's frame: a dimming film and a white circle with the play mark.
Item {
    width: 276
    height: 155

    Rectangle {
        objectName: "scrim"
        width: 276
        height: 155
        radius: 8
        color: "#66000000"
    }

    Rectangle {
        objectName: "circle"
        x: (276 - 40) / 2
        y: (155 - 40) / 2
        width: 40
        height: 40
        radius: 20
        color: "#E6FFFFFF"

        IconGlyph {
            x: (40 - size) / 2
            y: (40 - size) / 2
            name: "play"
            size: 18
            color: "#FF0B0C10"
        }
    }
}
