import QtQuick
import QtQuick.Layouts
import Nortavine

// The confirmation in place of the power row: the question and "Yes" (a danger pill: the danger
// colour on a neutral fill) and "Cancel", at their own widths at the left.
Item {
    id: confirm

    property string question: ""
    property int highlightedColumn: -1 // 0 Yes, 1 Cancel while the menu's cursor is on this row
    signal chosen(int column)
    signal clicked(int column)

    implicitWidth: 284
    implicitHeight: questionText.implicitHeight + 8 + 34
    height: implicitHeight

    Text {
        id: questionText
        objectName: "question"
        width: 284
        text: confirm.question
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.text
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: confirm.question
    }

    Row {
        y: questionText.implicitHeight + 8
        spacing: 8
        PillButton {
            objectName: "yes"
            width: implicitWidth
            label: "Yes"
            danger: true
            highlighted: confirm.highlightedColumn === 0
            onClicked: confirm.clicked(0)
            onActivated: confirm.chosen(0)
        }
        PillButton {
            objectName: "cancel"
            width: implicitWidth
            label: "Cancel"
            highlighted: confirm.highlightedColumn === 1
            onClicked: confirm.clicked(1)
            onActivated: confirm.chosen(1)
        }
    }
}
