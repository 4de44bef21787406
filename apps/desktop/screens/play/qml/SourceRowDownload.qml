import QtQuick
import Nortavine

// A source row's Download button: a pill with the download icon and "Download", centred on the
// row's height. It takes the keyboard focus while it is the picker's cell under the cursor;
// Return or Space (or a click) downloads the row's source, every other key goes on.
Item {
    id: button

    property Item sourceRow: null

    readonly property real pillWidth: content.implicitWidth + 28
    readonly property bool focused: focusScope.activeFocus
    readonly property bool ringShown: focused && FocusState.keyboardActive
    readonly property alias pill: pill

    implicitWidth: pillWidth
    implicitHeight: 34

    function takeFocus() { focusScope.forceActiveFocus() }

    function activate() {
        if (sourceRow && sourceRow.picker) sourceRow.picker.download(sourceRow.rowIndex)
    }

    Rectangle {
        id: pill
        objectName: "downloadPill"
        y: Math.max(button.height - 34, 0) / 2
        width: Math.max(button.width, button.pillWidth)
        height: 34
        radius: 999
        color: touch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: "Download"
        Accessible.onPressAction: button.activate()

        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                focusScope.forceActiveFocus()
                button.activate()
            }
        }

        FocusScope {
            id: focusScope
            objectName: "downloadFocus"
            anchors.fill: parent
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    event.accepted = true
                    button.activate()
                    return
                }
                event.accepted = false
            }
            onActiveFocusChanged: {
                if (activeFocus && button.sourceRow && button.sourceRow.picker)
                    button.sourceRow.picker.noteFocus(pill, pill.width, 34)
            }
        }

        Rectangle {
            objectName: "focusRing"
            x: -3
            y: -3
            width: pill.width + 6
            height: 40
            radius: 999
            color: "#00000000"
            border.width: button.ringShown ? 2 : 0
            border.color: Theme.text
            visible: button.ringShown
        }

        Row {
            id: content
            x: (pill.width - width) / 2
            height: 34
            spacing: 8
            IconGlyph {
                y: 9.5
                name: "download"
                size: 15
                color: Theme.text
            }
            Text {
                height: 34
                text: "Download"
                font.pixelSize: 14
                font.weight: 600
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
