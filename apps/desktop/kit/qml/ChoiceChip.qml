import QtQuick
import Nortavine

// A choice among a few: a pill 42 high, as wide as its label + 40, in a faint white tint with a
// hairline. The chosen one (`selected`) is marked by a sign of its own, never by the focus look:
// filled in the accent (`Brushes.buttonLooks.chosen`), a check mark before its label and the label
// in bold, inside the same width (choosing never moves the choices). A settings control: reached by Tab, not by a click; a click leaves
// keyboard mode, takes the focus and raises `activated`; Return or Space raise it once per press
// (a held key, or one still held from the control before, does nothing more). The ring (2 px,
// 3 px outside), every control's focus look, shows while it has the focus and keys are in use;
// on gaining focus it reports its window rectangle.
FocusScope {
    id: chip

    property string label: ""
    property bool selected: false
    signal activated()

    readonly property alias focusTarget: focusArea
    readonly property alias hasFocus: focusArea.activeFocus
    readonly property alias hovered: touch.containsMouse
    readonly property bool ringShown: focusArea.activeFocus && FocusState.keyboardActive
    readonly property var chosenLook: Brushes.buttonLooks.chosen

    implicitWidth: restingCaption.implicitWidth + 40
    implicitHeight: 42
    height: 42

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: Theme.radiusPill
        color: chip.selected ? chip.chosenLook.fill : chip.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: chip.selected ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: chip.label
        Accessible.checkable: true
        Accessible.checked: chip.selected
        Accessible.onPressAction: chip.activated()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: chip.width + 6
        height: 48
        radius: Theme.radiusPill
        color: "transparent"
        border.color: Theme.text
        border.width: chip.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            focusArea.forceActiveFocus(Qt.MouseFocusReason)
            chip.activated()
        }
    }

    Item {
        id: focusArea
        objectName: "focusArea"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: event => {
            if (!Shared.isActivation(event)) {
                event.accepted = false
                return
            }
            event.accepted = true
            if (!event.isAutoRepeat)
                chip.activated()
        }
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            Shared.writeFocusRect(chip, chip.width, 42)
            if (FocusState.keyboardActive) {
                const p = chip.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(p.x, p.y, chip.width, 42)
            }
        }
    }

    // The label as it rests, which gives the width.
    Text {
        id: restingCaption
        visible: false
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    Row {
        id: content
        objectName: "content"
        anchors.centerIn: parent
        spacing: 4

        IconGlyph {
            objectName: "check"
            visible: chip.selected
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 14
            strokeWidth: 2.4
            color: caption.color
        }

        Text {
            id: caption
            objectName: "caption"
            anchors.verticalCenter: parent.verticalCenter
            // A chip given less than its own width (a long label in a narrow section) elides it.
            width: chip.width < chip.implicitWidth ? Math.max(chip.width - 40 - (chip.selected ? 18 : 0), 0)
                                                   : implicitWidth
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: chip.selected ? Font.Bold : Font.DemiBold
            color: chip.selected ? chip.chosenLook.caption : Theme.text
            maximumLineCount: 1
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: chip.label
        }
    }
}
