import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Nortavine

// The title menu: a card's or an episode's actions, over the whole window. A 380-wide panel in the
// middle holds the heading, one row per entry and "Cancel". Up and Down move the choice (no wrap),
// Return or Space choose it, Escape or Back cancel; a click on a row chooses at once, a click
// beside the panel cancels. Activation keys count only once the dialog is armed (a key released,
// an arrow pressed, or a quiet 250 ms tick), so a Return still held from the press that opened
// the menu cannot choose in it. Keys it has no use for, the remote's F13 to F24 among them, go
// on to the window, presses and releases alike. While it is up it keeps the keys.
Item {
    id: dialog

    property string heading: ""
    property var entries: []

    signal chosen(int row)
    signal cancelled()

    // The dialog's state; each opening starts afresh.
    property int focusedRow: 0
    property bool armed: false
    property bool pending: false

    readonly property int rowCount: {
        if (!entries) return 0
        if (entries.length !== undefined) return entries.length
        return entries.count !== undefined ? entries.count : 0
    }
    readonly property real panelWidth: 380
    readonly property real panelHeight: headingText.height + 54 * rowCount + 102
    readonly property alias panel: panel
    readonly property alias keyArea: keyArea

    function apply(result) {
        focusedRow = result.focused
        armed = result.armed
        pending = result.pending
        // Last: the root may close the dialog in answer.
        if (result.effect === "choose") chosen(result.row)
        else if (result.effect === "cancel") cancelled()
    }

    function click(row) {
        FocusState.keyboardActive = false
        apply(TitleMenuKeys.clicked(row, rowCount, focusedRow, armed, pending))
    }

    Timer {
        id: arming
        objectName: "arming"
        interval: TitleMenuKeys.armingInterval
        repeat: true
        running: !dialog.armed
        onTriggered: dialog.apply(TitleMenuKeys.tick(dialog.focusedRow, dialog.armed, dialog.pending))
    }

    Timer {
        id: keepKeys
        interval: 0
        onTriggered: if (!keyArea.activeFocus) keyArea.forceActiveFocus()
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#A0000000"
    }

    MouseArea {
        objectName: "backdropArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: dialog.click(dialog.rowCount)
    }

    Item {
        id: keyArea
        objectName: "menuKeyArea"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => {
            const result = TitleMenuKeys.pressed(event.key, event.isAutoRepeat, dialog.focusedRow, dialog.armed,
                                                 dialog.pending, dialog.rowCount)
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) FocusState.keyboardActive = true
            event.accepted = result.accepted
            dialog.apply(result)
        }
        // Modal: an element of the page beneath that takes the focus while the dialog is up (its
        // place named while keys come into use) gives it back at once.
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()
        Keys.onReleased: (event) => {
            const result = TitleMenuKeys.released(event.key, dialog.focusedRow, dialog.armed, dialog.pending)
            event.accepted = result.accepted
            dialog.apply(result)
        }
    }

    Effects.RectangularGlow {
        // Drop shadow: blur 40, 16 below the panel.
        x: panel.x
        y: panel.y + 16
        width: panel.width
        height: panel.height
        glowRadius: 20
        spread: 0
        cornerRadius: 18 + glowRadius
        color: "#CC000000"
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: (dialog.width - dialog.panelWidth) / 2
        y: (dialog.height - dialog.panelHeight) / 2
        width: dialog.panelWidth
        height: dialog.panelHeight
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18
        Accessible.role: Accessible.List
        Accessible.name: dialog.heading

        // Clicks between the rows stay in the panel.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Text {
            id: headingText
            objectName: "heading"
            x: 18
            y: 18
            width: 344
            text: dialog.heading
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Bold
            color: Theme.text
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: dialog.heading
        }

        Repeater {
            id: rows
            model: dialog.entries
            delegate: TitleMenuRow {
                required property int index
                required property var modelData
                objectName: "row" + index
                x: 18
                y: headingText.y + headingText.height + 18 + 54 * index
                width: 344
                label: typeof modelData === "string" ? modelData : (modelData && modelData.label !== undefined ? modelData.label : "")
                highlighted: dialog.focusedRow === index
                onClicked: dialog.click(index)
            }
        }

        TitleMenuRow {
            objectName: "cancelRow"
            x: 18
            y: headingText.y + headingText.height + 18 + 54 * dialog.rowCount
            width: 344
            label: "Cancel"
            muted: true
            highlighted: dialog.focusedRow === dialog.rowCount
            onClicked: dialog.click(dialog.rowCount)
        }
    }

    Component.onCompleted: keyArea.forceActiveFocus()
}
