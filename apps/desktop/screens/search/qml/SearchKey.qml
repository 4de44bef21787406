import QtQuick
import Nortavine

// One key of the search page's key area: a pill 34 high showing its label. An action key
// ("Space", "Delete", "Clear") lies over an accent underlay at 45 % that tints its translucent
// body, and its focus ring sits 3 px outside it; a letter key's ring is the key's own outline.
// The key takes the keyboard focus when the focus position is its own (zone "content", `section`,
// `focusRow`, `focusColumn`) while keys are in use, also when it is made so, and on gaining the
// focus writes its window rectangle into the focus state (and reports it while keys are in use).
// Return or Space raise `activated` once per press (a held key's repeats are taken and do
// nothing); a click leaves keyboard mode, takes the focus and raises it; so does the accessible
// press. Every other key travels on, so the arrows reach the application's focus moves.
Item {
    id: key

    property string keyId: ""
    property string label: keyId
    property int section: 0
    property int focusRow: 0
    property int focusColumn: 0
    property real keyWidth: 0
    property bool actionKey: false
    signal activated(string keyId)

    readonly property real keyHeight: SearchKeyRules.keyHeight
    readonly property bool hovered: touch.containsMouse
    readonly property bool hasFocus: key.activeFocus
    readonly property bool ringShown: key.activeFocus && FocusState.keyboardActive
    // The focus position names this key while keys are in use.
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === section && FocusState.focusRow === focusRow
                                        && FocusState.focusIndex === focusColumn

    width: keyWidth
    height: keyHeight
    implicitWidth: keyWidth
    implicitHeight: keyHeight
    activeFocusOnTab: true

    function press() { key.activated(key.keyId) }
    function takeFocusIfNamed() {
        if (key.focusTarget && !key.activeFocus)
            key.forceActiveFocus()
    }

    onFocusTargetChanged: takeFocusIfNamed()
    Component.onCompleted: takeFocusIfNamed()

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        Shared.writeFocusRect(key, key.keyWidth, key.keyHeight)
        if (FocusState.keyboardActive) {
            const p = key.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(p.x, p.y, key.keyWidth, key.keyHeight)
        }
    }

    Keys.onPressed: event => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        // Repeats are taken too, so a held key types its character once.
        event.accepted = true
        if (!event.isAutoRepeat)
            key.press()
    }

    Rectangle {
        objectName: "underlay"
        visible: key.actionKey
        anchors.fill: parent
        radius: height / 2
        color: Shared.withAlpha(Theme.accent, 0.45)
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: height / 2
        color: key.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: key.label
        Accessible.onPressAction: key.press()
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            key.forceActiveFocus(Qt.MouseFocusReason)
            key.press()
        }
    }

    Rectangle {
        objectName: "ring"
        readonly property real outset: key.actionKey ? 3 : 0
        x: -outset
        y: -outset
        width: key.width + 2 * outset
        height: key.keyHeight + 2 * outset
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: key.ringShown ? 2 : 0
    }

    Text {
        objectName: "caption"
        anchors.horizontalCenter: parent.horizontalCenter
        height: key.keyHeight
        verticalAlignment: Text.AlignVCenter
        text: key.label
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: key.label
    }
}
