import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Nortavine

// The bug report dialog over the whole window: a centred panel min(560, width − 32) wide with the
// title, the explanation naming the website, the description field, the error line of a failed
// send and the buttons "Cancel" and "Send". It sends nothing itself: "Send" raises `sendReport`
// with the text as typed, and the root shows the sending state and the failure it is given.
// The keyboard cursor is a row (0 the field, 1 the buttons) and a button (0 "Cancel", 1 "Send");
// the part it names takes the focus while keys are in use. Escape or Back, "Cancel" and a click
// beside the panel raise `closeDialog`; Tab and Back-tab never leave the dialog.
Item {
    id: dialog

    property real availableWidth: width
    property real availableHeight: height
    property bool sending: false
    property string statusText: ""

    signal closeDialog()
    signal sendReport(string text)

    property int focusRow: 0
    property int focusButton: 0

    readonly property string description: field.description
    readonly property bool hasText: description !== ""
    readonly property bool canSend: BugReportRules.canSend(sending, description)
    readonly property string sendLabel: sending ? "Sending…" : "Send"
    readonly property bool cursorOnField: FocusState.keyboardActive && focusRow === 0
    readonly property bool cursorOnCancel: FocusState.keyboardActive && focusRow === 1 && focusButton === 0
    readonly property bool cursorOnSend: FocusState.keyboardActive && focusRow === 1 && focusButton === 1
    readonly property real panelWidth: BugReportRules.panelWidth(availableWidth)
    readonly property real innerWidth: panelWidth - 44

    readonly property alias panel: panel
    readonly property alias keyScope: keyScope
    readonly property alias field: field
    readonly property alias cancelButton: cancelButton
    readonly property alias sendButton: sendButton

    width: availableWidth
    height: availableHeight

    function submit() {
        if (!canSend) return
        sendReport(description)
    }

    // The root runs this once the dialog is made.
    function start() {
        keyScope.forceActiveFocus()
        if (cursorOnField) field.focusScope.forceActiveFocus()
        else if (cursorOnCancel) cancelButton.focusScope.forceActiveFocus()
        else if (cursorOnSend) sendButton.focusScope.forceActiveFocus()
    }

    onCursorOnFieldChanged: if (cursorOnField) field.focusScope.forceActiveFocus()
    onCursorOnCancelChanged: if (cursorOnCancel) cancelButton.focusScope.forceActiveFocus()
    onCursorOnSendChanged: if (cursorOnSend) sendButton.focusScope.forceActiveFocus()

    // Modal for the keys: an element beneath that takes the keyboard focus while the dialog is up
    // gives it back on the next turn of the event loop; the on-screen keyboard and the phone panel
    // above keep it.
    Timer {
        id: keepKeys
        interval: 0
        onTriggered: {
            if (keyScope.activeFocus || TextEntry.open || PhoneInput.shown) return
            if (!dialog.Window.window || !dialog.Window.window.active) return
            keyScope.forceActiveFocus()
        }
    }
    Connections {
        target: TextEntry
        function onOpenChanged() { if (!TextEntry.open) keepKeys.restart() }
    }

    MouseArea {
        objectName: "outsideArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: dialog.closeDialog()
    }

    FocusScope {
        id: keyScope
        objectName: "dialogScope"
        anchors.fill: parent
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()
        Keys.onPressed: (event) => {
            const result = BugReportRules.pressed(event.key, dialog.focusRow, dialog.focusButton, dialog.hasText)
            event.accepted = result.accepted
            if (result.close) {
                dialog.closeDialog()
                return
            }
            dialog.focusButton = result.button
            dialog.focusRow = result.row
            if (result.accepted) FocusState.keyboardActive = true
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
            x: (dialog.availableWidth - dialog.panelWidth) / 2
            y: (dialog.availableHeight - height) / 2
            width: dialog.panelWidth
            height: column.implicitHeight
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 18
            Accessible.role: Accessible.Grouping
            Accessible.name: "Report a bug"

            // Clicks on the panel never close the dialog.
            MouseArea {
                objectName: "panelGuard"
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            Column {
                id: column
                padding: 22
                spacing: 12

                Text {
                    objectName: "title"
                    width: dialog.innerWidth
                    text: "Report a bug"
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Text {
                    objectName: "explanation"
                    width: dialog.innerWidth
                    text: BugReportRules.explanation()
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                    color: Theme.textMuted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                BugDescriptionField {
                    id: field
                    objectName: "descriptionField"
                    width: BugReportRules.fieldWidth(dialog.panelWidth)
                    busy: dialog.sending
                    wantsFocus: dialog.cursorOnField
                    onEntryAccepted: {
                        const next = BugReportRules.entryAccepted(FocusState.keyboardActive, dialog.hasText)
                        if (next.submit) {
                            dialog.submit()
                            return
                        }
                        dialog.focusButton = next.button
                        dialog.focusRow = next.row
                    }
                }

                Text {
                    objectName: "errorLine"
                    width: dialog.innerWidth
                    visible: dialog.statusText !== ""
                    text: dialog.statusText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                    color: "#F2706B"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Item {
                    objectName: "buttonRow"
                    width: dialog.innerWidth
                    height: 42

                    Row {
                        anchors.right: parent.right
                        height: 42
                        spacing: Theme.length8

                        ReportButton {
                            id: cancelButton
                            objectName: "cancelButton"
                            caption: "Cancel"
                            usable: true
                            onActivated: dialog.closeDialog()
                        }

                        ReportButton {
                            id: sendButton
                            objectName: "sendButton"
                            caption: dialog.sendLabel
                            primary: true
                            usable: dialog.canSend
                            onActivated: dialog.submit()
                        }
                    }
                }
            }
        }
    }

    // "Cancel" (translucent, an accent underlay) and "Send" (the accent gradient, glowing under the
    // pointer, at 0.4 while it can't be pressed). A click, Return or Space while focused, and the
    // accessibility action raise `activated`.
    component ReportButton: Item {
        id: button

        property string caption: ""
        property bool primary: false
        property bool usable: true
        signal activated()

        readonly property alias focusScope: scope
        readonly property alias hovered: touch.containsMouse
        readonly property bool ringShown: scope.activeFocus && FocusState.keyboardActive

        width: label.implicitWidth + 40
        height: 42
        opacity: usable || !primary ? 1 : 0.4

        Rectangle {
            objectName: "underlay"
            anchors.fill: parent
            radius: height / 2
            color: Shared.withAlpha(Theme.accent, 0.45)
        }

        Effects.RectangularGlow {
            objectName: "glow"
            anchors.fill: parent
            glowRadius: button.primary && button.hovered && button.usable ? 9 : 0
            spread: 0
            cornerRadius: height / 2 + glowRadius
            color: Shared.withAlpha(Theme.accent, 0.45)
            visible: glowRadius > 0
            Behavior on glowRadius { NumberAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        }

        Rectangle {
            objectName: "pill"
            visible: !button.primary
            anchors.fill: parent
            radius: height / 2
            color: button.hovered ? "#24FFFFFF" : "#14FFFFFF"
            border.width: 1
            border.color: "#14FFFFFF"
            Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        }

        AccentFill {
            objectName: "fill"
            visible: button.primary
            anchors.fill: parent
            radius: height / 2
        }

        MouseArea {
            id: touch
            anchors.fill: parent
            enabled: button.usable
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                scope.forceActiveFocus(Qt.MouseFocusReason)
                button.activated()
            }
        }

        Item {
            id: scope
            objectName: "buttonScope"
            anchors.fill: parent
            enabled: button.usable
            Keys.onPressed: (event) => Shared.handleActivationKey(event, () => button.activated())
            onActiveFocusChanged: {
                if (!activeFocus) return
                Shared.writeFocusRect(button, button.width, 42)
                if (!FocusState.keyboardActive) return
                const at = button.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(at.x, at.y, button.width, 42)
            }
        }

        Rectangle {
            objectName: "ring"
            x: -3
            y: -3
            width: button.width + 6
            height: 48
            radius: height / 2
            color: "transparent"
            border.color: Theme.text
            border.width: button.ringShown ? 2 : 0
            visible: border.width > 0
        }

        Text {
            id: label
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 42
            text: button.caption
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: button.primary ? Theme.accentText : Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Accessible.role: Accessible.Button
        Accessible.name: caption
        Accessible.onPressAction: if (button.usable) button.activated()
    }
}
