import QtQuick
import Nortavine

// The guide's channel search field, 42 high at the top of the left column. It shows the region's
// search text until the user edits it, then keeps the edited text. Two ways to search:
// - keys: the field is the focus position (5, 0, 0); Return or Space on it (once per press) opens
//   the on-screen entry with its text under "Search channels"; only the entry this field opened
//   is taken back, and only a confirmed one: its text fills the field and is searched for;
// - the pointer: a click leaves keyboard mode and turns on typing in place; Return while typing
//   searches (once per press), typing alone sends nothing; Escape or Back hand the keys back to
//   the field, and losing the keys ends typing. A character typed on a keyboard on the field
//   (Backspace too) turns typing in place on the same way, with that key.
// Every other key on the field travels on to the window (the arrows move the focus position).
// The search leaves as the page's `searchChannels(text)`, an empty text too. Focus given to the
// field as a whole lands on the field itself, not on its text input.
FocusScope {
    id: field
    objectName: "guideSearchField"

    property Item page: null

    // The text the region was built for; shown until the field is edited.
    readonly property string regionText: page && page.region && page.region.searchText !== undefined
                                         ? String(page.region.searchText) : ""
    // The user typed in the field or confirmed an on-screen text: new regions no longer replace it.
    property bool edited: false
    property alias text: input.text
    // Typing in place is on (a click turned it on; losing the keys turns it off).
    property bool editing: false
    // The on-screen entry this field opened and waits for; -1 = none.
    property int entryRequest: -1

    readonly property bool hasFocus: scope.activeFocus
    readonly property bool inputFocused: input.activeFocus
    readonly property bool highlighted: inputFocused || (hasFocus && FocusState.keyboardActive)
    // The focus position names the field (and keys are in use).
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === 5 && FocusState.focusRow === 0
                                        && FocusState.focusIndex === 0
    readonly property alias focusScope: scope
    readonly property alias input: input
    readonly property alias box: box

    implicitWidth: 210
    implicitHeight: 42
    height: 42

    function focusField() { scope.forceActiveFocus() }
    function submit(text) { if (field.page) field.page.searchChannels(text) }
    function openEntry() {
        field.entryRequest = TextEntry.openTextEntry(input.text, "Search channels", false)
    }
    function startTyping() {
        field.editing = true
        input.forceActiveFocus(Qt.MouseFocusReason)
        input.cursorPosition = input.length
    }
    function showRegionText() {
        if (!field.edited && input.text !== field.regionText)
            input.text = field.regionText
    }

    onRegionTextChanged: showRegionText()
    onFocusTargetChanged: if (focusTarget) focusField()
    Component.onCompleted: {
        showRegionText()
        if (focusTarget) focusField()
    }

    Connections {
        target: TextEntry
        function onClosedCountChanged() {
            const outcome = GuideSideRules.searchEntryOutcome(field.entryRequest, TextEntry.requestId, TextEntry.accepted)
            if (outcome === "not-ours") return
            field.entryRequest = -1
            const entered = TextEntry.text
            field.focusField()
            if (outcome !== "confirmed") return
            input.text = entered
            field.edited = true
            field.submit(entered)
        }
    }

    Rectangle {
        id: box
        objectName: "box"
        width: field.width
        height: 42
        radius: 12
        color: field.highlighted ? Theme.surfaceRaised : Theme.tint8
        border.width: field.highlighted ? 2 : 1
        border.color: field.highlighted ? Theme.accent : Theme.tint8
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.EditableText
        Accessible.name: "Search channels"
        Accessible.description: input.text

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
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                // On the folded page's bar some arrows go elsewhere than the page-wide map says.
                if (FocusState.focusGroup === 5 && field.page && typeof field.page.foldedStep === "function"
                    && field.page.foldedStep(event, false) !== "pass") {
                    event.accepted = true
                    return
                }
                if (Shared.isActivation(event)) {
                    event.accepted = true
                    // A Return still held from the control before opens nothing.
                    if (!event.isAutoRepeat)
                        field.openEntry()
                    return
                }
                // A character typed on a physical keyboard (Backspace too) starts typing with it
                // (an "h" is a letter of the search, not the way home).
                const start = TextEntry.typingStart(event.key, event.text, event.modifiers, input.length)
                event.accepted = start !== ""
                if (!event.accepted) return
                field.startTyping()
                if (start === "erase") input.text = TextEntry.withoutLastChar(input.text)
                else input.insert(input.length, event.text)
                field.edited = true
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                Shared.writeFocusRect(box, field.width, 42)
                if (!FocusState.keyboardActive)
                    return
                const at = box.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(at.x, at.y, field.width, 42)
            }
        }

        Text {
            objectName: "placeholder"
            visible: input.text.length === 0
            x: 14
            width: Math.max(box.width - 28, 0)
            height: 42
            text: "Search channels"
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
            enabled: field.editing
            clip: true
            font.pixelSize: 14
            color: Theme.text
            selectByMouse: true
            selectionColor: Shared.withAlpha(Theme.accent, 0.4)
            verticalAlignment: TextInput.AlignVCenter
            Accessible.role: Accessible.EditableText
            Accessible.name: "Search channels"
            Accessible.description: text
            onTextEdited: field.edited = true
            onAccepted: field.submit(text)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                    event.accepted = true
                    field.focusField()
                    return
                }
                // A held Return searches once, not once per repeat.
                if (Shared.isReturn(event) && event.isAutoRepeat)
                    event.accepted = true
            }
            onActiveFocusChanged: {
                if (activeFocus)
                    return
                field.editing = false
                // The field stays the scope's focused child, so focus coming back lands on it.
                scope.focus = true
            }
        }
    }
}
