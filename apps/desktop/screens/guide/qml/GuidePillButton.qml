import QtQuick
import Nortavine

// The guide's pill button: the preview actions, the time steps and "More channels". From the
// bottom up: the accent glow (only while the pointer is over a "primary" button), the body
// (the accent gradient for "primary"; the text colour for "selected"; otherwise translucent white
// with a hairline, lighter under the pointer), the focus ring 3 px outside it, and the optional
// icon followed by the label, centred as one group 8 px apart.
// Normally 42 high with a 14 px label and an 18 px icon, at least the content + 40 wide; `compact`
// (the time steps) 34 high, a 13 px label, a 15 px icon and the content + 28.
// The button takes the keyboard focus when the focus position is its own (zone "content",
// `focusGroup`, `focusRow`, `focusColumn`) while keys are in use, and reports its window rectangle
// on gaining it. Return or Space raise `activated` once per press (repeats of a held key, also
// one held down from the control before, do nothing); a click leaves keyboard mode, takes the
// focus and raises it; so does the accessible press. Disabled it is dimmed to 40 % and ignores
// all of them.
Item {
    id: button

    property string label: ""
    // "play", "rewind", "star", "back", "forward" or "" for none.
    property string iconName: ""
    property int focusGroup: 0
    property int focusRow: 0
    property int focusColumn: 0
    property bool compact: false // 34 high (the time-step buttons) instead of 42
    // "primary" (the accent gradient and its glow), "selected" (filled with the text colour) or
    // "secondary" (translucent white with a hairline; anything else draws as this).
    property string kind: "secondary"
    property color textColor: kind === "primary" ? Theme.accentText : kind === "selected" ? "#FF0B0C10" : Theme.text
    property color iconColor: textColor
    signal activated()

    readonly property real pillHeight: compact ? 34 : 42
    readonly property real iconSize: compact ? 15 : 18
    readonly property bool hasIcon: iconName !== ""
    readonly property real contentWidth: (hasIcon ? iconSize + 8 : 0) + caption.implicitWidth
    // The width the button asks for: its content and the padding on both sides.
    readonly property real buttonWidth: contentWidth + (compact ? 28 : 40)
    readonly property bool hovered: touch.containsMouse
    readonly property bool hasFocus: button.activeFocus
    readonly property bool ringShown: button.activeFocus && FocusState.keyboardActive
    // The focus position names this button while keys are in use.
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === focusGroup && FocusState.focusRow === focusRow
                                        && FocusState.focusIndex === focusColumn

    implicitWidth: buttonWidth
    implicitHeight: pillHeight
    width: implicitWidth
    height: pillHeight
    opacity: enabled ? 1 : 0.4
    activeFocusOnTab: true

    // Activation from any road; ignored while disabled.
    function press() {
        if (button.enabled)
            button.activated()
    }
    function takeFocusIfNamed() {
        if (button.focusTarget && button.enabled && !button.activeFocus)
            button.forceActiveFocus()
    }

    onFocusTargetChanged: takeFocusIfNamed()
    onEnabledChanged: takeFocusIfNamed()
    Component.onCompleted: takeFocusIfNamed()

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        Shared.writeFocusRect(button, button.width, button.pillHeight)
        if (FocusState.keyboardActive) {
            const p = button.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(p.x, p.y, button.width, button.pillHeight)
        }
    }

    Keys.onPressed: event => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        // Repeats are taken too, so a held key does nothing here nor further on.
        event.accepted = true
        if (!event.isAutoRepeat)
            button.press()
    }

    // The shadow: the accent at 45 %, seen only as the primary button's glow while hovered (at
    // rest it has no blur and lies wholly under the body, so a translucent body stays white).
    SoftShadow {
        objectName: "glow"
        anchors.fill: parent
        radius: height / 2
        color: Shared.withAlpha(Theme.accent, 0.45)
        blur: button.kind === "primary" && button.hovered ? 18 : 0
        Behavior on blur { NumberAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
    }

    AccentFill {
        objectName: "accentFill"
        visible: button.kind === "primary"
        anchors.fill: parent
        radius: height / 2
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: height / 2
        color: button.kind === "primary" ? "transparent"
             : button.kind === "selected" ? Theme.text
             : button.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: button.kind === "primary" || button.kind === "selected" ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.press()
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            button.forceActiveFocus(Qt.MouseFocusReason)
            button.press()
        }
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: button.width + 6
        height: button.pillHeight + 6
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: button.ringShown ? 2 : 0
    }

    Row {
        objectName: "content"
        x: Math.round((button.width - button.contentWidth) / 2)
        height: button.pillHeight
        spacing: 8

        GuideButtonIcon {
            objectName: "icon"
            visible: button.hasIcon
            name: button.iconName
            size: button.iconSize
            bodyHeight: button.pillHeight
            color: button.iconColor
        }

        Text {
            id: caption
            objectName: "caption"
            height: button.pillHeight
            verticalAlignment: Text.AlignVCenter
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: button.compact ? 13 : 14 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: Font.DemiBold
            color: button.textColor
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: button.label
        }
    }
}
