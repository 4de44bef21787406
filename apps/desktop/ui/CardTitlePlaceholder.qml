import QtQuick
import Nortavine

// The title as text in a card's artwork area while its picture has not arrived: centred between
// 14 px insets, wrapped, in the muted text colour.
Item {
    id: placeholder
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0

    width: areaWidth
    height: areaHeight

    Text {
        objectName: "placeholderText"
        x: 14
        width: Math.max(placeholder.areaWidth - 28, 0)
        y: 14 + Math.max((placeholder.areaHeight - 28 - height) / 2, 0)
        text: placeholder.card ? placeholder.card.title : ""
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        color: Theme.textMuted
        wrapMode: Text.Wrap
        // As many lines as the artwork holds, the last one elided: nothing runs past the card.
        maximumLineCount: Math.max(1, Math.floor((placeholder.areaHeight - 28) / 18))
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
