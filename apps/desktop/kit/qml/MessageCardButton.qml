import QtQuick
import Nortavine

// The action of a message card: a pill in the accent gradient, centred in its slot 6 below the
// slot's top, that glows under the pointer and shows a ring under keyboard focus. A click, Return
// or Space while focused, or the accessibility action raise `clicked`.
Item {
    id: button

    property string text: ""
    signal clicked()

    // The label's natural width and the pill around it.
    readonly property real labelWidth: label.implicitWidth
    readonly property real pillWidth: labelWidth + 40
    readonly property alias hovered: touch.containsMouse
    readonly property alias hasFocus: scope.activeFocus
    readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
    // Reached from tests and from whoever wants to move focus here.
    readonly property alias focusTarget: scope
    readonly property alias pill: pill

    implicitWidth: pillWidth
    implicitHeight: 48

    Item {
        id: group
        x: Math.max(button.width - button.pillWidth, 0) / 2
        y: 6
        width: button.pillWidth
        height: 42

        RoundedGlow {
            id: glow
            objectName: "glow"
            anchors.fill: pill
            // Blur 18 under the pointer, none at rest.
            glowRadius: button.hovered ? 9 : 0
            cornerRadius: pill.height / 2 + glowRadius
            color: Shared.withAlpha(Theme.accent, 0.45)
            visible: glowRadius > 0
            Behavior on glowRadius { NumberAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        }

        PaintedFill {
            id: pill
            width: group.width
            height: group.height
            radius: height / 2

            // The two ends of the accent gradient, eased into a new accent.
            property color startColor: Theme.accentGradient[0]
            property color endColor: Theme.accentGradient[1]
            Behavior on startColor { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
            Behavior on endColor { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

            // The 135 degree gradient line runs through the centre towards the bottom-right corner
            // and reaches both far corners.
            readonly property real reach: (width + height) / 4
            line: ({ x1: width / 2 - reach, y1: height / 2 - reach, x2: width / 2 + reach, y2: height / 2 + reach })
            stops: [{ position: 0, color: startColor }, { position: 1, color: endColor }]

            Accessible.role: Accessible.Button
            Accessible.name: button.text
            Accessible.onPressAction: button.clicked()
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
            anchors.fill: pill
            activeFocusOnTab: true
            Keys.onPressed: event => Shared.handleActivationKey(event, button.clicked)
            // The button writes the reported rectangle itself: the shown one stays where it is.
            onActiveFocusChanged: if (activeFocus) Shared.writeFocusRect(pill, button.pillWidth, 42)
        }

        Rectangle {
            id: ring
            objectName: "ring"
            x: -3
            y: -3
            width: button.pillWidth + 6
            height: 48
            radius: height / 2
            color: "transparent"
            border.color: Theme.text
            border.width: button.ringShown ? 2 : 0
            visible: border.width > 0
        }

        Text {
            id: label
            objectName: "label"
            x: (button.pillWidth - implicitWidth) / 2
            height: 42
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.accentText
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
