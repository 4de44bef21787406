import QtQuick
import Nortavine

// The help paragraph under a connection card's box: the service's own words on what it does and
// where its keys come from, small, muted and wrapping at the card's width. Takes no focus.
Text {
    id: help
    objectName: "cardHelp"
    textFormat: Text.PlainText
    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
    color: Theme.textMuted
    wrapMode: Text.WordWrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
