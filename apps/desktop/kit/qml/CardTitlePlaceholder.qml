import QtQuick
import Nortavine

// The title shown over the card's fill while its picture has not arrived: centred between 14 px
// insets, wrapped, in the muted text colour (the fill is the card's frame).
Text {
    id: placeholder
    objectName: "placeholderText"
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0

    x: 14
    width: Math.max(areaWidth - 28, 0)
    y: 14 + Math.max((areaHeight - 28 - height) / 2, 0)
    text: card ? card.title : ""
    textFormat: Text.PlainText
    font.pixelSize: 14
    font.weight: 600
    color: Theme.textMuted
    wrapMode: Text.Wrap
    // As many lines as the artwork holds, the last one elided: nothing runs past the card.
    maximumLineCount: Math.max(1, Math.floor((areaHeight - 28) / 18))
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignHCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
