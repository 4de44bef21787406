import QtQuick
import QtQuick.Layouts
import Nortavine

// The account menu's power row: "Restart", "Shut down" and "Close", dividing 284 px between
// them. Choosing one only asks the menu to confirm it.
Item {
    id: power

    property int highlightedColumn: -1 // the menu's cursor column while it is on this row
    signal chosen(int column)
    signal clicked(int column)

    implicitWidth: 284
    implicitHeight: 34
    height: 34

    RowLayout {
        anchors.fill: parent
        spacing: 8
        Repeater {
            model: ["Restart", "Shut down", "Close"]
            delegate: PillButton {
                required property int index
                required property string modelData
                objectName: "power" + index
                Layout.fillWidth: true
                Layout.minimumWidth: implicitWidth
                label: modelData
                highlighted: power.highlightedColumn === index
                onClicked: power.clicked(index)
                onActivated: power.chosen(index)
            }
        }
    }
}
