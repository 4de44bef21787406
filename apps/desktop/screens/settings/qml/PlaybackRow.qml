import QtQuick
import Nortavine

// A row of the languages and subtitles cards: an optional hairline along its top, a bold title
// over a muted detail (each left out while empty, both wrapping), and its controls (the children)
// at the right, 8 apart; 20 in from the card's sides, 24 between the texts and the controls, 14
// above and below, never lower than 64. The texts take the width the controls leave and are
// centred on the controls' height. When that leaves the texts less than `minTextWidth` (the
// settings column is 212 wide beside the sidebar in a small window), the controls go under the
// texts, from the left, wrapping, instead of running out of the card. It takes no focus and no
// keys.
Item {
    id: row

    property string title: ""
    property string detail: ""
    property bool showDivider: true
    property real minTextWidth: 96
    default property alias controls: slot.data

    readonly property alias titleText: titleText
    readonly property alias detailText: detailText
    readonly property alias slot: slot
    readonly property real innerWidth: Math.max(width - 40, 0)
    // The controls side by side: their own widths and the gaps between them.
    readonly property real controlsWidth: {
        let total = 0
        let count = 0
        for (let i = 0; i < slot.children.length; ++i) {
            const child = slot.children[i]
            if (!child.visible || child.implicitWidth <= 0) continue
            total += child.implicitWidth
            count += 1
        }
        return total + Math.max(count - 1, 0) * 8
    }
    readonly property bool stacked: innerWidth - 24 - controlsWidth < minTextWidth
    readonly property bool hasText: title !== "" || detail !== ""
    readonly property real textHeight: hasText ? textColumn.implicitHeight : 0

    implicitHeight: stacked ? 28 + textHeight + (hasText ? 12 : 0) + slot.height
                            : Math.max(64, 28 + Math.max(textHeight, slot.height))
    height: implicitHeight

    Rectangle {
        objectName: "divider"
        visible: row.showDivider
        x: 20
        width: row.innerWidth
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: textColumn
        objectName: "textColumn"
        visible: row.hasText
        x: 20
        width: row.stacked ? row.innerWidth : Math.max(row.innerWidth - 24 - row.controlsWidth, 0)
        y: row.stacked ? 14 : 14 + Math.max((row.height - 28 - implicitHeight) / 2, 0)
        spacing: 3

        Text {
            id: titleText
            objectName: "title"
            visible: row.title !== ""
            width: textColumn.width
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: detailText
            objectName: "detail"
            visible: row.detail !== ""
            width: textColumn.width
            text: row.detail
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Flow {
        id: slot
        objectName: "controls"
        x: row.stacked ? 20 : 20 + row.innerWidth - row.controlsWidth
        y: row.stacked ? 14 + row.textHeight + (row.hasText ? 12 : 0)
                       : 14 + Math.max((row.height - 28 - height) / 2, 0)
        width: row.stacked ? row.innerWidth : row.controlsWidth
        spacing: 8
    }
}
