import QtQuick
import Nortavine

// One season of the Episodes section's chips; the selected one is filled in the accent, never the
// focus ring's look. It takes the keyboard focus when the focus position names it (zone "details",
// group 1, row 0, its index) and reports its rectangle; Return or Space (once per press, never a held key's repeats), a click
// or the accessible press raise `view.selectSeason(index)`, the already selected chip too.
Item {
    id: chip
    property Item view: null
    property int index: -1
    property string label: ""
    property bool selected: false

    readonly property bool focused: FocusState.keyboardActive && FocusState.zone === "details"
                                    && FocusState.focusGroup === 1 && FocusState.focusRow === 0
                                    && FocusState.focusIndex === index && index >= 0
    readonly property bool hovered: touchArea.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive

    implicitWidth: labelText.implicitWidth + 28
    implicitHeight: 34
    width: implicitWidth
    height: 34
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: chip.activate()

    function activate() {
        if (view) view.selectSeason(index)
    }

    // The reported rectangle is always written; under keys it is also the shown one the page
    // follows.
    function report() {
        if (FocusState.keyboardActive) {
            const corner = mapToItem(null, 0, 0)
            FocusState.reportFocusRect(corner.x, corner.y, width, 34)
        } else {
            Shared.writeFocusRect(chip, width, 34)
        }
    }

    Keys.onPressed: (event) => {
        event.accepted = Shared.isActivation(event)
        if (event.accepted && !event.isAutoRepeat) chip.activate()
    }

    onFocusedChanged: if (focused) forceActiveFocus()
    Component.onCompleted: if (focused) forceActiveFocus()
    onActiveFocusChanged: if (activeFocus) Later.call(chip, chip.report)

    Rectangle {
        id: pill
        objectName: "pill"
        width: chip.width
        height: 34
        radius: height / 2
        color: chip.selected ? Brushes.buttonLooks.chosen.fill : (chip.hovered ? "#24FFFFFF" : "#14FFFFFF")
        border.width: chip.selected ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
    }

    Text {
        id: labelText
        objectName: "label"
        anchors.centerIn: pill
        height: 34
        text: chip.label
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        font.weight: 600
        color: chip.selected ? Brushes.buttonLooks.chosen.caption : Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touchArea
        objectName: "touch"
        anchors.fill: pill
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            chip.forceActiveFocus()
            chip.activate()
        }
    }

    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: chip.width + 6
        height: 40
        radius: height / 2
        color: "#00000000"
        border.color: Theme.text
        border.width: chip.ringShown ? 2 : 0
    }
}
