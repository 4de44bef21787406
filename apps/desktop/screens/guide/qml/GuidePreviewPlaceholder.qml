import QtQuick
import Nortavine

// What the preview box shows while nothing plays: the "live" icon over "Choose a channel to
// preview it here", centred in the box as one group (30 px icon, 10 px gap, one line of text).
Item {
    id: placeholder
    objectName: "guidePreviewPlaceholder"

    width: GuidePreviewRules.previewWidth
    height: GuidePreviewRules.previewHeight

    readonly property real groupTop: (height - 40 - hint.implicitHeight) / 2

    IconGlyph {
        objectName: "placeholderIcon"
        x: Math.max(placeholder.width - 30, 0) / 2
        y: placeholder.groupTop
        name: "live"
        size: 30
        color: Theme.textMuted
    }

    Text {
        id: hint
        objectName: "placeholderText"
        x: 0
        y: placeholder.groupTop + 40
        width: placeholder.width
        horizontalAlignment: Text.AlignHCenter
        text: GuidePreviewRules.placeholderText
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.textMuted
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
