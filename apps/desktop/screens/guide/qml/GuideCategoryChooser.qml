import QtQuick
import Nortavine

// The category chooser of a page too narrow for the category column, 42 high at the right end of
// the bar over the grid: the region's category and a down mark. It stands for the category rows
// while their list is closed: the column gives it the keyboard focus then, and it opens the list
// (Return or Space reach the column; a click raises `clicked`). Under keys its edge is the
// accent, as the search field's beside it; gaining the focus under keys reports its window
// rectangle.
Item {
    id: chooser

    property string label: ""
    property bool open: false
    // A click or the accessible press; `wasOpen`: the list was open before it (the click itself
    // leaves keyboard mode, which closes an open list first).
    signal clicked(bool wasOpen)

    readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
    readonly property alias focusScope: scope
    readonly property alias body: body

    implicitWidth: 200
    implicitHeight: 42
    height: 42

    function takeFocus() {
        if (!scope.activeFocus)
            scope.forceActiveFocus()
        else
            reportFocus()
    }
    function reportFocus() {
        if (!scope.activeFocus || !FocusState.keyboardActive)
            return
        const p = body.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(p.x, p.y, chooser.width, 42)
    }

    Rectangle {
        id: body
        objectName: "body"
        width: chooser.width
        height: 42
        radius: 12
        color: chooser.ringShown || chooser.open ? Theme.surfaceRaised : pointer.containsMouse ? Theme.tint14 : Theme.tint8
        border.width: chooser.ringShown ? 2 : 1
        border.color: chooser.ringShown ? Theme.accent : Theme.tint8
        Accessible.role: Accessible.ComboBox
        Accessible.name: "Categories"
        Accessible.description: chooser.label
        Accessible.onPressAction: chooser.clicked(chooser.open)

        MouseArea {
            id: pointer
            objectName: "pointerArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                const wasOpen = chooser.open
                FocusState.keyboardActive = false
                scope.forceActiveFocus(Qt.MouseFocusReason)
                chooser.clicked(wasOpen)
            }
        }

        Item {
            id: scope
            objectName: "focusScope"
            anchors.fill: parent
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) chooser.reportFocus()
        }

        Text {
            objectName: "name"
            x: 14
            width: Math.max(body.width - 14 - 8 - mark.width - 14, 0)
            height: 42
            text: chooser.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 600
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            id: mark
            objectName: "mark"
            x: body.width - 14 - width
            width: implicitWidth
            height: 42
            text: chooser.open ? "▴" : "▾"
            font.pixelSize: 14
            color: Theme.textMuted
            verticalAlignment: Text.AlignVCenter
        }
    }
}
