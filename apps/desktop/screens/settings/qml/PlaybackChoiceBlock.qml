import QtQuick
import Nortavine

// One choice block of a playback card: an optional hairline along its top, the title (15 px,
// weight 600) over its explanation (muted), 3 apart, then the row of choices 12 below; 16 above
// and below, everything 20 in from the card's sides. Both texts wrap at the block's inner width,
// so a narrow page makes the block taller. The choices go into the row (its children), 8 apart
// from the left; when they do not fit the row's width they go on in a second line rather than
// running out of the card.
Item {
    id: block

    property string title: ""
    property string explanation: ""
    property bool showDivider: false
    default property alias choices: choiceRow.data

    readonly property alias titleText: titleText
    readonly property alias explanationText: explanationText
    readonly property alias choiceRow: choiceRow

    implicitHeight: column.implicitHeight
    height: implicitHeight

    Rectangle {
        objectName: "divider"
        visible: block.showDivider
        x: 20
        width: Math.max(block.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: column
        x: 20
        width: Math.max(block.width - 40, 0)
        topPadding: 16
        bottomPadding: 16
        spacing: 12

        Column {
            objectName: "titleBlock"
            width: column.width
            spacing: 3

            Text {
                id: titleText
                objectName: "title"
                width: parent.width
                text: block.title
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                id: explanationText
                objectName: "explanation"
                width: parent.width
                text: block.explanation
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                color: Theme.textMuted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Flow {
            id: choiceRow
            objectName: "choiceRow"
            width: column.width
            spacing: 8
        }
    }
}
