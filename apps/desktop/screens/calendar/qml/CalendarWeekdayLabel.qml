import QtQuick
import Nortavine

// One weekday heading above its column of day cells ("MON" ... "SUN"), as wide as a cell.
Text {
    property string weekday: ""
    text: weekday
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.weight: 700
    font.letterSpacing: 1.2
    color: Theme.textMuted
    elide: Text.ElideRight
    maximumLineCount: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
