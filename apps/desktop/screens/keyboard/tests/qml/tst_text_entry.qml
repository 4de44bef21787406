import QtQuick
import QtTest
import Nortavine

// The on-screen keyboard in the root window's slot: its panel and keys at the smallest and a large
// window, the highlight's moves and the key presses, typing on a physical keyboard, the remote's
// keys going on to the window, closing, the masked text and the hand-off to the phone.
TestCase {
    id: testCase
    name: "TextEntry"
    when: windowShown

    // The window of the keyboard the test opened last.
    property var currentShell: null

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    SignalSpy {
        id: phoneSpy
        target: PhoneInput
        signalName: "openPhoneForm"
    }

    function cleanup() {
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
        TextEntry.label = ""
        TextEntry.password = false
        PhoneInput.shown = false
        FocusState.keyboardActive = false
    }

    // A shown root window with the keyboard open on `text`; answers the overlay.
    function openKeyboard(text, label, password, size) {
        const shell = createTemporaryObject(shellComponent, null,
                                            { width: size ? size[0] : 1280, height: size ? size[1] : 800 })
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        TextEntry.openTextEntry(text || "", label || "", !!password)
        const overlay = findChild(shell.contentItem, "textEntrySlot").item
        verify(overlay !== null, "the keyboard is shown")
        tryVerify(() => overlay.keyArea.activeFocus, 1000, "the keys go into the keyboard")
        currentShell = shell
        return overlay
    }

    function part(item, name) { return findChild(item, name) }
    function key(overlay, i) { return part(overlay, i < 40 ? "key" + i : "actionKey" + (i - 40)) }
    function rect(item) { return [item.x, item.y, item.width, item.height] }
    function near(actual, expected, what) { verify(Math.abs(actual - expected) < 1e-6, what + ": " + actual + " vs " + expected) }
    function slotItem() { return findChild(currentShell.contentItem, "textEntrySlot").item }
    // The key the window sends back for the remote's select (or an arrow), as it sends it.
    function sendKey(k) { verify(testKeys.send(currentShell.contentItem, k), "sent " + k) }

    // ---- geometry

    function test_panel_and_keys_data() {
        return [
            { tag: "860 x 560", size: [860, 560], panel: [16, 70, 828, 466], charKey: 71.2, actionKey: 736 / 7 },
            { tag: "1012 x 700", size: [1012, 700], panel: [16, 210, 980, 466], charKey: 86.4, actionKey: 888 / 7 },
            { tag: "1920 x 1080", size: [1920, 1080], panel: [470, 590, 980, 466], charKey: 86.4, actionKey: 888 / 7 },
        ]
    }

    function test_panel_and_keys(data) {
        const overlay = openKeyboard("", "", false, data.size)
        compare(rect(overlay), [0, 0, data.size[0], data.size[1]])
        const panel = part(overlay, "keyboardPanel")
        const p = rect(panel)
        for (let n = 0; n < 4; ++n) near(p[n], data.panel[n], "panel " + n)
        near(overlay.charKeyWidth, data.charKey, "character key width")
        near(overlay.actionKeyWidth, data.actionKey, "action key width")
        compare(rect(part(overlay, "fieldBox")), [22, 50, p[2] - 44, 60])
        const title = part(overlay, "title")
        compare([title.x, title.y], [22, 22])
        compare(title.text, "Type")
        verify(title.y + title.height <= 50, "the title stays above the field")
        for (let i = 0; i < 40; ++i) {
            const k = key(overlay, i)
            near(k.x, 22 + (i % 10) * (data.charKey + 8), "key " + i + " x")
            compare([k.y, k.height], [132 + Math.floor(i / 10) * 64, 56])
            near(k.width, data.charKey, "key " + i + " width")
        }
        for (let j = 0; j < 7; ++j) {
            const k = key(overlay, 40 + j)
            near(k.x, 22 + j * (data.actionKey + 8), "action key " + j + " x")
            compare([k.y, k.height], [388, 56])
        }
        // The rows end 22 inside the panel's right and bottom edges; the panel sits in the window.
        near(key(overlay, 9).x + data.charKey, p[2] - 22, "grid's right edge")
        near(key(overlay, 46).x + data.actionKey, p[2] - 22, "action row's right edge")
        compare(388 + 56 + 22, p[3])
        verify(p[0] >= 0 && p[0] + p[2] <= data.size[0] && p[1] >= 0 && p[1] + p[3] === data.size[1] - 24)
        // Nothing clipped: every label fits its key, on both layers and in capitals.
        for (const layer of [[false, false], [true, false], [false, true]]) {
            overlay.shift = layer[0]
            overlay.symbols = layer[1]
            for (let i = 0; i < 47; ++i) {
                const label = part(key(overlay, i), "label")
                verify(label.text !== "", "key " + i + " has a label")
                verify(label.x >= 4 && label.x + label.width <= key(overlay, i).width - 4, "key " + i + " label fits")
                verify(label.y >= 0 && label.y + label.height <= 56, "key " + i + " label fits its height")
            }
        }
    }

    // ---- keys

    function test_keys_move_and_press_data() {
        const D = Qt.Key_Down, U = Qt.Key_Up, L = Qt.Key_Left, R = Qt.Key_Right, RET = Qt.Key_Return
        return [
            { tag: "w first", keys: [], focused: 11, text: "" },
            { tag: "return types w", keys: [RET], focused: 11, text: "w" },
            { tag: "down down is x", keys: [D, D], focused: 31, text: "" },
            { tag: "a third down is Shift", keys: [D, D, D], focused: 40, text: "" },
            { tag: "down on the action row stays", keys: [D, D, D, D], focused: 40, text: "" },
            { tag: "up from Done is the full stop", keys: [D, D, D, R, R, R, R, R, R, R, U], focused: 38, text: "" },
            { tag: "right from Done stays", keys: [D, D, D, R, R, R, R, R, R, R, R], focused: 46, text: "" },
            { tag: "up on row 0 stays", keys: [U, U, U], focused: 1, text: "" },
            { tag: "left in column 0 stays", keys: [L, L, L], focused: 10, text: "" },
            { tag: "right in column 9 stays", keys: [R, R, R, R, R, R, R, R, R, R], focused: 19, text: "" },
            { tag: "row 3 column 9 down is Done", keys: [D, D, R, R, R, R, R, R, R, R, D], focused: 46, text: "" },
            { tag: "Shift then letters", keys: [D, D, D, RET, U, U, RET, R, RET], shift: true, focused: 21,
              text: "AS" },
            { tag: "Shift twice", keys: [D, D, D, RET, RET, U, U, RET], shift: false, focused: 20, text: "a" },
            { tag: "symbols keep the place", keys: [D, D, D, R, RET, U, U, U, RET], symbols: true, focused: 11,
              text: "`" },
            { tag: "Space, Delete", keys: [RET, D, D, D, R, R, RET, RET, R, RET], focused: 43, text: "w " },
            { tag: "Clear", keys: [RET, RET, D, D, D, R, R, R, R, RET], focused: 44, text: "" },
            { tag: "backspace", keys: [RET, RET, Qt.Key_Backspace], focused: 11, text: "w" },
        ]
    }

    function test_keys_move_and_press(data) {
        const overlay = openKeyboard("", "Search")
        // Return is the remote's select, as the window sends it back.
        for (const k of data.keys) {
            if (k === Qt.Key_Return) sendKey(k)
            else keyClick(k)
        }
        compare(overlay.focusedKey, data.focused)
        compare(TextEntry.text, data.text)
        compare(overlay.shift, !!data.shift)
        compare(overlay.symbols, !!data.symbols)
        verify(TextEntry.open)
        // Only the highlighted key shows the highlight.
        for (let i = 0; i < 47; ++i)
            compare(key(overlay, i).focused, i === data.focused, "key " + i)
        const ring = part(key(overlay, data.focused), "outline")
        compare(ring.border.width, 3)
        compare(part(key(overlay, data.focused === 11 ? 12 : 11), "outline").border.width, 1)
    }

    function test_shift_and_symbols_labels() {
        const overlay = openKeyboard("", "")
        compare(overlay.actionLabels, ["Shift", "#+=", "Space", "Delete", "Clear", "Phone", "Done"])
        overlay.pressKey(40)
        const q = key(overlay, 10)
        compare(q.label, "Q")
        compare(part(q, "body").Accessible.name, "Q")
        compare(key(overlay, 0).label, "1")
        compare(key(overlay, 39).label, "-")
        compare(part(key(overlay, 40), "label").text, "abc")
        verify(key(overlay, 40).latched)
        verify(Qt.colorEqual(part(key(overlay, 40), "label").color, "#FF0B0C10"))
        verify(Qt.colorEqual(part(key(overlay, 40), "body").color, Brushes.withAlpha(Theme.text, 0.85)))
        overlay.pressKey(41)
        verify(overlay.shift)
        compare(overlay.actionLabels, ["abc", "ABC", "Space", "Delete", "Clear", "Phone", "Done"])
        verify(key(overlay, 41).latched)
        compare(key(overlay, 28).label, "€")
        compare(key(overlay, 30).label, "1")
        overlay.pressKey(28)
        overlay.pressKey(29)
        compare(TextEntry.text, "€£")
        keyClick(Qt.Key_Backspace)
        compare(TextEntry.text, "€")
        overlay.pressKey(43)
        overlay.pressKey(43)
        compare(TextEntry.text, "")
        verify(!key(overlay, 42).latched)
    }

    // A key typed on a physical keyboard goes in as it is; the overlay's Shift does not apply.
    function test_physical_keyboard_data() {
        return [
            { tag: "letters", keys: [["a"], ["b"]], text: "ab" },
            { tag: "capital", keys: [["A", Qt.ShiftModifier]], text: "A" },
            { tag: "space and digits", keys: [["1"], [Qt.Key_Space], ["2"]], text: "1 2" },
            { tag: "punctuation", keys: [["@"], ["."], ["/"]], text: "@./" },
            { tag: "overlay shift does not apply", shift: true, keys: [["a"]], text: "a" },
            { tag: "control letter", keys: [["v", Qt.ControlModifier]], text: "" },
            { tag: "alt letter", keys: [["a", Qt.AltModifier]], text: "" },
            { tag: "control space", keys: [[Qt.Key_Space, Qt.ControlModifier]], text: "" },
            { tag: "tab, delete, home, end, F1", keys: [[Qt.Key_Tab], [Qt.Key_Delete], [Qt.Key_Home], [Qt.Key_End],
                                                        [Qt.Key_F1], [Qt.Key_Tab, Qt.ShiftModifier]], text: "" },
        ]
    }

    function test_physical_keyboard(data) {
        const overlay = openKeyboard("", "")
        const spy = createTemporaryObject(spyComponent, testCase, { target: currentShell, signalName: "remoteKey" })
        if (data.shift) overlay.pressKey(40)
        for (const k of data.keys)
            keyClick(k[0], k[1] || Qt.NoModifier)
        compare(TextEntry.text, data.text)
        // Taken here: the keys stay with the keyboard, the window sees none of them.
        verify(overlay.keyArea.activeFocus)
        compare(spy.count, 0)
        verify(TextEntry.open)
    }

    // The remote's F13 to F24 are not the keyboard's: presses and releases reach the window's
    // `remoteKey`, which turns them into moves and presses.
    function test_remote_keys_go_on_to_the_window() {
        const overlay = openKeyboard("ab", "")
        const spy = createTemporaryObject(spyComponent, testCase, { target: currentShell, signalName: "remoteKey" })
        const expected = []
        for (let n = 0; n < 12; ++n) {
            keyPress(Qt.Key_F13 + n)
            keyRelease(Qt.Key_F13 + n)
            expected.push([String.fromCharCode(0xF710 + n), true], [String.fromCharCode(0xF710 + n), false])
        }
        compare(spy.count, 24)
        for (let i = 0; i < 24; ++i)
            compare([spy.signalArguments[i][0], spy.signalArguments[i][1]], expected[i], "signal " + i)
        compare(TextEntry.text, "ab")
        compare(overlay.focusedKey, 11)
        verify(TextEntry.open)
        verify(overlay.keyArea.activeFocus)
    }

    // The keys the window sends back for the remote's moves and presses work like typed ones.
    function test_keys_sent_back_by_the_window() {
        const overlay = openKeyboard("", "")
        currentShell.remoteKey.connect(function(text, pressed) {
            if (pressed && text === String.fromCharCode(0xF712)) sendKey(Qt.Key_Down)
            if (pressed && text === String.fromCharCode(0xF714)) sendKey(Qt.Key_Return)
        })
        keyClick(Qt.Key_F15)
        keyClick(Qt.Key_F17)
        compare(overlay.focusedKey, 21)
        compare(TextEntry.text, "s")
    }

    function test_closing_data() {
        return [
            { tag: "escape cancels", close: o => keyClick(Qt.Key_Escape), accepted: false },
            { tag: "back cancels", close: o => keyClick(Qt.Key_Back), accepted: false },
            { tag: "done by keys accepts", close: o => { for (const k of [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down])
                                                             keyClick(k)
                                                         for (let n = 0; n < 6; ++n) keyClick(Qt.Key_Right)
                                                         sendKey(Qt.Key_Return) }, accepted: true },
            // Typing "films" ends with Return on the keyboard: the text as typed, never the
            // highlighted "w" after it.
            { tag: "Return typed on a keyboard accepts", close: o => keyClick(Qt.Key_Return), accepted: true },
            { tag: "the keypad's Enter too", close: o => keyClick(Qt.Key_Enter, Qt.KeypadModifier), accepted: true },
            { tag: "and with the highlight on Delete", close: o => { o.focusedKey = 43
                                                                     keyClick(Qt.Key_Return) }, accepted: true },
            { tag: "done clicked accepts", close: o => mouseClick(part(o, "actionKey6")), accepted: true },
        ]
    }

    function test_closing(data) {
        const overlay = openKeyboard("film", "Search")
        const back = createTemporaryObject(spyComponent, testCase, { target: currentShell, signalName: "goBack" })
        TextEntry.accepted = !data.accepted
        const closed = TextEntry.closedCount
        const requests = TextEntry.requestId
        keyClick("s")
        data.close(overlay)
        compare(TextEntry.accepted, data.accepted)
        verify(!TextEntry.open)
        compare(TextEntry.closedCount, closed + 1)
        compare(TextEntry.requestId, requests)
        compare(TextEntry.text, "films")
        compare(slotItem(), null)
        compare(back.count, 0)
    }

    // A Return still held from the field that opened the keyboard repeats into it: the repeats
    // neither type nor close; the next press on the keyboard confirms.
    function test_held_return_repeats_do_nothing() {
        const overlay = openKeyboard("nortavine", "Master password", true)
        for (let n = 0; n < 3; ++n) testKeys.press(overlay.keyArea, Qt.Key_Return, true)
        verify(TextEntry.open)
        compare(TextEntry.text, "nortavine")
        TextEntry.accepted = false
        keyClick(Qt.Key_Return)
        verify(!TextEntry.open)
        verify(TextEntry.accepted)
        compare(TextEntry.text, "nortavine")
    }

    // Each opening starts afresh.
    function test_reopening_starts_afresh() {
        const overlay = openKeyboard("", "")
        overlay.pressKey(40)
        overlay.pressKey(41)
        overlay.moveFocus(0, 1)
        keyClick(Qt.Key_Escape)
        TextEntry.openTextEntry("", "", false)
        const again = slotItem()
        verify(again !== null)
        compare([again.shift, again.symbols, again.focusedKey], [false, false, 11])
        tryVerify(() => again.keyArea.activeFocus)
    }

    function test_shown_text_data() {
        return [
            { tag: "plain", text: "abc", password: false, shown: "abc|", value: "abc" },
            { tag: "empty", text: "", password: false, shown: "|", value: "" },
            { tag: "password", text: "abcd", password: true, shown: "••••|", value: "" },
            { tag: "password of wide characters", text: "€a😀", password: true, shown: "•••|", value: "" },
            { tag: "outside text stays plain", text: "<b>x</b>", password: false, shown: "<b>x</b>|", value: "<b>x</b>" },
        ]
    }

    function test_shown_text(data) {
        const overlay = openKeyboard(data.text, "Password", data.password)
        const field = part(overlay, "fieldText")
        compare(field.text, data.shown)
        compare(field.textFormat, Text.PlainText)
        compare(field.Accessible.name, data.shown)
        compare(field.Accessible.description, data.value)
        compare(part(overlay, "title").text, "Password")
        keyClick("x")
        compare(field.text, data.password ? "•".repeat(data.shown.length) + "|" : data.text + "x|")
        compare(field.lineCount, 1)
    }

    // A long text keeps its end and the caret in sight: that is where typing goes.
    function test_long_text_keeps_its_end_in_sight() {
        const overlay = openKeyboard("https://example.org/" + "a".repeat(200) + "/END", "Video link", false, [860, 560])
        const field = part(overlay, "fieldText")
        verify(field.truncated)
        verify(field.width <= 828 - 44 - 32)
        compare(field.elide, Text.ElideLeft)
    }

    function test_clicks_press_keys() {
        const overlay = openKeyboard("", "")
        FocusState.keyboardActive = true
        mouseClick(key(overlay, 10))
        compare(TextEntry.text, "q")
        compare(overlay.focusedKey, 10)
        verify(!FocusState.keyboardActive)
        verify(overlay.keyArea.activeFocus)
        sendKey(Qt.Key_Return)
        compare(TextEntry.text, "qq")
        mouseClick(key(overlay, 40))
        verify(overlay.shift)
        mouseClick(key(overlay, 11))
        compare(TextEntry.text, "qqW")
        // The backdrop beside the panel does nothing and keeps the keyboard.
        mouseClick(overlay, 5, 5)
        verify(TextEntry.open)
        compare(TextEntry.text, "qqW")
        verify(overlay.keyArea.activeFocus)
    }

    // The highlight stands out from a key under the pointer, and stays seen on a lit key.
    function test_highlight_looks() {
        const overlay = openKeyboard("", "")
        const w = key(overlay, 11), e = key(overlay, 12), r = key(overlay, 13)
        mouseMove(e)
        tryVerify(() => Qt.colorEqual(part(w, "body").color, "#33FFFFFF"))
        tryVerify(() => Qt.colorEqual(part(e, "body").color, "#24FFFFFF"))
        tryVerify(() => Qt.colorEqual(part(r, "body").color, "#14FFFFFF"))
        tryVerify(() => Qt.colorEqual(part(w, "outline").border.color, Theme.text))
        compare(part(e, "outline").border.width, 1)
        tryVerify(() => Qt.colorEqual(part(e, "outline").border.color, "#14FFFFFF"))
        verify(!part(w, "latchedRing").visible)
        // Shift pressed with Return: lit and highlighted at once, the ring outside shows the highlight.
        overlay.focusedKey = 40
        sendKey(Qt.Key_Return)
        const shift = key(overlay, 40)
        verify(shift.latched && shift.focused)
        const ring = part(shift, "latchedRing")
        verify(ring.visible)
        compare([ring.x, ring.y, ring.width, ring.height], [-4, -4, shift.width + 8, 64])
        keyClick(Qt.Key_Right)
        verify(!ring.visible)
        verify(part(key(overlay, 41), "latchedRing").visible === false)
    }

    function test_arrows_mark_keys_in_use() {
        const overlay = openKeyboard("", "")
        verify(!FocusState.keyboardActive)
        keyClick(Qt.Key_Right)
        verify(FocusState.keyboardActive)
    }

    // An element beneath that takes the keys while the keyboard is up gives them back.
    function test_keeps_the_keys() {
        const overlay = openKeyboard("", "")
        currentShell.focusRoot()
        verify(!overlay.keyArea.activeFocus)
        tryVerify(() => overlay.keyArea.activeFocus)
        keyClick("z")
        compare(TextEntry.text, "z")
    }

    // ---- the phone

    function test_phone_hand_off_data() {
        return [
            { tag: "labelled", text: "abc", label: "Name", password: false,
              title: "Name", field: { id: "keyboard", label: "Name", value: "abc", secret: false } },
            { tag: "no label", text: "abc", label: "", password: false,
              title: "Type", field: { id: "keyboard", label: "Text", value: "abc", secret: false } },
            { tag: "password", text: "hunter2", label: "Password", password: true,
              title: "Password", field: { id: "keyboard", label: "Password", value: "", secret: true } },
        ]
    }

    function test_phone_hand_off(data) {
        const overlay = openKeyboard(data.text, data.label, data.password)
        phoneSpy.clear()
        for (let n = 0; n < 3; ++n) keyClick(Qt.Key_Down)
        for (let n = 0; n < 5; ++n) keyClick(Qt.Key_Right)
        compare(overlay.focusedKey, 45)
        sendKey(Qt.Key_Return)
        compare(phoneSpy.count, 1)
        compare(phoneSpy.signalArguments[0][0], data.title)
        const fields = phoneSpy.signalArguments[0][1]
        compare(fields.length, 1)
        for (const name of ["id", "label", "value", "secret"])
            compare(fields[0][name], data.field[name], name)
        verify(TextEntry.open, "the keyboard stays under the phone panel")
    }

    function test_phone_panel_closing_gives_the_keys_back() {
        const overlay = openKeyboard("", "")
        PhoneInput.shown = true
        // The phone panel above holds the keys while it is shown.
        const other = part(currentShell.contentItem, "keyArea")
        other.forceActiveFocus()
        wait(20)
        verify(!overlay.keyArea.activeFocus)
        PhoneInput.shown = false
        verify(overlay.keyArea.activeFocus)
        // A new batch without a value for the field changes nothing.
        PhoneInput.submitCount += 1
        compare(TextEntry.text, "")
    }

    // "Phone" is drawn like every other action key: only the highlighted key stands out.
    function test_phone_key_looks() {
        const overlay = openKeyboard("", "")
        const phone = key(overlay, 45)
        const clear = key(overlay, 44)
        for (const name of ["body", "outline", "label"]) verify(part(phone, name) !== null, name)
        compare(part(phone, "accentFill"), null, "no accent fill")
        compare(part(phone, "body").color, part(clear, "body").color)
        compare(part(phone, "label").color, Theme.text)
        compare(part(phone, "outline").border.width, 1)
        overlay.focusedKey = 45
        compare(part(phone, "outline").border.width, 3)
        tryVerify(() => Qt.colorEqual(part(phone, "outline").border.color, Theme.text), 1000, "the highlight's border")
        compare(part(clear, "outline").border.width, 1)
        tryVerify(() => Qt.colorEqual(part(phone, "body").color, "#33ffffff"), 1000, "the highlighted fill")
    }
}
