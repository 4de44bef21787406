import QtQuick
import QtQuick.Layouts
import Nortavine

// The picker's "Video link" field, the first cell of its action row. From a sofa it is a cell of
// the cursor: Return or Space while keys are in use opens the on-screen keyboard with the link
// (the picker plays what it confirms). At a desk a click, a typed character or a paste turns it
// into a text input; Return there plays the link, Escape or Back leave the typing, and so does
// any other element of the picker taking the keys. The text goes to "Play link" as it stands,
// never checked or trimmed.
Item {
    id: field

    property Item picker: null
    property alias text: input.text
    property bool typing: false
    signal submitted()

    readonly property bool navigating: navigation.activeFocus
    readonly property bool highlighted: input.activeFocus || (navigation.activeFocus && FocusState.keyboardActive)
    readonly property alias input: input

    implicitHeight: 42

    // The keyboard focus on the field itself, not in typing.
    function focusNavigation() { navigation.forceActiveFocus() }

    // Typing ends once the keys went to another element of the picker. When something outside
    // took them (an element beneath, which the picker makes give them back; the window left for
    // another), the typing goes on where it was.
    function endTypingIfMoved() {
        if (!input.activeFocus && (!picker || picker.keyScope.activeFocus)) typing = false
    }

    // Typing starts with the input focused and the caret at the end.
    function startTyping() {
        typing = true
        input.forceActiveFocus()
        input.cursorPosition = input.length
    }

    Rectangle {
        id: box
        objectName: "box"
        anchors.fill: parent
        radius: 12
        color: field.highlighted ? Theme.surfaceRaised : "#14FFFFFF"
        border.color: field.highlighted ? Theme.accent : "#14FFFFFF"
        border.width: field.highlighted ? 2 : 1
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.EditableText
        Accessible.name: "Video link"
        Accessible.description: input.text
    }

    // The focus ring while the cursor is on the field.
    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: field.width + 6
        height: field.height + 6
        radius: 15
        color: "#00000000"
        border.width: 2
        border.color: Theme.text
        visible: navigation.activeFocus && FocusState.keyboardActive
    }

    MouseArea {
        objectName: "linkTouch"
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onClicked: {
            FocusState.keyboardActive = false
            field.startTyping()
        }
    }

    FocusScope {
        id: navigation
        objectName: "linkNavigation"
        anchors.fill: parent
        Keys.onPressed: (event) => {
            const activate = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
            if (activate) {
                event.accepted = true
                if (FocusState.keyboardActive && field.picker) field.picker.openLinkKeyboard()
                else field.startTyping()
                return
            }
            if (event.matches(StandardKey.Paste)) {
                event.accepted = true
                field.startTyping()
                input.paste()
                return
            }
            // A character typed on a physical keyboard starts typing with it.
            if (TextEntry.typingStart(event.key, event.text, event.modifiers, input.length) === "type") {
                event.accepted = true
                field.startTyping()
                input.insert(input.length, event.text)
                return
            }
            event.accepted = false
        }
        onActiveFocusChanged: if (activeFocus && field.picker) field.picker.noteFocus(field, field.width, 42)
    }

    Text {
        objectName: "linkHint"
        visible: input.text === ""
        x: 14
        width: field.width - 28
        height: 42
        text: "Paste a video link (https://…)"
        font.pixelSize: 15
        color: Brushes.withAlpha(Theme.textMuted, 0.75)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    TextInput {
        id: input
        objectName: "linkInput"
        x: 14
        width: field.width - 28
        height: 42
        enabled: field.typing
        font.pixelSize: 15
        color: Theme.text
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
        selectionColor: Brushes.withAlpha(Theme.accent, 0.4)
        selectedTextColor: Theme.text
        Accessible.role: Accessible.EditableText
        Accessible.name: "Video link"
        // After the input's own editing: what it leaves (Escape, Back, the arrows at the text's
        // ends) stays here, so the picker's cursor stays put while the link is being typed.
        Keys.priority: Keys.AfterItem
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                event.accepted = true
                if (field.picker) field.picker.focusLinkField()
                else field.focusNavigation()
                return
            }
            event.accepted = event.key === Qt.Key_Up || event.key === Qt.Key_Down || event.key === Qt.Key_Left
                             || event.key === Qt.Key_Right
        }
        onAccepted: field.submitted()
        onActiveFocusChanged: if (!activeFocus) Later.call(field, field.endTypingIfMoved)
    }
}
