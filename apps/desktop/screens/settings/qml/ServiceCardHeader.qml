import QtQuick
import Nortavine

// A connection card's header: the service's name over its own status line on the left (each
// hidden while empty, both wrapping) and, for a service one connects to, the "Connected" / "Not
// connected" badge on the right, centred in the row's height (without a badge the texts take the
// whole width). At least 64 high; taller when the texts wrap. Takes no focus.
Item {
    id: header

    property string title: ""
    property string status: ""
    property bool connected: false
    // The badge's text as the card's rules say; "" shows none.
    property string badgeLabel: ""

    readonly property alias titleText: titleText
    readonly property alias statusText: statusText
    readonly property alias badge: badge
    readonly property alias badgeText: badgeText

    implicitHeight: ServiceCardRules.headerHeight(textColumn.implicitHeight)
    height: implicitHeight

    Column {
        id: textColumn
        objectName: "headerTexts"
        x: 20
        width: Math.max(header.width - 40 - (badge.visible ? 24 + badge.width : 0), 0)
        y: 14 + Shared.centreIn(header.height - 28, implicitHeight)
        spacing: 3

        Text {
            id: titleText
            objectName: "cardTitle"
            visible: header.title !== ""
            width: textColumn.width
            text: header.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: header.title
        }

        Text {
            id: statusText
            objectName: "cardStatus"
            visible: header.status !== ""
            width: textColumn.width
            text: header.status
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: header.status
        }
    }

    Rectangle {
        id: badge
        objectName: "badge"
        visible: header.badgeLabel !== ""
        x: header.width - 20 - width
        y: 14 + Shared.centreIn(header.height - 28, height)
        width: badgeText.implicitWidth + 20
        height: 26
        radius: 13
        color: header.connected ? Shared.withAlpha(Theme.success, 0.16) : "#0DFFFFFF"

        Text {
            id: badgeText
            objectName: "badgeText"
            anchors.centerIn: parent
            text: header.badgeLabel
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: header.connected ? Theme.success : Theme.textMuted
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
