import QtQuick
import Nortavine

// The bug report's description: a 150-high box for two ways of input. Under keys it is one focus
// stop: Return or Space opens the on-screen text entry with the text, and the confirmed text comes
// back (matched by its request number; `entryAccepted` tells the dialog). A click, or a character
// typed on a keyboard on the box, turns on direct typing (with that character): the text input is
// enabled and focused until it loses the focus, and Escape or Back in it hands the focus back to
// the box. While `busy` it is disabled and drawn at half opacity.
Item {
    id: field

    property string description: ""
    property bool busy: false
    property bool wantsFocus: false
    signal entryAccepted(string text)

    property bool directTyping: false
    property int entryRequest: -1
    readonly property bool fieldHighlight: input.activeFocus || (scope.activeFocus && FocusState.keyboardActive)
    readonly property alias focusScope: scope
    readonly property alias input: input
    readonly property alias box: box

    implicitHeight: 150
    height: 150

    onWantsFocusChanged: if (wantsFocus) scope.forceActiveFocus()

    function openEntry() {
        field.entryRequest = TextEntry.openTextEntry(field.description, "What went wrong?", false)
    }

    Connections {
        target: TextEntry
        function onClosedCountChanged() {
            const answer = BugReportRules.entryAnswer(field.entryRequest, TextEntry.requestId, TextEntry.accepted)
            if (answer === "ignore") return
            field.entryRequest = -1
            scope.forceActiveFocus()
            if (answer !== "take") return
            const text = TextEntry.text
            field.description = text
            field.entryAccepted(text)
        }
    }

    Item {
        id: dimming
        objectName: "dimming"
        width: field.width
        height: 150
        opacity: field.busy ? 0.5 : 1

        Rectangle {
            id: box
            objectName: "box"
            width: field.width
            height: 150
            radius: 12
            color: field.fieldHighlight ? Theme.surfaceRaised : "#14FFFFFF"
            border.width: field.fieldHighlight ? 2 : 1
            border.color: field.fieldHighlight ? Theme.accent : "#14FFFFFF"
            Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
            Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
            Accessible.role: Accessible.EditableText
            Accessible.name: "Bug description"
            Accessible.description: field.description

            Item {
                // Lines past the text area end at the box's inner edge; the field never scrolls.
                anchors.fill: parent
                anchors.margins: box.border.width
                clip: true

                MouseArea {
                    objectName: "pointerArea"
                    anchors.fill: parent
                    enabled: !field.busy
                    cursorShape: Qt.IBeamCursor
                    onClicked: {
                        FocusState.keyboardActive = false
                        field.directTyping = true
                        input.forceActiveFocus(Qt.MouseFocusReason)
                    }
                }

                Item {
                    id: scope
                    objectName: "fieldScope"
                    anchors.fill: parent
                    enabled: !field.busy
                    Keys.onPressed: (event) => {
                        if (!BugReportRules.opensEntry(event.key)) {
                            // A character typed on a keyboard (Backspace too) starts direct
                            // typing with it, as a click would.
                            const start = TextEntry.typingStart(event.key, event.text, event.modifiers, input.length)
                            event.accepted = start !== ""
                            if (!event.accepted) return
                            field.directTyping = true
                            input.forceActiveFocus()
                            if (start === "erase") input.text = TextEntry.withoutLastChar(input.text)
                            else input.insert(input.length, event.text)
                            input.cursorPosition = input.length
                            return
                        }
                        event.accepted = true
                        // A Return still held from "Report bug" opens nothing.
                        if (!event.isAutoRepeat) field.openEntry()
                    }
                    onActiveFocusChanged: {
                        if (!activeFocus) return
                        Shared.writeFocusRect(box, field.width, 150)
                        const at = box.mapToItem(null, 0, 0)
                        FocusState.reportFocusRect(at.x, at.y, field.width, 150)
                    }
                }

                Text {
                    objectName: "placeholder"
                    x: 14 - box.border.width
                    y: 10 - box.border.width
                    width: field.width - 28
                    height: 130
                    visible: field.description === ""
                    text: "What went wrong?"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.textMuted
                    opacity: 0.75
                    verticalAlignment: Text.AlignTop
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                TextEdit {
                    id: input
                    objectName: "input"
                    x: 14 - box.border.width
                    y: 10 - box.border.width
                    width: field.width - 28
                    height: 130
                    text: field.description
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 14
                    color: Theme.text
                    selectionColor: Shared.withAlpha(Theme.accent, 0.4)
                    selectedTextColor: "#000000"
                    wrapMode: TextEdit.Wrap
                    verticalAlignment: TextEdit.AlignTop
                    readOnly: false
                    selectByMouse: true
                    enabled: !field.busy && field.directTyping
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Bug description"
                    Accessible.description: field.description
                    onTextChanged: if (text !== field.description) field.description = text
                    Keys.onPressed: (event) => {
                        if (!BugReportRules.endsTyping(event.key)) {
                            event.accepted = false
                            return
                        }
                        event.accepted = true
                        scope.forceActiveFocus()
                    }
                    onActiveFocusChanged: if (!activeFocus) field.directTyping = false
                }
            }
        }
    }
}
