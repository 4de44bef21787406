import QtQuick
import Nortavine

// One pill of the hero banner: "Play" (white, dark label) or "More info" (a light film). Takes the
// keyboard focus when the focus position names it (zone "content", its region, row 0, its column)
// and reports its rectangle; Return and Space activate, every other key goes on to the page.
Item {
    id: button

    property string label: ""
    property string iconName: ""
    property bool primary: false
    // Its focus position: zone "content", (focusGroup, 0, focusIndex).
    property int focusGroup: -1
    property int focusIndex: 0

    signal activated()

    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content"
                                      && FocusState.focusGroup === focusGroup && FocusState.focusRow === 0
                                      && FocusState.focusIndex === focusIndex && focusGroup >= 0
    readonly property bool hovered: touchArea.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive
    // The label's colour on the white pill: the page's darkest tone, fixed whatever the skin.
    readonly property color foreground: primary ? "#FF0B0C10" : Theme.text

    implicitWidth: content.implicitWidth + 40
    implicitHeight: 42
    width: implicitWidth
    height: 42
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.activated()

    Keys.onPressed: (event) => {
        event.accepted = Shared.isActivation(event)
        if (event.accepted) button.activated()
    }

    onRequestedChanged: if (requested) forceActiveFocus()
    Component.onCompleted: if (requested) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, 42)
    }

    // The accent under the pill: seen through the translucent "More info" film only.
    Rectangle {
        anchors.fill: pill
        radius: height / 2
        color: Shared.withAlpha(Theme.accent, 0.45)
        visible: !button.primary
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
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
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
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MouseArea {
        id: touchArea
        anchors.fill: pill
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            button.forceActiveFocus()
            button.activated()
        }
    }

    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: button.width + 6
        height: 48
        radius: height / 2
        color: "#00000000"
        border.color: Theme.text
        border.width: button.ringShown ? 2 : 0
    }
}
