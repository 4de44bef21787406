import QtQuick
import Nortavine

// What a kids profile leaves out, under the profiles card: one muted sentence that wraps with
// the section's width and is never cut.
Text {
    objectName: "kidsHint"
    text: "Kids profiles only show family and animation titles and have no Live TV."
    textFormat: Text.PlainText
    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
    color: Theme.textMuted
    wrapMode: Text.WordWrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
