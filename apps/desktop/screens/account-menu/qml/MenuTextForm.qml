import QtQuick
import QtQuick.Layouts
import Nortavine

// An inline form of the account menu, 284 x 42: a text field and an accent button ("Sign in" for
// a password, "Add" for a new user's name). With keys, Return on the field opens the on-screen
// text entry (masked for a password) and a confirmed entry submits at once; a click on the field,
// or a key typed on a keyboard with the menu's cursor on it, lets the user type into it, where
// Return submits and Escape or Back hands the keys back to the menu. The button submits what the field holds. Nothing is checked here: the application says
// what it makes of the text.
Item {
    id: form

    property string placeholder: ""
    property string accessibleName: ""
    property bool masked: false
    property string buttonLabel: ""
    property bool fieldHighlighted: false  // the menu's cursor is on the field
    property bool buttonHighlighted: false // ... on the button
    property alias text: input.text
    readonly property bool typing: input.activeFocus
    readonly property alias input: input

    signal fieldClicked()
    signal buttonClicked()
    signal submitted(string text)
    signal typingEnded()

    // The text entry this form opened and waits for; -1 = none.
    property int entryRequest: -1
    readonly property bool fieldLit: input.activeFocus || (fieldHighlighted && FocusState.keyboardActive)

    function openEntry() {
        entryRequest = TextEntry.openTextEntry(input.text, placeholder, masked)
    }
    // A key typed on a keyboard while the menu's cursor is on the field: typing starts with it
    // (Backspace takes the last character off), the input taking the keys as a click gives them.
    function typeIn(event) {
        input.enabled = true
        input.forceActiveFocus()
        if (event.key === Qt.Key_Backspace) input.text = TextEntry.withoutLastChar(input.text)
        else input.insert(input.length, event.text)
        input.cursorPosition = input.length
    }

    Connections {
        target: TextEntry
        function onClosedCountChanged() {
            if (form.entryRequest < 0 || TextEntry.requestId !== form.entryRequest) return
            form.entryRequest = -1
            if (!TextEntry.accepted) return
            input.text = TextEntry.text
            form.submitted(input.text)
        }
    }

    implicitWidth: 284
    implicitHeight: 42
    height: 42

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Rectangle {
            id: field
            objectName: "field"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.preferredHeight: 42
            Layout.alignment: Qt.AlignTop
            radius: 12
            color: form.fieldLit ? Theme.surfaceRaised : "#14FFFFFF"
            border.width: form.fieldLit ? 2 : 1
            border.color: form.fieldLit ? Theme.accent : "#14FFFFFF"
            Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
            Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
            Accessible.role: Accessible.EditableText
            Accessible.name: form.accessibleName
            Accessible.description: form.masked ? "" : input.text

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onClicked: {
                    form.fieldClicked()
                    input.enabled = true
                    input.forceActiveFocus()
                }
            }

            Text {
                objectName: "placeholder"
                visible: input.text.length === 0
                x: 14
                width: parent.width - 28
                height: 42
                text: form.placeholder
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Qt.rgba(Theme.textMuted.r, Theme.textMuted.g, Theme.textMuted.b, 0.75)
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            TextInput {
                id: input
                objectName: "input"
                x: 14
                width: parent.width - 28
                height: 42
                enabled: false
                clip: true
                font.pixelSize: 14
                color: Theme.text
                selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
                selectedTextColor: "#000000"
                verticalAlignment: TextInput.AlignVCenter
                echoMode: form.masked ? TextInput.Password : TextInput.Normal
                // Masked, no text input to accessibility (Qt Quick's would hand out the typed
                // text as its value and text): only a password field by its name and state.
                Accessible.role: form.masked ? Accessible.Client : Accessible.EditableText
                Accessible.passwordEdit: form.masked
                Accessible.name: form.accessibleName
                onActiveFocusChanged: if (!activeFocus) enabled = false
                onAccepted: form.submitted(text)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                        event.accepted = true
                        form.typingEnded()
                    }
                }
            }
        }

        Item {
            id: button
            objectName: "button"
            Layout.preferredWidth: caption.implicitWidth + 28
            Layout.minimumWidth: caption.implicitWidth + 28
            Layout.preferredHeight: 34
            Layout.alignment: Qt.AlignTop
            readonly property bool ringShown: form.buttonHighlighted && FocusState.keyboardActive

            // The glow grows while the pointer is over the button.
            Rectangle {
                anchors.centerIn: parent
                width: parent.width + 2 * glow
                height: parent.height + 2 * glow
                radius: height / 2
                property real glow: buttonTouch.containsMouse ? 6 : 0
                Behavior on glow { NumberAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, buttonTouch.containsMouse ? 0.45 : 0)
            }
            AccentFill {
                anchors.fill: parent
                radius: height / 2
            }
            Rectangle {
                objectName: "ring"
                x: -3
                y: -3
                width: parent.width + 6
                height: 40
                radius: height / 2
                color: "transparent"
                border.color: Theme.text
                border.width: button.ringShown ? 2 : 0
            }
            Accessible.role: Accessible.Button
            Accessible.name: form.buttonLabel
            Accessible.onPressAction: form.buttonClicked()
            MouseArea {
                id: buttonTouch
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: form.buttonClicked()
            }
            Text {
                id: caption
                anchors.centerIn: parent
                text: form.buttonLabel
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.accentText
            }
        }
    }
}
