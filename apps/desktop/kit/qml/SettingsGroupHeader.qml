import QtQuick
import Nortavine

// A settings group's title and, under it, its description: each present only while not empty,
// both wrapping at the group's width (its column, at most 900, less 40), 3 apart.
Column {
    id: header

    property string title: ""
    property string description: ""
    property real contentWidth: 0

    readonly property real textWidth: PageStateLayout.settingsGroupWidth(contentWidth)
    readonly property Item titleText: titleLoader.item
    readonly property Item descriptionText: descriptionLoader.item

    x: 20
    width: textWidth
    spacing: 3

    Loader {
        id: titleLoader
        active: header.title !== ""
        visible: active
        sourceComponent: Text {
            objectName: "title"
            width: header.textWidth
            text: header.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: header.title
        }
    }

    Loader {
        id: descriptionLoader
        active: header.description !== ""
        visible: active
        sourceComponent: Text {
            objectName: "description"
            width: header.textWidth
            text: header.description
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: header.description
        }
    }
}
