import QtQuick
import Nortavine

// The cast in the sections column: the strip of cast cards while the cast model has rows, else
// the line "Cast: " and the names while there is a cast text, else nothing (no height). Display
// only: no focus, no keys.
Item {
    id: block
    property Item view: null
    readonly property var details: view ? view.details : ({})
    readonly property var cast: details && details.cast ? details.cast : null
    readonly property int castCount: cast && cast.count !== undefined ? cast.count : 0
    readonly property string castText: details && details.castText ? String(details.castText) : ""

    implicitHeight: sectionSlot.active ? sectionSlot.implicitHeight : lineSlot.active ? lineSlot.implicitHeight : 0
    height: implicitHeight

    Loader {
        id: sectionSlot
        objectName: "castSection"
        active: block.castCount > 0
        width: block.width
        sourceComponent: DetailsCastSection {
            width: block.width
            cast: block.cast
        }
    }

    Loader {
        id: lineSlot
        objectName: "castLine"
        active: !sectionSlot.active && block.castText !== ""
        width: block.width
        sourceComponent: Text {
            objectName: "castLineText"
            width: Math.min(block.width, 860)
            text: "Cast: " + block.castText
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
