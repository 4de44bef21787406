import QtQuick
import Nortavine

// The Edit User section while nobody is signed in: one card saying where to sign in. Nothing on
// it takes the focus or acts; its two texts are read out by assistive technology.
Item {
    id: page

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : ({})
    readonly property real sectionWidth: Math.min(width, 900)

    implicitHeight: card.height

    Rectangle {
        id: card
        objectName: "card"
        width: page.sectionWidth
        height: Math.max(texts.implicitHeight + 28, 64) + 12
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18

        // The list row: 20 in from the sides, 14 from the top and bottom, at least 64 high, the
        // two texts centred as a pair; no divider and nothing trailing.
        Item {
            objectName: "row"
            y: 6
            width: card.width
            height: card.height - 12

            Column {
                id: texts
                x: 20
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3

                Text {
                    objectName: "title"
                    width: parent.width
                    text: EditUserRules.signedOutTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: 600
                    color: Theme.text
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "description"
                    width: parent.width
                    text: EditUserRules.signedOutDescription
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                    color: Theme.textMuted
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
