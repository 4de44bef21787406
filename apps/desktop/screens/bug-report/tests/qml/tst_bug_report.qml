import QtQuick
import QtTest
import Nortavine

// The bug report dialog and its description field: the panel's width and place, when "Send" can
// be pressed, the keys (the cursor, Escape, Tab), the on-screen text entry matched by its request
// number, direct typing after a click, the sending state and the error line.
TestCase {
    id: testCase
    name: "BugReport"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent
        // The window's key area around the dialog: it records the keys that reach it.
        Item {
            id: host
            property alias dialog: dialog
            property var pressesSeen: []
            property var sent: []
            property int closes: 0
            width: testCase.width
            height: testCase.height
            focus: true
            Keys.onPressed: event => { host.pressesSeen = host.pressesSeen.concat([event.key]); event.accepted = true }
            BugReportDialog {
                id: dialog
                availableWidth: host.width
                availableHeight: host.height
                onCloseDialog: host.closes += 1
                onSendReport: text => host.sent = host.sent.concat([text])
            }
        }
    }

    function makeHost(keyboard, size) {
        FocusState.keyboardActive = keyboard
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        if (size) {
            host.width = size[0]
            host.height = size[1]
        }
        host.dialog.start()
        return host
    }

    function cleanup() {
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        FocusState.keyboardActive = false
    }

    function part(item, name) { return findChild(item, name) }
    function typeText(dialog, text) { dialog.field.description = text }

    function test_panel_width_and_place_data() {
        return [
            { tag: "400 wide", size: [400, 700], width: 368, x: 16 },
            { tag: "1280 wide", size: [1280, 800], width: 560, x: 360 },
            { tag: "592 wide", size: [592, 600], width: 560, x: 16 },
        ]
    }

    function test_panel_width_and_place(data) {
        const host = makeHost(false, data.size)
        const panel = host.dialog.panel
        compare(panel.width, data.width)
        compare(panel.x, data.x)
        compare(panel.y, (data.size[1] - panel.height) / 2)
        const field = host.dialog.field
        compare(field.width, Math.max(data.width - 44, 160))
        compare(field.height, 150)
        compare(field.x, 22)
        compare(part(host.dialog, "title").x, 22)
        compare(part(host.dialog, "buttonRow").height, 42)
        // The buttons sit at the row's right edge, caption width + 40 each, 8 apart.
        const cancel = host.dialog.cancelButton
        const send = host.dialog.sendButton
        compare(cancel.width, part(cancel, "caption").implicitWidth + 40)
        compare(send.x + send.width, cancel.parent.width)
        compare(send.x - (cancel.x + cancel.width), 8)
        compare(part(cancel, "caption").text, "Cancel")
    }

    function test_the_explanation_names_the_site() {
        const host = makeHost(false)
        const text = part(host.dialog, "explanation").text
        verify(text.startsWith("Describe what happened and what you expected. It is sent to the Nortavine developer ("))
        verify(text.indexOf("(" + BugReportRules.site + ")") > 0)
        verify(text.endsWith(") and added to the bug report. Don't include passwords."))
    }

    function test_send_needs_a_text_data() {
        return [
            { tag: "empty", text: "", can: false, opacity: 0.4, sent: [] },
            { tag: "three spaces", text: "   ", can: true, opacity: 1, sent: ["   "] },
            { tag: "a line break", text: "\n", can: true, opacity: 1, sent: ["\n"] },
            { tag: "words", text: "It froze", can: true, opacity: 1, sent: ["It froze"] },
        ]
    }

    function test_send_needs_a_text(data) {
        const host = makeHost(false)
        const dialog = host.dialog
        typeText(dialog, data.text)
        compare(dialog.canSend, data.can)
        compare(dialog.sendButton.opacity, data.opacity)
        mouseClick(dialog.sendButton)
        compare(host.sent, data.sent)
        // Its accessibility action does the same as its click, no more.
        dialog.sendButton.Accessible.pressAction()
        compare(host.sent.length, data.sent.length * 2)
    }

    function test_while_sending_nothing_is_sent_again() {
        const host = makeHost(true)
        const dialog = host.dialog
        typeText(dialog, "It froze")
        dialog.sending = true
        compare(part(dialog.sendButton, "caption").text, "Sending…")
        compare(dialog.sendButton.opacity, 0.4)
        compare(part(dialog.field, "dimming").opacity, 0.5)
        verify(!part(dialog.field, "fieldScope").enabled)
        mouseClick(dialog.sendButton)
        dialog.submit()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(host.sent, [])
        // "Cancel" still closes.
        mouseClick(dialog.cancelButton)
        compare(host.closes, 1)
        dialog.sending = false
        compare(part(dialog.sendButton, "caption").text, "Send")
        dialog.submit()
        compare(host.sent, ["It froze"])
    }

    function test_keys_move_the_cursor_data() {
        return [
            { tag: "Down with text: Send", text: "x", keys: [Qt.Key_Down], focused: "send" },
            { tag: "Down without text: Cancel", text: "", keys: [Qt.Key_Down], focused: "cancel" },
            { tag: "Down, Up: the field", text: "x", keys: [Qt.Key_Down, Qt.Key_Up], focused: "field" },
            { tag: "Down, Left: Cancel", text: "x", keys: [Qt.Key_Down, Qt.Key_Left], focused: "cancel" },
            { tag: "Left, Right: Send", text: "x", keys: [Qt.Key_Down, Qt.Key_Left, Qt.Key_Right], focused: "send" },
            { tag: "Right without text stays on Cancel", text: "", keys: [Qt.Key_Down, Qt.Key_Right], focused: "cancel" },
            { tag: "Right on the field moves nothing yet", text: "x", keys: [Qt.Key_Left, Qt.Key_Right], focused: "field" },
            { tag: "Right on the field, then Down: Send", text: "x", keys: [Qt.Key_Right, Qt.Key_Down], focused: "send" },
            { tag: "Tab stays", text: "x", keys: [Qt.Key_Tab, Qt.Key_Tab], focused: "field" },
            { tag: "Back-tab on Send stays", text: "x", keys: [Qt.Key_Down, Qt.Key_Backtab], focused: "send" },
            { tag: "Tab on Cancel stays", text: "", keys: [Qt.Key_Down, Qt.Key_Tab], focused: "cancel" },
        ]
    }

    function test_keys_move_the_cursor(data) {
        const host = makeHost(true)
        const dialog = host.dialog
        typeText(dialog, data.text)
        verify(dialog.field.focusScope.activeFocus)
        for (const key of data.keys) keyClick(key)
        const scopes = { field: dialog.field.focusScope, cancel: dialog.cancelButton.focusScope,
                         send: dialog.sendButton.focusScope }
        verify(scopes[data.focused].activeFocus, "focused: " + data.focused)
        compare(host.pressesSeen, [])
        compare(host.closes, 0)
    }

    function test_the_ring_and_the_focus_rectangle() {
        const host = makeHost(true)
        const dialog = host.dialog
        typeText(dialog, "x")
        compare(part(dialog.field, "box").border.width, 2)
        const serial = FocusState.focusSerial
        keyClick(Qt.Key_Down)
        const send = dialog.sendButton
        compare(part(send, "ring").border.width, 2)
        const at = send.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [at.x, at.y, send.width, 42])
        verify(FocusState.focusSerial > serial)
        compare(part(dialog.field, "box").border.width, 1)
    }

    function test_without_keys_the_dialog_scope_keeps_the_focus() {
        const host = makeHost(false)
        verify(host.dialog.keyScope.activeFocus)
        verify(!host.dialog.field.focusScope.activeFocus)
    }

    function test_escape_and_back_close_data() {
        return [
            { tag: "Escape on the field", keys: [Qt.Key_Escape] },
            { tag: "Back on the field", keys: [Qt.Key_Back] },
            { tag: "Escape on Send", keys: [Qt.Key_Down, Qt.Key_Escape] },
        ]
    }

    function test_escape_and_back_close(data) {
        const host = makeHost(true)
        typeText(host.dialog, "x")
        for (const key of data.keys) keyClick(key)
        compare(host.closes, 1)
        compare(host.pressesSeen, [])
    }

    function test_return_on_cancel_closes_and_on_send_sends() {
        const host = makeHost(true)
        typeText(host.dialog, "It froze")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Space)
        compare(host.sent, ["It froze"])
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Return)
        compare(host.closes, 1)
    }

    function test_return_on_the_field_opens_the_text_entry_and_takes_its_answer() {
        const host = makeHost(true)
        const dialog = host.dialog
        typeText(dialog, "It froze")
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.text, "It froze")
        compare(TextEntry.label, "What went wrong?")
        compare(TextEntry.password, false)
        compare(dialog.field.entryRequest, TextEntry.requestId)
        TextEntry.setText("It froze after Play")
        TextEntry.closeTextEntry(true)
        compare(dialog.description, "It froze after Play")
        compare(dialog.field.entryRequest, -1)
        // Under keys the cursor goes on to "Send"; nothing is sent yet.
        verify(dialog.sendButton.focusScope.activeFocus)
        compare(host.sent, [])
    }

    function test_space_opens_the_text_entry_and_a_cancelled_one_changes_nothing() {
        const host = makeHost(true)
        const dialog = host.dialog
        typeText(dialog, "old")
        keyClick(Qt.Key_Space)
        verify(TextEntry.open)
        TextEntry.setText("new")
        TextEntry.closeTextEntry(false)
        compare(dialog.description, "old")
        verify(dialog.field.focusScope.activeFocus)
    }

    function test_an_empty_answer_goes_to_cancel() {
        const host = makeHost(true)
        const dialog = host.dialog
        typeText(dialog, "old")
        keyClick(Qt.Key_Return)
        TextEntry.setText("")
        TextEntry.closeTextEntry(true)
        compare(dialog.description, "")
        verify(dialog.cancelButton.focusScope.activeFocus)
    }

    function test_another_fields_entry_is_not_taken() {
        const host = makeHost(true)
        const dialog = host.dialog
        keyClick(Qt.Key_Return)
        const mine = dialog.field.entryRequest
        // Someone else opens the entry over it and confirms it.
        TextEntry.openTextEntry("", "Search", false)
        TextEntry.setText("not mine")
        TextEntry.closeTextEntry(true)
        compare(dialog.description, "")
        compare(dialog.field.entryRequest, mine)
    }

    function test_an_answer_under_the_pointer_sends_at_once() {
        const host = makeHost(true)
        const dialog = host.dialog
        keyClick(Qt.Key_Return)
        FocusState.keyboardActive = false
        TextEntry.setText("Typed on the phone")
        TextEntry.closeTextEntry(true)
        compare(host.sent, ["Typed on the phone"])
    }

    function test_a_click_turns_on_typing_and_escape_ends_it() {
        const host = makeHost(true)
        const dialog = host.dialog
        const input = dialog.field.input
        verify(!input.enabled)
        mouseClick(dialog.field)
        verify(!FocusState.keyboardActive)
        verify(dialog.field.directTyping)
        verify(input.activeFocus)
        compare(part(dialog.field, "box").border.width, 2)
        compare(part(dialog.field, "placeholder").visible, true)
        keyClick("a")
        keyClick(Qt.Key_Return)
        keyClick("b")
        compare(dialog.description, "a\nb")
        verify(!part(dialog.field, "placeholder").visible)
        compare(host.sent, [])
        keyClick(Qt.Key_Escape)
        compare(host.closes, 0)
        verify(dialog.field.focusScope.activeFocus)
        verify(!dialog.field.directTyping)
        verify(!input.enabled)
        keyClick(Qt.Key_Escape)
        compare(host.closes, 1)
    }

    // Keys typed on a keyboard with the ring on the box type there ("h" a letter, never a key for
    // the window), Backspace too; Escape ends the typing with the text kept.
    function test_a_key_typed_on_the_box_turns_on_typing_with_it() {
        const host = makeHost(true)
        const dialog = host.dialog
        verify(dialog.field.focusScope.activeFocus)
        for (const letter of ["h", "u", "n", "g"]) keyClick(letter)
        verify(dialog.field.directTyping)
        verify(dialog.field.input.activeFocus)
        keyClick(Qt.Key_Backspace)
        compare(dialog.description, "hun")
        compare(host.pressesSeen, [])
        keyClick(Qt.Key_Escape)
        verify(dialog.field.focusScope.activeFocus)
        compare(dialog.description, "hun")
        compare(host.closes, 0)
        keyClick(Qt.Key_Backspace)
        verify(dialog.field.directTyping)
        compare(dialog.description, "hu")
    }

    function test_clicks_beside_the_panel_close_and_on_it_do_not() {
        const host = makeHost(false)
        const panel = host.dialog.panel
        mouseClick(panel, 5, 5)
        compare(host.closes, 0)
        mouseClick(host, 5, 5)
        compare(host.closes, 1)
    }

    function test_a_long_failure_wraps_and_the_panel_grows_centred() {
        const host = makeHost(false, [400, 700])
        const dialog = host.dialog
        const before = dialog.panel.height
        verify(!part(dialog, "errorLine").visible)
        dialog.statusText = "The report couldn't be saved (error 500). Try again later. ".repeat(4)
        const line = part(dialog, "errorLine")
        verify(line.visible)
        compare(line.color, "#f2706b")
        verify(line.lineCount > 1)
        compare(line.width, 368 - 44)
        // The column lays its cells out on the next frame.
        const title = part(dialog, "title")
        const explanation = part(dialog, "explanation")
        tryVerify(() => dialog.panel.height === 22 + title.height + 12 + explanation.height + 12 + 150 + 12
                  + line.height + 12 + 42 + 22)
        verify(dialog.panel.height > before)
        compare(dialog.panel.y, (700 - dialog.panel.height) / 2)
    }

    function test_while_sending_clicks_on_the_field_do_nothing() {
        const host = makeHost(false)
        const dialog = host.dialog
        dialog.sending = true
        mouseClick(dialog.field)
        verify(!dialog.field.directTyping)
        verify(!dialog.field.input.activeFocus)
    }
}
