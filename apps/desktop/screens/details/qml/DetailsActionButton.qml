import QtQuick
import Nortavine

// The pill of the details page's action row: an icon and a label centred in a 42-high pill at
// least 40 wider than its content. Primary: white with dark content; secondary: a translucent film
// with a hairline border and content in the skin's text colour. The accent at alpha 0.45 lies
// under the pill (seen through the film, or the hovered primary).
//
// It takes the keyboard focus when the focus position names it (zone "details", group 0, row 0,
// `focusIndex`; -1 is no position) and reports its rectangle. Return, Enter or Space activate once
// per press: a held key's auto-repeats are taken and ignored (CardLayout decides, as for a card
// without a menu). A click clears the keyboard highlight, takes the focus and activates. A
// disabled button is drawn at 0.4 and takes neither pointer, keys nor focus.
Item {
    id: button

    property string label: ""
    property string iconName: ""
    property bool primary: false
    property int focusIndex: -1

    signal activated()

    readonly property bool focused: focusIndex >= 0 && FocusState.keyboardActive && FocusState.zone === "details"
                                    && FocusState.focusGroup === 0 && FocusState.focusRow === 0
                                    && FocusState.focusIndex === focusIndex
    readonly property bool hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive
    readonly property color foreground: primary ? "#FF0B0C10" : Theme.text
    readonly property alias pill: pill

    implicitWidth: content.implicitWidth + 40
    implicitHeight: 42
    width: implicitWidth
    height: 42
    opacity: enabled ? 1.0 : 0.4
    activeFocusOnTab: enabled

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (button.enabled) button.activated()

    // A key on the button (a held key repeats with `autoRepeat` set); answers whether it is taken.
    function keyPressed(key, autoRepeat) {
        if (!enabled) return false
        const reaction = CardLayout.keyPressed(({}), key, false, autoRepeat)
        if (reaction.activate) activated()
        return reaction.accepted
    }
    Keys.onPressed: (event) => { event.accepted = keyPressed(event.key, event.isAutoRepeat) }

    function takeFocus() { if (focused && enabled && visible) forceActiveFocus() }
    onFocusedChanged: takeFocus()
    onVisibleChanged: takeFocus()
    Component.onCompleted: takeFocus()

    onActiveFocusChanged: {
        if (!activeFocus) return
        const corner = mapToItem(null, 0, 0)
        if (FocusState.keyboardActive) FocusState.reportFocusRect(corner.x, corner.y, width, 42)
        else Shared.writeFocusRect(button, width, 42)
    }

    Rectangle {
        objectName: "shadow"
        anchors.fill: pill
        radius: height / 2
        color: Shared.withAlpha(Theme.accent, 0.45)
    }

    Rectangle {
        id: pill
        objectName: "pill"
        width: button.width
        height: 42
        radius: height / 2
        color: button.primary ? (button.hovered ? "#E6FFFFFF" : "#FFFFFFFF")
                              : (button.hovered ? "#24FFFFFF" : "#14FFFFFF")
        border.width: button.primary ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
    }

    Row {
        id: content
        anchors.centerIn: pill
        spacing: 8
        IconGlyph {
            objectName: "icon"
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 18
            color: button.foreground
        }
        Text {
            objectName: "label"
            height: 42
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 600
            color: button.foreground
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: pill
        enabled: button.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            button.forceActiveFocus()
            button.activated()
        }
    }

    // The keyboard's ring: the skin's text colour around a film pill; around the white primary
    // pill (which the text colour would not stand out from) the accent, a little wider, with a
    // dark gap that parts it from the pill over any backdrop.
    Rectangle {
        objectName: "focusRing"
        readonly property int gap: button.primary ? 2 : 0
        x: -3 - gap
        y: -3 - gap
        width: button.width + 6 + 2 * gap
        height: 48 + 2 * gap
        radius: height / 2
        color: "#00000000"
        border.color: button.primary ? Theme.accent : Theme.text
        border.width: button.ringShown ? (button.primary ? 3 : 2) : 0
        visible: border.width > 0
        Rectangle {
            objectName: "focusGap"
            visible: parent.gap > 0
            anchors.fill: parent
            anchors.margins: parent.border.width
            radius: height / 2
            color: "#00000000"
            border.color: "#CC0B0C10"
            border.width: parent.gap + 3 - parent.border.width + 1
        }
    }
}
