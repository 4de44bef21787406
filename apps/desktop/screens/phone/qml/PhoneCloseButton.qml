import QtQuick
import Nortavine

// The phone panel's "Close": a white pill, a little dimmer under the pointer, with a ring 3 px
// outside it while keys are in use and either it or the panel holds them (Return on the panel
// closes it just as Close does). A click, Return or Space while it is focused, or the accessible
// press raise `clicked`; a click first hides the rings and takes the keys.
Item {
    id: button

    property bool panelHasKeys: false
    signal clicked()
    signal focusLost()

    readonly property real pillWidth: label.implicitWidth + 40
    readonly property alias hovered: touch.containsMouse
    readonly property alias hasFocus: scope.activeFocus
    readonly property bool ringShown: (scope.activeFocus || panelHasKeys) && FocusState.keyboardActive
    readonly property alias focusTarget: scope
    readonly property alias pill: pill

    width: pillWidth
    height: 42

    Rectangle {
        id: pill
        objectName: "pill"
        width: button.pillWidth
        height: 42
        radius: 999
        color: button.hovered ? "#E6FFFFFF" : "#FFFFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        Accessible.onPressAction: button.clicked()

        Text {
            id: label
            objectName: "label"
            x: 20
            height: 42
            text: "Close"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "#FF0B0C10"
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MouseArea {
        id: touch
        anchors.fill: pill
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            scope.forceActiveFocus(Qt.MouseFocusReason)
            button.clicked()
        }
    }

    Item {
        id: scope
        objectName: "closeScope"
        anchors.fill: pill
        activeFocusOnTab: true
        Keys.onPressed: (event) => Shared.handleActivationKey(event, button.clicked)
        onActiveFocusChanged: {
            if (activeFocus) {
                Shared.writeFocusRect(pill, button.pillWidth, 42)
                if (FocusState.keyboardActive) {
                    const p = pill.mapToItem(null, 0, 0)
                    FocusState.reportFocusRect(p.x, p.y, button.pillWidth, 42)
                }
            } else {
                button.focusLost()
            }
        }
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: button.pillWidth + 6
        height: 48
        radius: 999
        color: "transparent"
        border.color: Theme.text
        border.width: button.ringShown ? 2 : 0
        visible: border.width > 0
    }
}
