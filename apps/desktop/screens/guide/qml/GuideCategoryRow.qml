import QtQuick
import Nortavine

// One category of the guide's left column, 40 high: its name at the left and its channel count
// at the right, a brighter fill and an accent bar while it is the region's category, a 2 px ring
// while it holds the keyboard focus under keys. A click leaves keyboard mode, takes the focus and
// activates; Return or Space activate once per press (a held key's repeats do nothing). While
// `focusRequest` is true (checked at creation and on each change to true) the row takes the
// keyboard focus; gaining it under keys reports its window rectangle (its width × 40).
Item {
    id: row

    property string label: ""
    property int count: 0
    property bool selected: false
    property bool focusRequest: false
    signal activated()
    // The row gained the keyboard focus (by keys or by a click).
    signal focused()

    readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
    readonly property alias hovered: pointer.containsMouse
    readonly property alias focusScope: scope

    implicitWidth: 210
    implicitHeight: 40
    height: 40

    function takeFocus() { scope.forceActiveFocus() }
    // While it holds the keys under keys: its window rectangle is the shown focus.
    function reportFocus() {
        if (!scope.activeFocus || !FocusState.keyboardActive)
            return
        const p = body.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(p.x, p.y, row.width, 40)
    }
    onFocusRequestChanged: if (focusRequest) takeFocus()
    Component.onCompleted: if (focusRequest) takeFocus()

    Rectangle {
        id: body
        objectName: "body"
        width: row.width
        height: 40
        radius: 12
        color: row.selected ? Theme.tint14 : pointer.containsMouse ? Theme.tint8 : "transparent"
        border.color: Theme.text
        border.width: row.ringShown ? 2 : 0
        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: row.activated()

        MouseArea {
            id: pointer
            objectName: "pointerArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                scope.forceActiveFocus(Qt.MouseFocusReason)
                row.activated()
            }
        }

        Item {
            id: scope
            objectName: "focusScope"
            anchors.fill: parent
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (!Shared.isActivation(event)) {
                    event.accepted = false
                    return
                }
                event.accepted = true
                if (!event.isAutoRepeat)
                    row.activated()
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                row.focused()
                row.reportFocus()
            }
        }

        Loader {
            objectName: "selectionBar"
            active: row.selected
            x: 0
            y: 11
            sourceComponent: Rectangle {
                width: 3
                height: 18
                radius: 2
                color: Theme.accent
            }
        }

        Text {
            id: name
            objectName: "name"
            x: 14
            width: Math.max(row.width - 14 - 12 - 8 - countText.implicitWidth, 0)
            height: 40
            text: row.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: row.selected ? 650 : 500
            color: row.selected ? Theme.text : Theme.textMuted
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: row.label
        }

        Text {
            id: countText
            objectName: "count"
            x: row.width - 12 - implicitWidth
            width: implicitWidth
            height: 40
            text: String(row.count)
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.textMuted
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
