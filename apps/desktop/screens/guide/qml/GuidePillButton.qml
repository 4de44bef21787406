import QtQuick
import Nortavine

// The guide's pill button (placeholder): a label (and an icon) that raises `activated` once per
// press, focusable at (`focusGroup`, `focusRow`, `focusColumn`) of the zone "content".
Item {
    id: button
    property string label: ""
    property string iconName: ""
    property int focusGroup: 0
    property int focusRow: 0
    property int focusColumn: 0
    property bool compact: false // 34 high (the time-step buttons) instead of 42
    signal activated()

    implicitWidth: labelText.implicitWidth + 32
    implicitHeight: compact ? 34 : 42
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.surfaceRaised
        border.width: button.activeFocus && FocusState.keyboardActive ? 2 : 0
        border.color: Theme.accent
    }
    Text {
        id: labelText
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 14
    }
    MouseArea { anchors.fill: parent; onClicked: button.activated() }
}
