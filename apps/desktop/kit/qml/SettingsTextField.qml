import QtQuick
import Nortavine

// A settings form's text field, 300 x 42 unless its owner sizes it: plain, or masked while
// `secret`. Three ways to fill it:
// - keys: Return or Space on the focused field opens the on-screen entry with its text (masked
//   for a secret) under `label`; only the entry this field opened is taken back, and only when it
//   was confirmed. The keyboard's copy of a secret is emptied once the entry is over;
// - typing: a click, or a character typed on the focused field, turns on direct typing (the
//   text input is enabled and takes the keys); Escape or Back hands the keys back to the field,
//   and losing the keys ends typing;
// - the phone: while `phoneFieldId` is set, each new value the phone sends for that id replaces
//   the text. A value is taken once: a later message that repeats it (the phone resends every
//   field each time) changes nothing, so a password already handed on never comes back.
// `accepted()` follows Return typed into the input and a confirmed on-screen entry. Return and
// Space act once per press: a held key's repeats (a Return still held from the control before)
// do nothing.
FocusScope {
    id: field

    property string label: ""
    // What assistive technology calls the field (the label unless the form says more).
    property string accessibleName: label
    property string placeholder: ""
    property alias text: input.text
    property bool secret: false
    // The field's id in a phone form ("" when the form offers no phone entry).
    property string phoneFieldId: ""
    // Where phone values come from: the phone panel's global (tests give a stand-in with
    // submitCount, hasValue(id) and valueOf(id)).
    property var phone: PhoneInput
    // Return in the field, or a confirmed on-screen entry.
    signal accepted()

    function clear() { input.text = "" }

    // The on-screen entry this field opened and waits for; -1 = none.
    property int entryRequest: -1
    readonly property bool typing: input.activeFocus
    readonly property bool highlighted: input.activeFocus || (scope.activeFocus && FocusState.keyboardActive)
    readonly property alias focusScope: scope
    readonly property alias input: input
    readonly property alias box: box

    implicitWidth: 300
    implicitHeight: 42
    height: 42
    activeFocusOnTab: true

    // The keys go to the field itself, not to its input.
    function focusField() { scope.forceActiveFocus() }

    function openEntry() {
        field.entryRequest = TextEntry.openTextEntry(input.text, field.label, field.secret)
    }

    function startTyping() {
        input.enabled = true
        input.forceActiveFocus(Qt.MouseFocusReason)
        input.cursorPosition = input.length
    }

    Connections {
        target: TextEntry
        function onClosedCountChanged() {
            if (field.entryRequest < 0 || TextEntry.requestId !== field.entryRequest) return
            field.entryRequest = -1
            const confirmed = TextEntry.accepted
            const entered = TextEntry.text
            // The keyboard keeps no copy of a secret once its entry is over.
            if (field.secret) TextEntry.setText("")
            field.focusField()
            if (!confirmed) return
            input.text = entered
            field.accepted()
        }
    }

    // ---- the phone: a value is taken when it differs from the last one seen for this id
    property string phoneSeen: ""
    function phoneDigest() {
        if (field.phoneFieldId === "" || !field.phone || !field.phone.hasValue(field.phoneFieldId)) return ""
        // The mark of the value, not the value: a secret is not kept twice.
        return "v" + Qt.md5(field.phone.valueOf(field.phoneFieldId))
    }
    function takePhoneValue() {
        const digest = field.phoneDigest()
        if (digest === "" || digest === field.phoneSeen) return
        field.phoneSeen = digest
        input.text = field.phone.valueOf(field.phoneFieldId)
    }
    // What the phone sent before this field existed (an earlier form, an earlier link) is not
    // taken; only what it sends from now on.
    Component.onCompleted: field.phoneSeen = field.phoneDigest()
    onPhoneFieldIdChanged: field.phoneSeen = field.phoneDigest()
    onPhoneChanged: field.phoneSeen = field.phoneDigest()
    Connections {
        target: field.phone
        ignoreUnknownSignals: true
        function onSubmitCountChanged() { field.takePhoneValue() }
    }

    Rectangle {
        id: box
        objectName: "box"
        width: field.width
        height: 42
        radius: 12
        color: field.highlighted ? Theme.surfaceRaised : "#14FFFFFF"
        border.width: field.highlighted ? 2 : 1
        border.color: field.highlighted ? Theme.accent : "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.EditableText
        Accessible.name: field.accessibleName
        // A secret never reaches assistive technology.
        Accessible.description: field.secret ? "" : input.text

        MouseArea {
            objectName: "pointerArea"
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onClicked: {
                FocusState.keyboardActive = false
                field.startTyping()
            }
        }

        Item {
            id: scope
            objectName: "fieldScope"
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                const activation = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                if (activation) {
                    event.accepted = true
                    // A Return still held from the control before opens nothing.
                    if (!event.isAutoRepeat) field.openEntry()
                    return
                }
                // A character typed on a physical keyboard (Backspace too) starts typing with it.
                const start = TextEntry.typingStart(event.key, event.text, event.modifiers, input.length)
                event.accepted = start !== ""
                if (!event.accepted) return
                field.startTyping()
                if (start === "erase") input.text = TextEntry.withoutLastChar(input.text)
                else input.insert(input.length, event.text)
            }
            onActiveFocusChanged: {
                if (!activeFocus) return
                Shared.writeFocusRect(box, box.width, 42)
                const at = box.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(at.x, at.y, box.width, 42)
            }
        }

        Text {
            objectName: "placeholder"
            visible: input.text.length === 0
            x: 14
            width: Math.max(box.width - 28, 0)
            height: 42
            text: field.placeholder
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Shared.withAlpha(Theme.textMuted, 0.75)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: visible ? text : ""
        }

        TextInput {
            id: input
            objectName: "input"
            x: 14
            width: Math.max(box.width - 28, 0)
            height: 42
            enabled: false
            clip: true
            font.pixelSize: 14
            color: Theme.text
            selectByMouse: true
            selectionColor: Shared.withAlpha(Theme.accent, 0.4)
            selectedTextColor: Theme.text
            verticalAlignment: TextInput.AlignVCenter
            echoMode: field.secret ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u25CF"
            passwordMaskDelay: 0
            // Qt Quick's accessible text input answers its value and its text with the typed text
            // even while masked: a secret's input is no text input to accessibility, only a
            // password field by its name and state, so nothing typed into it is handed out.
            Accessible.role: field.secret ? Accessible.Client : Accessible.EditableText
            Accessible.passwordEdit: field.secret
            Accessible.name: field.accessibleName
            Accessible.description: field.secret ? "" : text
            onAccepted: field.accepted()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                    event.accepted = true
                    field.focusField()
                    return
                }
                // A held Return submits once, not once per repeat.
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && event.isAutoRepeat)
                    event.accepted = true
            }
            onActiveFocusChanged: {
                if (activeFocus) return
                enabled = false
                // The field stays the scope's focused child, so focus coming back lands on it.
                scope.focus = true
            }
        }
    }
}
