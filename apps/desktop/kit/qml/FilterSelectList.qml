import QtQuick
import QtQuick.Controls
import Nortavine

// The list of a filter select's options, drawn above the page: made when the select first opens,
// over the select's own area (a press there is the select's, not one outside the list).
Item {
    id: holder

    required property Item select
    readonly property alias popup: list
    readonly property alias scope: listScope
    readonly property var chosenLook: Brushes.buttonLooks.chosen

    Popup {
        id: list
        objectName: "optionList"
        x: 0
        width: holder.select.width
        height: FilterLayout.optionListHeight(holder.select.count)
        padding: 0
        margins: 0
        modal: false
        focus: true
        // A press outside the list and its box closes it; one on the box is the box's own click.
        closePolicy: Popup.CloseOnPressOutsideParent

        onClosed: holder.select.isOpen = false

        background: Rectangle {
            color: Theme.surfaceRaised
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 14
        }

        contentItem: FocusScope {
            id: listScope
            focus: true

            // A list that loses the keyboard (another element took the focus) closes.
            onActiveFocusChanged: {
                if (activeFocus) return
                holder.select.isOpen = false
                if (list.opened) list.close()
            }

            Keys.onPressed: (event) => {
                FocusState.keyboardActive = true
                let move = ""
                switch (event.key) {
                case Qt.Key_Up: move = "up"; break
                case Qt.Key_Down: move = "down"; break
                case Qt.Key_Home: move = "home"; break
                case Qt.Key_End: move = "end"; break
                }
                event.accepted = true
                if (move !== "") {
                    holder.select.highlighted = FilterLayout.moveHighlight(holder.select.highlighted, holder.select.count, move)
                } else if (Shared.isActivation(event)) {
                    holder.select.choose(holder.select.highlighted)
                } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                    holder.select.closeList()
                } else if (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right && event.key !== Qt.Key_Tab
                           && event.key !== Qt.Key_Backtab) {
                    event.accepted = false
                }
            }

            Flickable {
                id: rows
                objectName: "rows"
                x: 6
                y: 6
                width: holder.select.width - 12
                height: Math.max(list.height - 12, 0)
                clip: true
                contentWidth: width
                contentHeight: 46 * holder.select.count
                contentY: -FilterLayout.optionListOffset(holder.select.count, holder.select.highlighted)
                boundsBehavior: Flickable.StopAtBounds

                Repeater {
                    model: holder.select.options
                    delegate: Rectangle {
                        id: row
                        required property int index
                        readonly property var option: holder.select.optionAt(index)
                        readonly property bool current: holder.select.textOf(option, "id") === holder.select.selectedId
                        readonly property bool highlight: index === holder.select.highlighted
                        // The keys' cursor wears every control's focus look (the ring), the option in
                        // force the chosen look (the accent fill, a check mark, bold), as in Settings.
                        readonly property bool ringShown: highlight && FocusState.keyboardActive
                        objectName: "option" + index
                        y: 46 * index
                        width: rows.width
                        height: 44
                        radius: 10
                        color: current ? holder.chosenLook.fill : rowArea.containsMouse || ringShown ? "#24FFFFFF" : "#00000000"
                        Accessible.role: Accessible.Button
                        Accessible.name: optionLabel.text
                        Accessible.checkable: true
                        Accessible.checked: row.current
                        Accessible.onPressAction: holder.select.choose(index)

                        Rectangle {
                            objectName: "ring"
                            anchors.fill: parent
                            radius: 10
                            color: "transparent"
                            border.color: Theme.text
                            border.width: row.ringShown ? 2 : 0
                            visible: row.ringShown
                        }

                        Text {
                            id: optionLabel
                            objectName: "label"
                            x: 12
                            width: holder.select.width - 36 - (row.current ? 22 : 0) // room for the check mark
                            height: 44
                            text: holder.select.textOf(row.option, "label")
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: row.current ? Font.Bold : 500
                            color: row.current ? holder.chosenLook.caption : Theme.text
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        IconGlyph {
                            objectName: "check"
                            visible: row.current
                            x: row.width - 12 - 14
                            y: 15
                            name: "check"
                            size: 14
                            strokeWidth: 2.4
                            color: optionLabel.color
                        }

                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: holder.select.choose(row.index)
                        }
                    }
                }
            }
        }
    }
}
