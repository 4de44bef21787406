import QtQuick
import Nortavine

// A pill-shaped chip of the account menu, 284 x 42, with an icon and a label: an account (its own
// picture in its label, else the person icon; a check mark before the signed-in account, a lock
// after one with a password; the
// signed-in account's chip filled in the accent of `Brushes.buttonLooks.chosen` with its name in
// bold, never in the focus ring's colour), or one of the entries "Add user" and
// "Settings" with their own icons. The chip under the menu's cursor wears a ring while keys are
// in use. A click, or the accessible press, raises `clicked`.
Item {
    id: row

    property string label: ""
    // "" for none: an account's own picture stands in its label.
    property string icon: "user"
    property bool current: false
    property bool highlighted: false
    signal clicked()

    readonly property bool ringShown: highlighted && FocusState.keyboardActive
    readonly property alias hovered: touch.containsMouse
    readonly property color labelColor: current ? Brushes.buttonLooks.chosen.caption : Theme.text

    // The menu is 320 wide: a long name is cut short rather than pushed past the panel.
    implicitWidth: 284
    implicitHeight: 42
    width: implicitWidth
    height: 42

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
    }

    Rectangle {
        id: chip
        objectName: "chip"
        anchors.fill: parent
        radius: height / 2
        color: row.current ? Brushes.buttonLooks.chosen.fill : (row.hovered ? "#24FFFFFF" : "#14FFFFFF")
        border.width: row.current ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: row.clicked()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: row.width + 6
        height: 48
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: row.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        IconGlyph {
            objectName: "icon"
            visible: row.icon !== ""
            name: row.icon
            size: 18
            color: row.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "label"
            width: Math.min(implicitWidth, 284 - 40 - 26)
            height: 42
            elide: Text.ElideMiddle
            text: row.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: row.current ? Font.Bold : Font.DemiBold
            color: row.labelColor
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: row.label
        }
    }
}
