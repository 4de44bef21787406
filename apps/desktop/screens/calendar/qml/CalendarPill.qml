import QtQuick
import Nortavine

// One pill of the month header ("Previous", "Next"): an arrow glyph and a label, 34 high and
// 14 wider than its content on each side. Takes the keyboard focus when the focus position names
// it and reports its rectangle; Return, Space, a click or the accessible action raise `chosen`.
// Other keys go on to the page.
Item {
    id: pill

    property string label: ""
    property string icon: ""
    property int focusGroup: -1
    property int focusIndex: 0

    signal chosen()

    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content" && focusGroup >= 0
                                      && FocusState.focusGroup === focusGroup && FocusState.focusRow === 0
                                      && FocusState.focusIndex === focusIndex
    readonly property bool hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive

    width: content.implicitWidth + 28
    height: 34
    implicitWidth: width
    implicitHeight: 34
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: pill.chosen()

    Keys.onPressed: (event) => Shared.handleActivationKey(event, pill.chosen)
    onRequestedChanged: if (requested) forceActiveFocus()
    Component.onCompleted: if (requested) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus) return
        Shared.writeFocusRect(pill, width, 34)
        if (!FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, 34)
    }

    // The accent under the pill tints its translucent fill.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Shared.withAlpha(Theme.accent, 0.45)
    }

    Rectangle {
        objectName: "body"
        anchors.fill: parent
        radius: height / 2
        color: pill.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            name: pill.icon
            size: 15
            color: Theme.text
        }
        Text {
            objectName: "label"
            height: 34
            text: pill.label
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: 600
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            pill.forceActiveFocus()
            pill.chosen()
        }
    }

    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: pill.width + 6
        height: 40
        radius: height / 2
        color: "#00000000"
        border.color: Theme.text
        border.width: pill.ringShown ? 2 : 0
    }
}
