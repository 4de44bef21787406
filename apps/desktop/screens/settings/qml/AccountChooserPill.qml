import QtQuick
import Nortavine

// One account of the chooser: a pill 42 high with the account's name (" 🔒" after the master's),
// its name's width plus 20 on each side unless the chooser gives it less (the name is then cut
// short). The chosen account is marked by a sign of its own, never the focus look: its pill is
// filled in the accent (`Brushes.buttonLooks.chosen`), with a check mark before its name in bold,
// inside the same width (the mark takes part of the padding). Return or
// Space (once per press: a held key's repeats do nothing), a click or the accessible press raise
// `activated`; a click also leaves keyboard mode and takes the focus.
Item {
    id: pill

    property string name: ""
    property bool master: false
    property bool hasPassword: false
    property bool chosen: false
    signal activated()

    readonly property string displayName: AccountListRules.pillLabel(name, master)
    // The name's natural width: the chooser lays the pills out from it.
    readonly property real nameWidth: restingLabel.implicitWidth
    // The check mark and its gap, before the chosen account's name.
    readonly property real markWidth: chosen ? 14 + 4 : 0
    readonly property var chosenLook: Brushes.buttonLooks.chosen
    readonly property alias hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive

    implicitWidth: nameWidth + 40
    implicitHeight: 42
    height: 42
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat)
            pill.activated()
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        Shared.writeFocusRect(pill, pill.width, 42)
        Shared.reportRow42(pill)
    }

    Rectangle {
        id: body
        objectName: "pillBody"
        anchors.fill: parent
        radius: height / 2
        color: pill.chosen ? pill.chosenLook.fill : (pill.hovered ? Theme.tint14 : Theme.tint8)
        border.width: pill.chosen ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: pill.displayName
        Accessible.onPressAction: pill.activated()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: pill.width + 6
        height: 48
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: pill.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            pill.forceActiveFocus(Qt.MouseFocusReason)
            pill.activated()
        }
    }

    // The name as it rests, which gives the width.
    Text {
        id: restingLabel
        visible: false
        text: pill.displayName
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    IconGlyph {
        objectName: "check"
        visible: pill.chosen
        x: label.x - 4 - width
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        size: 14
        strokeWidth: 2.4
        color: label.color
    }

    Text {
        id: label
        objectName: "label"
        width: Math.min(implicitWidth, Math.max(pill.width - (pill.chosen ? 16 : 40) - pill.markWidth, 0))
        x: (pill.width - width - pill.markWidth) / 2 + pill.markWidth
        y: 0
        height: 42
        text: pill.displayName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 14
        font.weight: pill.chosen ? Font.Bold : Font.DemiBold
        color: pill.chosen ? pill.chosenLook.caption : Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: pill.displayName
    }
}
