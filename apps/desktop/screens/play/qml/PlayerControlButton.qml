import QtQuick
import Nortavine

// One control of the player's control bar: a round button with an icon, or a pill with an icon and
// a label. The keys never focus it for real: the overlay's key region keeps the keys and names the
// focused control by number; that control wears the focus ring while keys are in use. A click does
// what Return on it does.
Item {
    id: button

    property int index: 0
    property bool focused: false
    property string icon: ""
    property bool moon: false
    // A small number under the icon (the seconds a seek control jumps).
    property string caption: ""
    // Shown beside the icon when not empty; the button is a pill then.
    property string label: ""
    property real labelMaxWidth: 200
    // A bright round button (pause / resume).
    property bool primary: false
    // Its function is switched on (night mode).
    property bool toggled: false
    property string accessibleName: ""
    property real size: primary ? 64 : 56

    signal activated()

    readonly property bool ringShown: focused && FocusState.keyboardActive
    readonly property bool hovered: touch.containsMouse
    readonly property color iconColor: primary ? "#FF0B0C10" : Theme.text

    width: label === "" ? size : content.width + 44
    height: size
    implicitWidth: width
    implicitHeight: height

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: button.activated()

    readonly property var look: Brushes.buttonLooks[primary ? "player-primary" : "player"]
    // The light pause button's ring stands apart from it: a dark halo fills the gap between the
    // two while the ring shows.
    readonly property real ringGap: primary ? 4 : 1

    Rectangle {
        objectName: "ringHalo"
        x: -button.ringGap
        y: -button.ringGap
        width: parent.width + 2 * button.ringGap
        height: parent.height + 2 * button.ringGap
        radius: height / 2
        color: button.look.ringHalo
        visible: button.ringShown && button.look.ringHalo.a > 0
    }

    // The film every control is drawn on, lighter under the pointer or the keys.
    BrushFill {
        id: film
        anchors.fill: parent
        radius: height / 2
        visible: !button.primary
        brush: Brushes.playerControlFill(0)
    }
    Rectangle {
        objectName: "body"
        anchors.fill: parent
        radius: height / 2
        color: button.primary ? (button.hovered || button.focused ? "#FFFFFFFF" : "#EBF5F7F8")
             : button.toggled ? Brushes.withAlpha(Theme.accent, 0.55)
             : button.focused ? "#38FFFFFF"
             : button.hovered ? "#24FFFFFF" : "#00FFFFFF"
        border.width: button.primary ? 0 : 1
        border.color: "#1FFFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
    }

    Rectangle {
        objectName: "focusRing"
        x: -3 - button.ringGap
        y: -3 - button.ringGap
        width: parent.width + 6 + 2 * button.ringGap
        height: parent.height + 6 + 2 * button.ringGap
        radius: height / 2
        color: "transparent"
        border.width: 3
        border.color: button.look.ring
        visible: button.ringShown
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 10

        Item {
            width: glyphs.width
            height: button.height
            Column {
                id: glyphs
                anchors.verticalCenter: parent.verticalCenter
                spacing: -1
                IconGlyph {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !button.moon
                    name: button.icon
                    size: button.primary ? 30 : button.caption !== "" ? 22 : 26
                    strokeWidth: 2
                    color: button.iconColor
                }
                PlayerMoonGlyph {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: button.moon
                    size: 26
                    strokeWidth: 2
                    color: button.iconColor
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: button.caption !== ""
                    text: button.caption
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: button.iconColor
                }
            }
        }

        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.label !== ""
            width: Math.min(implicitWidth, button.labelMaxWidth)
            text: button.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.text
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}
