import QtQuick
import QtQuick.Layouts
import Nortavine

// The plain row of the settings pages: an optional hairline along its top, a bold title over a
// muted detail line (each hidden while empty, both wrapping), and a trailing slot on the right for
// the embedder's own controls (its children go there, in order). It takes no focus and no keys.
// It is never lower than `minHeight` and grows with its wrapped texts: 14 above and below them.
Item {
    id: row

    property string title: ""
    property string detail: ""
    property bool showDivider: true
    property real minHeight: 64
    default property alias trailing: trailingSlot.data

    readonly property alias titleText: titleText
    readonly property alias detailText: detailText
    readonly property alias trailingSlot: trailingSlot
    readonly property real contentHeight: 28 + Math.max(textColumn.implicitHeight, trailingSlot.implicitHeight)

    implicitWidth: 20 + 24 + trailingSlot.implicitWidth + 20
    implicitHeight: Math.max(minHeight, contentHeight)
    height: implicitHeight

    Rectangle {
        objectName: "divider"
        visible: row.showDivider
        x: 20
        y: 0
        width: Math.max(row.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: textColumn
        objectName: "textColumn"
        x: 20
        width: Math.max(row.width - 40 - 24 - trailingSlot.implicitWidth, 0)
        // The texts sit in the vertical middle of the row.
        y: 14 + Math.max((row.height - 28 - implicitHeight) / 2, 0)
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
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: row.title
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
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: row.detail
        }
    }

    RowLayout {
        id: trailingSlot
        objectName: "trailingSlot"
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: 14
        height: Math.max(row.height - 28, 0)
        spacing: 8
        // No children: no width (the 24 before it still applies).
        visible: children.length > 0
    }
}
