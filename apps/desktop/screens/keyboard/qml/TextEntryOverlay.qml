import QtQuick
import Nortavine

// The on-screen keyboard over the whole window while `TextEntry.open`: a dimmed window and, at its
// bottom, a panel with the field's label, the text typed so far and the keys: 40 character keys
// in four rows of ten (letters or symbols) and the action row of seven. The arrows move the
// highlight ("w" first), the remote's select presses the highlighted key, a click presses a key,
// and a physical keyboard types as it is, its Return confirming as Done does. Done accepts,
// Escape and Back cancel; either closes the entry (`TextEntry.closeTextEntry`), which removes the
// overlay. The remote's F13 to F24 are not taken here: they go on to the window, whose
// `remoteKey` turns them into moves and presses that come back as keys. The rules are
// `KeyboardKeys`'; this file holds the state and the looks.
Item {
    id: overlay

    readonly property real windowWidth: width
    readonly property real windowHeight: height

    // The keyboard's state; each opening starts afresh.
    property bool shift: false
    property bool symbols: false
    property int focusedKey: KeyboardKeys.firstKey

    readonly property var letterKeys: KeyboardKeys.letterKeys
    readonly property var symbolKeys: KeyboardKeys.symbolKeys
    readonly property var keys: symbols ? symbolKeys : letterKeys
    readonly property var actionLabels: KeyboardKeys.actionLabels(shift, symbols)

    readonly property real panelWidth: Math.min(windowWidth - 32, 980)
    readonly property real panelX: (windowWidth - panelWidth) / 2
    readonly property real panelHeight: 466
    readonly property real charKeyWidth: (panelWidth - 44 - 72) / 10
    readonly property real actionKeyWidth: (panelWidth - 44 - 48) / 7

    // The text as the field shows it: masked for a password, the caret at its end.
    readonly property string shownText: (TextEntry.password ? TextEntry.maskText(TextEntry.text) : TextEntry.text) + "|"
    readonly property string title: TextEntry.label !== "" ? TextEntry.label : "Type"

    readonly property alias panel: panel
    readonly property alias keyArea: keyArea

    // Run by the root right after the slot made the overlay: the keys go into the keyboard.
    function start() { keyArea.forceActiveFocus() }

    // Where the field's name and the typed text stand in the window, for the phone panel that may
    // come over the keyboard (TextEntry.fieldTop and fieldBottom; 0 and 0 once the keyboard goes).
    readonly property real fieldBandTop: overlay.windowHeight - overlay.panelHeight - 24 + 22
    readonly property real fieldBandBottom: overlay.windowHeight - overlay.panelHeight - 24 + 110
    onFieldBandTopChanged: TextEntry.fieldTop = fieldBandTop
    onFieldBandBottomChanged: TextEntry.fieldBottom = fieldBandBottom
    Component.onCompleted: {
        TextEntry.fieldTop = fieldBandTop
        TextEntry.fieldBottom = fieldBandBottom
    }
    Component.onDestruction: {
        TextEntry.fieldTop = 0
        TextEntry.fieldBottom = 0
    }

    function appendText(s) { TextEntry.setText(TextEntry.text + s) }

    function apply(result) {
        shift = result.shift
        symbols = result.symbols
        focusedKey = result.focused
        switch (result.effect) {
        case "append": appendText(result.text); break
        case "delete": TextEntry.setText(TextEntry.withoutLastChar(TextEntry.text)); break
        case "clear": TextEntry.setText(""); break
        case "phone": handToPhone(); break
        // Last: closing removes the overlay.
        case "done": TextEntry.closeTextEntry(true); break
        case "cancel": TextEntry.closeTextEntry(false); break
        }
    }

    function pressKey(index) { apply(KeyboardKeys.press(shift, symbols, focusedKey, index)) }

    function moveFocus(dx, dy) { focusedKey = KeyboardKeys.move(focusedKey, dx, dy) }

    function click(index) {
        FocusState.keyboardActive = false
        keyArea.forceActiveFocus()
        pressKey(index)
    }

    // The Phone key: the field goes on on a phone; the overlay stays underneath, and the
    // controller writes what the phone types into `TextEntry.text` (only for this request; a
    // link left running for an earlier one never changes it). A password is never handed to the
    // phone.
    function handToPhone() {
        const field = {
            id: TextEntryPhone.fieldId,
            label: TextEntry.label !== "" ? TextEntry.label : "Text",
            value: TextEntry.password ? "" : TextEntry.text,
            secret: TextEntry.password
        }
        PhoneInput.openPhoneForm(title, [field])
    }

    Connections {
        target: PhoneInput
        function onShownChanged() {
            if (!PhoneInput.shown) keyArea.forceActiveFocus()
        }
    }

    // The keyboard keeps the keys while it is up: an element beneath that takes them (its place
    // named while keys come into use) gives them back on the next turn. The phone panel above it
    // may hold them while it is shown.
    Timer {
        id: keepKeys
        interval: 0
        // Closed, it is only waiting to go: the keys are no longer its.
        onTriggered: if (TextEntry.open && !keyArea.activeFocus && !PhoneInput.shown) keyArea.forceActiveFocus()
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#A6000000"
    }

    // Pointer input never reaches what lies beneath; a click outside the panel does nothing but
    // keep the keys here.
    MouseArea {
        objectName: "backdropArea"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: keyArea.forceActiveFocus()
    }

    Item {
        id: keyArea
        objectName: "keyboardKeyArea"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            const result = KeyboardKeys.keyPressed(event.key, event.text, event.modifiers, event.isAutoRepeat,
                                                   overlay.shift, overlay.symbols, overlay.focusedKey)
            event.accepted = result.accepted
            if (!result.accepted) return
            if (result.focused !== overlay.focusedKey) FocusState.keyboardActive = true
            overlay.apply(result)
        }
        Keys.onReleased: (event) => { event.accepted = !KeyboardKeys.releasePassesOn(event.key) }
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()

        SoftShadow {
            x: panel.x
            y: panel.y + 18
            width: panel.width
            height: panel.height
            radius: 22
            blur: 50
            color: "#CC000000"
        }

        Rectangle {
            id: panel
            objectName: "keyboardPanel"
            x: overlay.panelX
            y: overlay.windowHeight - overlay.panelHeight - 24
            width: overlay.panelWidth
            height: overlay.panelHeight
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 22
            Accessible.role: Accessible.Grouping
            Accessible.name: "On-screen keyboard"

            Text {
                objectName: "title"
                x: 22
                y: 22
                width: overlay.panelWidth - 44
                text: overlay.title
                textFormat: Text.PlainText
                // Larger than the page's captions: it is read from the sofa.
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Rectangle {
                objectName: "fieldBox"
                x: 22
                y: 50
                width: overlay.panelWidth - 44
                height: 60
                color: Theme.surfaceRaised
                border.width: 2
                border.color: Theme.accent
                radius: 12

                // The end of a long text stays in sight, with the caret: it is where typing goes.
                Text {
                    objectName: "fieldText"
                    x: 16
                    y: (60 - height) / 2
                    width: overlay.panelWidth - 44 - 32
                    text: overlay.shownText
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    color: Theme.text
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                    Accessible.role: Accessible.EditableText
                    Accessible.name: text
                    Accessible.description: TextEntry.password ? "" : TextEntry.text
                }
            }

            Repeater {
                objectName: "keyGrid"
                model: overlay.keys
                delegate: KeyboardKey {
                    required index
                    required property string modelData
                    objectName: "key" + index
                    x: 22 + (index % 10) * (overlay.charKeyWidth + 8)
                    y: 132 + Math.floor(index / 10) * 64
                    width: overlay.charKeyWidth
                    keyText: modelData
                    label: KeyboardKeys.keyLabel(overlay.shift, overlay.symbols, index)
                    focused: overlay.focusedKey === index
                    onActivate: overlay.click(index)
                }
            }

            Repeater {
                objectName: "actionRow"
                model: overlay.actionLabels
                delegate: KeyboardActionKey {
                    required index
                    required property string modelData
                    objectName: "actionKey" + index
                    x: 22 + index * (overlay.actionKeyWidth + 8)
                    y: 388
                    width: overlay.actionKeyWidth
                    keyText: modelData
                    focused: overlay.focusedKey === 40 + index
                    latched: KeyboardKeys.latched(overlay.shift, overlay.symbols, 40 + index)
                    onActivate: overlay.click(40 + index)
                }
            }
        }
    }
}
