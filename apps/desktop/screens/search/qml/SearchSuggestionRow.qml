import QtQuick
import Nortavine

// One recent search or suggestion under the keys: 40 high, the icon ("search" for a recent
// search, "play" for a suggestion) and the text, cut with an ellipsis when too long. Focused or
// under the pointer it lightens and its text turns bold and bright; the 2 px ring shows only
// while keys are in use. The row is the focus position (content, `section`, 7 + `itemIndex`,
// 0): it takes the keyboard focus when that position is current while keys are in use. Return
// or Space raise `activated` once per press (repeats of a held key, also of one held down from
// the control before, do nothing); so do a click (which moves neither the focus nor keyboard
// mode) and the accessible press. Every other key travels on.
FocusScope {
    id: row

    property string label: ""
    property int itemIndex: 0
    property int section: 0
    property string iconName: "search"
    signal activated()

    readonly property bool hasFocus: row.activeFocus
    readonly property bool highlighted: hasFocus || touch.containsMouse
    readonly property bool ringShown: hasFocus && FocusState.keyboardActive
    readonly property int focusRow: SearchRules.firstSuggestionRow + itemIndex
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === row.section && FocusState.focusRow === row.focusRow
                                        && FocusState.focusIndex === 0

    implicitHeight: SearchRules.rowHeight
    height: SearchRules.rowHeight
    activeFocusOnTab: true

    function takeFocusIfNamed() {
        if (row.focusTarget && !row.activeFocus)
            row.forceActiveFocus()
    }
    onFocusTargetChanged: takeFocusIfNamed()
    Component.onCompleted: takeFocusIfNamed()

    // The rectangle is written for the controller, not shown: the list scrolls to its own rows,
    // so the page beside it stays where it is.
    onActiveFocusChanged: if (activeFocus) Shared.writeFocusRect(row, row.width, SearchRules.rowHeight)

    Keys.onPressed: (event) => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        // Repeats are taken too, so a held key runs one search and nothing further on.
        event.accepted = true
        if (!event.isAutoRepeat)
            row.activated()
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 10
        color: row.highlighted ? Theme.tint14 : "transparent"
        border.color: Theme.text
        border.width: row.ringShown ? 2 : 0
        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: row.activated()
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }

    IconGlyph {
        objectName: "icon"
        x: 12
        y: 13
        name: row.iconName
        size: 14
        color: Theme.textMuted
    }

    Text {
        objectName: "caption"
        x: 36
        width: Math.max(row.width - 48, 0)
        height: SearchRules.rowHeight
        verticalAlignment: Text.AlignVCenter
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: row.highlighted ? Font.Bold : Font.Medium
        color: row.highlighted ? Theme.text : Theme.textMuted
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: row.label
    }
}
