import QtQuick
import Nortavine

// One option of the settings-styled page's filter column: a pill 34 high with the back-arrow
// glyph and the option's label, at least as wide as the column. A click, Return or Space while it
// has the keyboard focus, or the accessibility action raise `activated`; other keys go on to the
// page.
Item {
    id: chip

    property string label: ""
    // The option in force on the page: its pill is filled in the accent
    // (`Brushes.buttonLooks.chosen`), so it stands out from across the room and never reads as
    // the focus ring.
    property bool selected: false
    required property int index
    property real columnWidth: 244
    // The widest the chip may grow for a long label (its place on the page); the label is elided
    // past it.
    property real maximumWidth: 100000

    signal activated()

    readonly property real contentWidth: 15 + 8 + labelText.implicitWidth
    readonly property real chipWidth: Math.min(PageStateLayout.filterChipWidth(columnWidth, contentWidth),
                                               Math.max(maximumWidth, columnWidth))
    readonly property alias hasFocus: scope.activeFocus
    readonly property alias hovered: touch.containsMouse
    readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive
    readonly property alias focusScope: scope

    width: chipWidth
    height: 34
    implicitWidth: chipWidth
    implicitHeight: 34

    function reportFocus() {
        Shared.writeFocusRect(chip, chip.width, 34)
        if (FocusState.keyboardActive) {
            const p = chip.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(p.x, p.y, chip.width, 34)
        }
    }

    Rectangle {
        id: pill
        objectName: "pill"
        anchors.fill: parent
        radius: height / 2
        color: chip.selected ? Brushes.buttonLooks.chosen.fill : chip.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: chip.selected ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: chip.label
        Accessible.checkable: true
        Accessible.checked: chip.selected
        Accessible.onPressAction: chip.activated()
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            scope.forceActiveFocus(Qt.MouseFocusReason)
            chip.activated()
        }
    }

    Item {
        id: scope
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.onPressed: event => Shared.handleActivationKey(event, chip.activated)
        onActiveFocusChanged: if (activeFocus) chip.reportFocus()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: chip.width + 6
        height: 40
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: chip.ringShown ? 2 : 0
        visible: border.width > 0
    }

    // Icon and label centred as a pair.
    Item {
        id: content
        x: Math.max((chip.width - width) / 2, 14)
        width: Math.min(chip.contentWidth, chip.width - 28)
        height: 34

        IconGlyph {
            objectName: "icon"
            y: (34 - 15) / 2
            name: "back"
            size: 15
            color: chip.selected ? Brushes.buttonLooks.chosen.caption : Theme.text
        }

        Text {
            id: labelText
            objectName: "label"
            x: 15 + 8
            width: Math.max(content.width - 23, 0)
            height: 34
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: Font.DemiBold
            color: chip.selected ? Brushes.buttonLooks.chosen.caption : Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: chip.label
        }
    }
}
