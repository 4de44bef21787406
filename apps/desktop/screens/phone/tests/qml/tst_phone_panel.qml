import QtQuick
import QtTest
import Nortavine

// The phone panel in the root window's slot: the card's size and place for a window's width, the
// QR code drawn unsmoothed with its label, the status line coming and going, the keys and clicks
// that close it, the keys it lets through, Close and its ring, and the on-screen keyboard beneath
// taking the keys back when the panel goes.
TestCase {
    id: testCase
    name: "PhoneInputPanel"
    when: windowShown

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: panelComponent
        PhoneInputPanel {}
    }

    SignalSpy {
        id: closeSpy
        target: PhoneInput
        signalName: "closePhone"
    }

    function init() {
        PhoneInput.title = "Master account"
        PhoneInput.address = "http://192.168.1.20:40123/?t=0123456789abcdef"
        PhoneInput.status = ""
        PhoneInput.instructions = ""
        PhoneInput.qrCode = ""
        FocusState.keyboardActive = false
        closeSpy.clear()
    }

    function cleanup() {
        PhoneInput.shown = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        FocusState.keyboardActive = false
    }

    function part(item, name) { return findChild(item, name) }

    // A shown root window of `width` x `height` with the panel up; answers [shell, panel].
    function showPanel(width, height) {
        const shell = createTemporaryObject(shellComponent, null, { width: width || 1000, height: height || 700 })
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        PhoneInput.shown = true
        const panel = part(shell.contentItem, "phoneInputSlot").item
        verify(panel !== null, "the panel is shown")
        tryVerify(() => panel.keyArea.activeFocus, 1000, "the keys go into the panel")
        return [shell, panel]
    }

    function windowRect(item) {
        const p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }

    // ---- the slot

    function test_the_slot_follows_shown_and_sits_above_the_keyboard() {
        const shell = createTemporaryObject(shellComponent, null, { width: 1000, height: 700 })
        const slot = part(shell.contentItem, "phoneInputSlot")
        compare(slot.item, null, "nothing while the form is closed")
        PhoneInput.shown = true
        verify(slot.item !== null)
        compare([slot.item.width, slot.item.height], [1000, 700])
        const first = slot.item
        PhoneInput.shown = false
        compare(slot.item, null)
        PhoneInput.shown = true
        verify(slot.item !== null && slot.item !== first, "a fresh panel each time")
        // Painted after the keyboard's slot and before the notice's.
        const siblings = slot.parent.children
        const order = name => Array.prototype.findIndex.call(siblings, c => c.objectName === name)
        verify(order("textEntrySlot") < order("phoneInputSlot"))
        verify(order("phoneInputSlot") < order("noticeSlot"))
    }

    // ---- geometry

    function test_card_size_and_place_data() {
        return [
            { tag: "1000 wide", width: 1000, height: 700, card: 720, x: 140 },
            { tag: "the smallest window", width: 860, height: 560, card: 720, x: 70 },
            { tag: "a large window", width: 1920, height: 1080, card: 720, x: 600 },
        ]
    }

    function test_card_size_and_place(data) {
        const panel = showPanel(data.width, data.height)[1]
        const card = panel.card
        compare(card.width, data.card)
        compare(card.x, data.x)
        compare(card.height, 56 + Math.max(236, part(panel, "column").implicitHeight))
        compare(card.y, (data.height - card.height) / 2)
        const column = part(panel, "textColumn")
        compare([column.x, column.y, column.width], [292, 28, data.card - 320])
        const box = part(panel, "qrBox")
        compare([box.x, box.y, box.width, box.height], [28, 28, 236, 236])
        compare([panel.qrImage.x, panel.qrImage.y, panel.qrImage.width, panel.qrImage.height], [8, 8, 220, 220])
        compare(part(panel, "closeButton").height, 42)
    }

    // Below the root's smallest width the card keeps 24 on each side.
    function test_a_narrow_panel_keeps_its_margins() {
        const panel = createTemporaryObject(panelComponent, testCase, { width: 600, height: 560 })
        compare(panel.card.width, 552)
        compare(panel.card.x, 24)
        compare(part(panel, "textColumn").width, 232)
    }

    function test_long_texts_make_the_card_taller_and_it_stays_centred() {
        PhoneInput.title = "A title long enough to wrap over several lines of the panel's text column, and on"
        const panel = showPanel(1000, 560)[1]
        const card = panel.card
        verify(part(panel, "heading").lineCount > 1)
        compare(part(panel, "kicker").lineCount, 1)
        verify(card.height > 292, "taller than the QR box needs")
        compare(card.y, (560 - card.height) / 2)
        compare(part(panel, "column").y, 0, "stacked from the top when the texts are the taller part")
    }

    // Over the on-screen keyboard the card never covers the field's name and the typed text, at
    // the smallest window and the large one: it goes under them when it fits there, else above.
    function test_over_the_keyboard_the_typed_text_stays_in_sight_data() {
        return [
            { tag: "the smallest window", width: 860, height: 560 },
            { tag: "a large window", width: 1920, height: 1080 },
            { tag: "1000 x 700", width: 1000, height: 700 },
        ]
    }

    function test_over_the_keyboard_the_typed_text_stays_in_sight(data) {
        PhoneInput.title = "Teams and leagues to follow"
        const shell = createTemporaryObject(shellComponent, null, { width: data.width, height: data.height })
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        TextEntry.openTextEntry("Soo Greyhounds", "Teams and leagues to follow", false)
        const keyboard = part(shell.contentItem, "textEntrySlot").item
        verify(keyboard !== null)
        PhoneInput.shown = true
        const panel = part(shell.contentItem, "phoneInputSlot").item
        verify(panel !== null)
        waitForRendering(shell.contentItem)
        const card = windowRect(panel.card)
        const title = windowRect(part(keyboard, "title"))
        const field = windowRect(part(keyboard, "fieldBox"))
        compare(TextEntry.fieldTop, title[1])
        compare(TextEntry.fieldBottom, field[1] + field[3])
        const overlaps = (a, b) => a[1] < b[1] + b[3] && b[1] < a[1] + a[3]
        verify(!overlaps(card, title), "the field's name stays in sight: card " + card + ", name " + title)
        verify(!overlaps(card, field), "the typed text stays in sight: card " + card + ", text " + field)
        verify(card[1] >= 0 && card[1] + card[3] <= data.height, "the whole card is in the window: " + card)
        // The band itself is left undimmed; the rest of the window is dimmed.
        const above = windowRect(part(panel, "backdrop"))
        const below = windowRect(part(panel, "backdropBelow"))
        verify(!overlaps(above, field) && !overlaps(below, field) && !overlaps(above, title))
        compare(above[1], 0)
        compare(below[1] + below[3], data.height)
        // The keyboard gone, the band goes with it and the card is centred again.
        TextEntry.closeTextEntry(false)
        compare([TextEntry.fieldTop, TextEntry.fieldBottom], [0, 0])
        compare(panel.card.y, (data.height - panel.card.height) / 2)
    }

    // The instructions fit what finishes the form: the keyboard's entry is entered by Send to TV.
    function test_the_instructions_follow_the_form() {
        PhoneInput.instructions = "Scan with a phone on the same Wi-Fi and type there. It appears here as you type. Press Send to TV on the phone to enter it."
        const panel = showPanel()[1]
        compare(part(panel, "instructions").text, PhoneInput.instructions)
        verify(part(panel, "instructions").text.indexOf("Save or Sign in") < 0)
    }

    function test_the_status_line_comes_and_goes() {
        const panel = showPanel()[1]
        const status = part(panel, "statusSlot")
        verify(!status.visible)
        const before = part(panel, "column").implicitHeight
        PhoneInput.status = "Received from your phone."
        verify(status.visible)
        compare(status.item.text, "Received from your phone.")
        compare(status.item.color, Theme.success)
        // The column lays itself out again before the next frame.
        tryCompare(part(panel, "column"), "implicitHeight", before + status.height + 12, 1000, "one line and one gap more")
        compare(panel.card.height, 56 + Math.max(236, before + status.height + 12))
        PhoneInput.status = ""
        verify(!status.visible)
        tryCompare(part(panel, "column"), "implicitHeight", before)
    }

    // ---- looks and texts

    function test_the_qr_code_is_drawn_unsmoothed_with_its_label() {
        const panel = showPanel()[1]
        const image = panel.qrImage
        verify(!image.smooth)
        verify(!image.mipmap)
        compare(image.fillMode, Image.Stretch)
        compare(String(image.source), String(PhoneInput.qrCode))
        compare(image.Accessible.name, "QR code for " + PhoneInput.address)
        PhoneInput.address = "http://10.0.0.2:1/?t=x"
        compare(image.Accessible.name, "QR code for http://10.0.0.2:1/?t=x")
        compare(part(panel, "address").text, "http://10.0.0.2:1/?t=x")
    }

    function test_texts_are_plain_and_the_kicker_is_the_bright_accent() {
        PhoneInput.title = "<b>x</b>"
        const panel = showPanel()[1]
        const heading = part(panel, "heading")
        compare(heading.textFormat, Text.PlainText)
        compare(heading.text, "<b>x</b>")
        compare(part(panel, "address").textFormat, Text.PlainText)
        compare(part(panel, "kicker").text, "USE YOUR PHONE")
        compare(part(panel, "kicker").color, Theme.brighten(Theme.accent, 0.45))
        compare(part(panel, "instructions").text,
                "Scan with a phone on the same Wi-Fi and fill in the fields. They appear here as you type. Press Send to TV on the phone, then finish with Save or Sign in here.")
        compare(part(panel, "label").text, "Close")
    }

    // ---- closing

    function test_keys_that_close_data() {
        return [
            { tag: "Escape", key: Qt.Key_Escape },
            { tag: "Back", key: Qt.Key_Back },
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
        ]
    }

    function test_keys_that_close(data) {
        showPanel()
        keyClick(data.key)
        compare(closeSpy.count, 1)
    }

    function test_other_keys_go_on_to_the_window() {
        const shell = showPanel()[0]
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Space)
        compare(closeSpy.count, 0)
        // An arrow reaches the root's key handling, which moves the focus position.
        let moved = 0
        const count = () => { moved += 1 }
        shell.moveFocus.connect(count)
        keyClick(Qt.Key_Down)
        shell.moveFocus.disconnect(count)
        compare(moved, 1)
        compare(closeSpy.count, 0)
    }

    function test_pointer_closes_beside_the_card_only() {
        const [shell, panel] = showPanel()
        mouseClick(panel.card, 100, 10)
        compare(closeSpy.count, 0, "a click on the card does nothing")
        mouseClick(panel, 10, 10)
        compare(closeSpy.count, 1, "a click on the backdrop closes")
    }

    function test_close_button_by_keys_and_its_ring() {
        const panel = showPanel()[1]
        const button = panel.closeButton
        const ring = part(button, "ring")
        // Return on the panel closes it as Close does: Close shows the focus while keys are in use.
        verify(!ring.visible, "no ring before keys are used")
        FocusState.keyboardActive = true
        compare(ring.border.width, 2)
        keyClick(Qt.Key_Tab)
        verify(button.hasFocus)
        compare(ring.border.width, 2)
        const rect = windowRect(button.pill)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight], rect)
        keyClick(Qt.Key_Space)
        compare(closeSpy.count, 1)
        keyClick(Qt.Key_Return)
        compare(closeSpy.count, 2)
        keyClick(Qt.Key_Escape)
        compare(closeSpy.count, 3, "Escape on Close closes too")
        FocusState.keyboardActive = false
        compare(ring.border.width, 0)
    }

    function test_a_click_on_close_hides_the_rings_then_closes() {
        const panel = showPanel()[1]
        FocusState.keyboardActive = true
        mouseClick(panel.closeButton.pill)
        verify(!FocusState.keyboardActive)
        verify(panel.closeButton.hasFocus)
        compare(part(panel.closeButton, "ring").border.width, 0)
        compare(closeSpy.count, 1)
        compare(panel.closeButton.pill.Accessible.name, "Close")
    }

    function test_the_pill_dims_under_the_pointer() {
        const panel = showPanel()[1]
        const pill = panel.closeButton.pill
        verify(Qt.colorEqual(pill.color, "#ffffffff"))
        mouseMove(pill, 10, 10)
        tryVerify(() => Qt.colorEqual(pill.color, "#e6ffffff"), 1000, "dimmer under the pointer")
        mouseMove(panel, 5, 5)
        tryVerify(() => Qt.colorEqual(pill.color, "#ffffffff"), 1000, "white again")
    }

    // ---- focus

    function test_the_panel_keeps_the_keys_while_it_is_up() {
        const [shell, panel] = showPanel()
        shell.focusRoot()
        verify(!panel.keyArea.activeFocus)
        tryVerify(() => panel.keyArea.activeFocus, 1000, "taken back on the next turn")
    }

    // With nothing of ours beneath, the controller is asked to place the focus again.
    function test_closing_over_a_page_asks_for_the_focus_again() {
        const shell = showPanel()[0]
        let asked = 0
        const count = () => { asked += 1 }
        shell.focusCurrentLater.connect(count)
        PhoneInput.shown = false
        tryVerify(() => asked === 1, 1000)
        shell.focusCurrentLater.disconnect(count)
    }

    function test_the_keyboard_beneath_takes_the_keys_back() {
        const shell = createTemporaryObject(shellComponent, null, { width: 1000, height: 700 })
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        TextEntry.openTextEntry("abc", "Name", false)
        const keyboard = part(shell.contentItem, "textEntrySlot").item
        tryVerify(() => keyboard.keyArea.activeFocus)
        PhoneInput.shown = true
        const panel = part(shell.contentItem, "phoneInputSlot").item
        tryVerify(() => panel.keyArea.activeFocus)
        wait(20)
        verify(panel.keyArea.activeFocus, "the keyboard beneath does not take them while the panel is up")
        keyClick(Qt.Key_Escape)
        compare(closeSpy.count, 1)
        verify(TextEntry.open, "Escape closed the panel, not the keyboard")
        let asked = 0
        const count = () => { asked += 1 }
        shell.focusCurrentLater.connect(count)
        PhoneInput.shown = false
        tryVerify(() => keyboard.keyArea.activeFocus)
        wait(20)
        shell.focusCurrentLater.disconnect(count)
        compare(asked, 0, "the keyboard takes the keys itself")
        keyClick(Qt.Key_Z)
        compare(TextEntry.text, "abcz")
    }
}
