import QtQuick
import Nortavine

// A pill-shaped action button in one of four kinds:
// - "compact" (the default, the account menu's): 34 high, caption 13 px, over an accent underlay
//   that tints its translucent fill. It takes no keyboard focus of its own: `highlighted` is the
//   owner's keyboard cursor on it.
// - "primary": 42 high, the accent gradient fill, caption 14 px weight 600 in `Theme.accentText`.
// - "secondary": 42 high, a translucent white fill with a hairline, caption 14 px weight 600;
//   `selected` marks it chosen (a chosen display mode) with a sign of its own, never the focus
//   look: the accent fill of `Brushes.buttonLooks.chosen`, a check mark before the caption and
//   the caption in bold, inside the same width.
// - "qr": 34 high, the "qr" icon (and the caption after it when there is one), secondary look.
// Every kind but "compact" is a focusable settings control: it is reached by Tab, not by a click;
// a click leaves keyboard mode, takes the focus and acts; Return or Space act once per press (a
// key held down, or still held from the control before, does nothing more). The ring (2 px, 3 px
// outside the pill) shows while it has the focus, or `highlighted`, and keys are in use. On
// gaining focus it reports its window rectangle. The parent's layout gives the width; the button
// asks for its caption + 28 (compact, qr) or + 40 (primary, secondary), and given less it cuts the
// caption with an ellipsis.
// `danger` marks a confirmation's risky choice ("Yes" to closing): its caption and hairline in
// the danger colour on a neutral pill, without the accent underlay, so that it reads at a glance
// (the colours of every kind are `Brushes.buttonLooks`).
FocusScope {
    id: button

    property string label: ""
    property bool danger: false
    readonly property var look: Brushes.buttonLooks[danger && compact ? "danger" : kind] || Brushes.buttonLooks.secondary
    readonly property var chosenLook: Brushes.buttonLooks.chosen
    property color textColor: selected ? chosenLook.caption : look.caption
    property color borderColor: look.border
    property bool highlighted: false
    property bool selected: false
    // "compact", "primary", "secondary" or "qr"; anything else draws as "secondary".
    property string kind: "compact"
    signal activated()
    // A click, before `activated`: the owner moves its cursor here and leaves keyboard mode.
    signal clicked()

    readonly property bool compact: kind === "compact"
    readonly property bool focusable: !compact
    readonly property alias focusTarget: focusArea
    readonly property alias hasFocus: focusArea.activeFocus
    readonly property bool ringShown: (highlighted || focusArea.activeFocus) && FocusState.keyboardActive
    readonly property alias hovered: touch.containsMouse
    readonly property real pillHeight: compact || kind === "qr" ? 34 : 42
    readonly property real contentWidth: kind === "qr"
                                         ? 16 + (label !== "" ? 6 + caption.implicitWidth : 0)
                                         : restingCaption.implicitWidth

    implicitWidth: contentWidth + (compact || kind === "qr" ? 28 : 40)
    implicitHeight: pillHeight
    height: pillHeight

    function press() { button.activated() }

    // The compact pill's accent underlay: the pill in the accent at 45 % (none under a danger one).
    Rectangle {
        objectName: "underlay"
        visible: button.compact && button.look.underlay.a > 0
        anchors.fill: parent
        radius: height / 2
        color: button.look.underlay
    }

    AccentFill {
        objectName: "accentFill"
        visible: button.kind === "primary"
        anchors.fill: parent
        radius: height / 2
        opacity: button.hovered ? 0.9 : 1
    }

    Rectangle {
        id: pill
        objectName: "pill"
        anchors.fill: parent
        radius: height / 2
        color: button.kind === "primary" ? "transparent"
             : button.selected ? button.chosenLook.fill
             : button.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: button.kind === "primary" || button.selected ? 0 : 1
        border.color: button.borderColor
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: button.label !== "" ? button.label : button.kind === "qr" ? "QR code" : ""
        Accessible.onPressAction: button.activated()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: button.width + 6
        height: button.pillHeight + 6
        radius: height / 2
        color: "transparent"
        border.color: button.look.ring
        border.width: button.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            button.clicked()
            if (button.focusable) {
                FocusState.keyboardActive = false
                focusArea.forceActiveFocus(Qt.MouseFocusReason)
            }
            button.activated()
        }
    }

    Item {
        id: focusArea
        objectName: "focusArea"
        anchors.fill: parent
        focus: true
        enabled: button.focusable
        activeFocusOnTab: button.focusable
        Keys.onPressed: event => {
            if (!Shared.isActivation(event)) {
                event.accepted = false
                return
            }
            event.accepted = true
            if (!event.isAutoRepeat)
                button.activated()
        }
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            Shared.writeFocusRect(button, button.width, button.pillHeight)
            if (FocusState.keyboardActive) {
                const p = button.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(p.x, p.y, button.width, button.pillHeight)
            }
        }
    }

    // The caption as it rests, which gives the width: a chosen one's bold caption and check
    // mark take part of the padding.
    Text {
        id: restingCaption
        visible: false
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: button.compact ? 13 : 14
        font.weight: Font.DemiBold
    }

    Row {
        objectName: "content"
        anchors.centerIn: parent
        spacing: button.kind === "qr" ? 6 : 4

        IconGlyph {
            objectName: "qrIcon"
            visible: button.kind === "qr"
            anchors.verticalCenter: parent.verticalCenter
            name: "qr"
            size: 16
            color: button.textColor
        }

        IconGlyph {
            objectName: "check"
            visible: button.selected && button.kind !== "qr"
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 14
            strokeWidth: 2.4
            color: button.textColor
        }

        Text {
            id: caption
            objectName: "caption"
            visible: text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: button.compact ? 13 : 14
            font.weight: button.selected ? Font.Bold : Font.DemiBold
            color: button.textColor
            maximumLineCount: 1
            // A button its layout gives less than its caption needs cuts the caption at its end.
            width: button.width + 0.5 < button.implicitWidth
                   ? Math.max(0, button.width - (button.implicitWidth - restingCaption.implicitWidth)
                                 - (button.selected && button.kind !== "qr" ? 18 : 0))
                   : implicitWidth
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: button.label
        }
    }
}
