import QtQuick
import Qt5Compat.GraphicalEffects

// A blurred rounded shadow of the given rectangle (place it like the element it shades, plus the
// offset). Drawn by a shader, so only on the hardware renderers, and only while it has a blur: a
// card at rest carries no shader effect.
Item {
    id: shadow
    property real radius: 0
    property real blur: 0
    property color color: "#80000000"

    Loader {
        anchors.fill: parent
        active: GraphicsInfo.api !== GraphicsInfo.Software && shadow.blur > 0
        sourceComponent: RectangularGlow {
            glowRadius: shadow.blur / 2
            spread: 0
            color: shadow.color
            cornerRadius: Math.min(shadow.radius, shadow.width / 2, shadow.height / 2) + shadow.blur / 2
        }
    }
}
