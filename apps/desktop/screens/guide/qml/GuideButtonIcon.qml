import QtQuick
import Nortavine

// The leading icon of a guide pill button: a slot exactly `size` wide and as high as the button's
// body, with the kit's glyph centred in it vertically (12 px down in a 42 px body at 18 px, 9.5 px
// in a 34 px body at 15 px). Decoration only: the button carries the accessible label.
Item {
    id: slot

    property string name: ""
    property real size: 18
    property color color: Theme.text
    // The height of the button body the slot sits in.
    property real bodyHeight: 42

    implicitWidth: size
    implicitHeight: bodyHeight
    width: size
    height: bodyHeight

    IconGlyph {
        id: glyph
        objectName: "glyph"
        x: 0
        y: Math.max(slot.bodyHeight - slot.size, 0) / 2
        name: slot.name
        size: slot.size
        color: slot.color
    }
}
