import QtQuick
import Nortavine

// A blurred rounded shadow of the given rectangle (place it like the element it shades, plus the
// offset), painted once into a picture, and only while it has a blur: a card at rest carries none.
// Not on the software renderer, whose pages go without shadows.
Item {
    id: shadow
    property real radius: 0
    property real blur: 0
    property color color: "#80000000"

    Loader {
        anchors.fill: parent
        active: GraphicsInfo.api !== GraphicsInfo.Software && shadow.blur > 0
        sourceComponent: RoundedGlow {
            glowRadius: shadow.blur / 2
            color: shadow.color
            cornerRadius: Math.min(shadow.radius, shadow.width / 2, shadow.height / 2) + shadow.blur / 2
        }
    }
}
