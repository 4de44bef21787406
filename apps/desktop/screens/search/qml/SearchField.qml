import QtQuick
import Nortavine

// The search page's query field, 46 high across the column: the "search" icon, then the text
// area with the text, the placeholder "Search movies and series" while it is empty, and the
// field's focus scope. It shows `query` whenever that differs from its text. Two ways to type:
// - keys: the field is the focus position (content, `section`, -1, 0); Return or Space on it
//   open the on-screen entry with its text under "Search movies and series", once per press: the
//   entry opens when that key comes up, so a held key's repeats never reach the entry. Only the
//   entry this field opened is taken back, and only a confirmed one: its text fills the field,
//   then `edited` and `submitted` are raised with it;
// - the pointer: a click leaves keyboard mode and turns typing in place on; every change raises
//   `edited` with the whole text, Return `submitted` (once per press); Escape or Back hand the
//   keys back to the field's scope, and losing the keys ends typing. A key typed on a keyboard
//   anywhere in the column turns typing in place on the same way (`typeIn`, from the page).
// Every other key travels on to the page host and the window (the arrows move the focus).
FocusScope {
    id: field
    objectName: "searchField"

    property string query: ""
    property int section: 0
    signal edited(string text)
    signal submitted(string text)

    property alias text: input.text
    // Typing in place is on (a click turned it on; losing the keys turns it off).
    property bool editing: false
    // The on-screen entry this field opened and waits for; -1 = none.
    property int entryRequest: -1
    // The activation key that went down on the field's scope and has not come up yet; 0 = none.
    property int armedKey: 0

    readonly property bool hasFocus: scope.activeFocus || input.activeFocus
    readonly property bool focusTarget: FocusState.keyboardActive && FocusState.zone === "content"
                                        && FocusState.focusGroup === field.section
                                        && FocusState.focusRow === SearchRules.fieldRow && FocusState.focusIndex === 0
    readonly property alias focusScope: scope
    readonly property alias input: input
    readonly property alias box: box
    readonly property alias textArea: textArea

    implicitHeight: SearchRules.fieldHeight
    height: SearchRules.fieldHeight

    function focusField() { scope.forceActiveFocus() }
    function takeFocusIfNamed() {
        if (field.focusTarget && !scope.activeFocus)
            field.focusField()
    }
    function showQuery() {
        if (input.text !== field.query)
            input.text = field.query
    }
    function openEntry() {
        field.entryRequest = TextEntry.openTextEntry(input.text, "Search movies and series", false)
    }
    function startTyping() {
        field.editing = true
        input.forceActiveFocus(Qt.MouseFocusReason)
        input.cursorPosition = input.length
    }
    // A key typed on a keyboard elsewhere in the column: typing in place starts with its text at
    // the end of the field's (an empty text only starts it), reported as an edit.
    function typeIn(text) {
        field.startTyping()
        if (text.length === 0)
            return
        // Set, not inserted: an insert would report the edit by itself on some Qt versions.
        input.text = input.text + text
        input.cursorPosition = input.length
        field.edited(input.text)
    }
    // The accessible actions of the text input: a new value, and a selection.
    function setText(text) {
        input.text = text
        field.edited(input.text)
    }
    function selectRange(start, end) { input.select(start, end) }

    onQueryChanged: showQuery()
    onFocusTargetChanged: takeFocusIfNamed()
    Component.onCompleted: {
        showQuery()
        takeFocusIfNamed()
    }

    Connections {
        target: TextEntry
        function onClosedCountChanged() {
            const outcome = SearchRules.entryOutcome(field.entryRequest, TextEntry.requestId, TextEntry.accepted)
            if (outcome === "not-ours") return
            field.entryRequest = -1
            const entered = TextEntry.text
            field.focusField()
            if (outcome !== "confirmed") return
            input.text = entered
            field.edited(entered)
            field.submitted(entered)
        }
    }

    Rectangle {
        id: box
        objectName: "box"
        width: field.width
        height: SearchRules.fieldHeight
        radius: 12
        color: Theme.surfaceRaised
        border.width: field.hasFocus ? 2 : 1
        border.color: field.hasFocus ? Theme.accent : Theme.tint8
        Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.EditableText
        Accessible.name: "Search"
        Accessible.description: input.text

        IconGlyph {
            objectName: "icon"
            x: 16
            y: 13
            name: "search"
            size: 20
            color: Theme.textMuted
        }

        Item {
            id: textArea
            objectName: "textArea"
            x: 48
            width: Math.max(field.width - 64, 0)
            height: SearchRules.fieldHeight

            Text {
                objectName: "placeholder"
                visible: input.text.length === 0
                anchors.fill: parent
                text: "Search movies and series"
                font.pixelSize: 16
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
                anchors.fill: parent
                enabled: field.editing
                clip: true
                font.pixelSize: 16
                color: Theme.text
                selectByMouse: true
                selectionColor: Shared.withAlpha(Theme.accent, 0.4)
                selectedTextColor: Theme.text
                verticalAlignment: TextInput.AlignVCenter
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.role: Accessible.EditableText
                Accessible.name: "Search"
                Accessible.description: text
                onTextEdited: field.edited(text)
                onAccepted: field.submitted(text)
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
                    // The scope stays the field's focused child, so focus coming back lands on it.
                    scope.focus = true
                }
            }

            MouseArea {
                objectName: "pointerArea"
                anchors.fill: parent
                enabled: !field.editing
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
                    if (!Shared.isActivation(event)) {
                        event.accepted = false
                        return
                    }
                    // Repeats are taken too, so a held key does nothing here nor further on; a
                    // key held down from the control before never arms the field.
                    event.accepted = true
                    if (!event.isAutoRepeat)
                        field.armedKey = event.key
                }
                Keys.onReleased: (event) => {
                    if (!Shared.isActivation(event)) {
                        event.accepted = false
                        return
                    }
                    event.accepted = true
                    if (event.isAutoRepeat || event.key !== field.armedKey)
                        return
                    field.armedKey = 0
                    field.openEntry()
                }
                onActiveFocusChanged: {
                    field.armedKey = 0
                    if (!activeFocus)
                        return
                    Shared.writeFocusRect(textArea, textArea.width, SearchRules.fieldHeight)
                    if (!FocusState.keyboardActive)
                        return
                    const at = textArea.mapToItem(null, 0, 0)
                    FocusState.reportFocusRect(at.x, at.y, textArea.width, SearchRules.fieldHeight)
                }
            }
        }
    }
}
