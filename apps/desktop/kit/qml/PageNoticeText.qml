import QtQuick
import Nortavine

// The settings-styled page's notice: a short muted paragraph, wrapped, as wide as the page's
// column up to 900.
Text {
    property real columnWidth: 0
    property string label: ""

    width: PageStateLayout.pageNoticeWidth(columnWidth)
    textFormat: Text.PlainText
    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
    color: Theme.textMuted
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: label
}
