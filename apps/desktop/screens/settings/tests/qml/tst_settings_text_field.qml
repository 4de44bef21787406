import QtQuick
import QtTest
import Nortavine

// The settings forms' text field: the on-screen entry taken back only for its own request, the
// keyboard's copy of a secret emptied, masked values never exposed, direct typing, the phone's
// values taken once, a held Return acting once, and the focus reports.
TestCase {
    id: testCase
    name: "SettingsTextField"
    when: windowShown
    visible: true
    width: 800
    height: 300

    Component {
        id: hostComponent
        Item {
            id: host
            property alias first: first
            property alias second: second
            property alias phone: phone
            property int acceptedCount: 0
            property var keysSeen: []
            width: 800
            height: 300
            // Records the keys the fields let through; Tab goes on to the focus chain.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Tab) return
                host.keysSeen = host.keysSeen.concat([event.key])
                event.accepted = true
            }

            // Stands in for the phone panel's global.
            QtObject {
                id: phone
                property int submitCount: 0
                property var values: ({})
                function hasValue(id) { return Object.prototype.hasOwnProperty.call(values, id) }
                function valueOf(id) { return hasValue(id) ? values[id] : "" }
                function send(id, value) {
                    const next = Object.assign({}, values)
                    next[id] = value
                    values = next
                    submitCount += 1
                }
            }

            SettingsTextField {
                id: first
                x: 40
                y: 60
                label: "Password"
                placeholder: "Password"
                secret: true
                phoneFieldId: "test-password"
                phone: phone
                onAccepted: host.acceptedCount += 1
            }
            SettingsTextField {
                id: second
                x: 40
                y: 160
                label: "Name"
                placeholder: "Name"
                phoneFieldId: "test-name"
                phone: phone
            }
        }
    }

    function makeHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
    }
    function part(item, name) { return findChild(item, name) }
    function focusByKeys(field) {
        FocusState.keyboardActive = true
        field.focusField()
        verify(field.focusScope.activeFocus)
    }

    function test_entry_matching_data() {
        return [
            { tag: "confirmed", confirm: true, typed: "s3cret", text: "s3cret", accepted: 1 },
            { tag: "cancelled", confirm: false, typed: "half", text: "old", accepted: 0 },
        ]
    }
    function test_entry_matching(data) {
        const host = makeHost()
        host.first.text = "old"
        focusByKeys(host.first)
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, "Password")
        verify(TextEntry.password)
        compare(TextEntry.text, "old")
        const mine = host.first.entryRequest
        compare(mine, TextEntry.requestId)

        // Another request opened and finished meanwhile: ours stays pending, nothing changes.
        TextEntry.openTextEntry("", "Search", false)
        TextEntry.setText("Dune")
        TextEntry.closeTextEntry(true)
        compare(host.first.text, "old")
        compare(host.first.entryRequest, mine)
        compare(host.acceptedCount, 0)
        compare(TextEntry.text, "Dune", "another field's plain entry is left alone")

        // Asked again, and answered while the keys are elsewhere.
        host.first.focusField()
        keyClick(Qt.Key_Return)
        verify(host.first.entryRequest > mine)
        host.second.focusField()
        TextEntry.setText(data.typed)
        TextEntry.closeTextEntry(data.confirm)
        compare(host.first.text, data.text)
        compare(host.first.entryRequest, -1)
        compare(host.acceptedCount, data.accepted)
        verify(host.first.focusScope.activeFocus, "the keys come back to the field")
        compare(TextEntry.text, "", "the keyboard keeps no copy of the secret")

        // A second close of the same request is not taken again.
        TextEntry.closeTextEntry(true)
        compare(host.acceptedCount, data.accepted)
    }

    function test_plain_entry_keeps_the_keyboard_text_and_space_opens_too() {
        const host = makeHost()
        focusByKeys(host.second)
        keyClick(Qt.Key_Space)
        verify(TextEntry.open)
        verify(!TextEntry.password)
        compare(TextEntry.label, "Name")
        TextEntry.setText("Ada")
        TextEntry.closeTextEntry(true)
        compare(host.second.text, "Ada")
        compare(TextEntry.text, "Ada")
        verify(!part(host.second, "placeholder").visible)
        host.second.clear()
        compare(host.second.text, "")
        verify(part(host.second, "placeholder").visible)
    }

    function test_masked_values_are_never_exposed() {
        const host = makeHost()
        host.first.text = "hunter2"
        host.second.text = "Ada"
        compare(host.first.input.echoMode, TextInput.Password)
        compare(host.first.input.displayText, "\u25CF".repeat(7))
        compare(host.first.box.Accessible.description, "")
        compare(host.first.input.Accessible.description, "")
        compare(host.second.input.echoMode, TextInput.Normal)
        compare(host.second.box.Accessible.description, "Ada")
    }

    function test_a_held_return_acts_once() {
        const host = makeHost()
        focusByKeys(host.first)
        // The repeats of a Return held from the control before open nothing.
        testKeys.press(host.first.focusScope, Qt.Key_Return, true)
        testKeys.press(host.first.focusScope, Qt.Key_Space, true)
        verify(!TextEntry.open)
        compare(host.first.entryRequest, -1)
        testKeys.press(host.first.focusScope, Qt.Key_Return, false)
        verify(TextEntry.open)
        TextEntry.closeTextEntry(false)

        // While typing, Return accepts once; its repeats do not accept again.
        mouseClick(host.first.box, 30, 20)
        verify(host.first.typing)
        keyClick("a")
        testKeys.press(host.first.input, Qt.Key_Return, false)
        testKeys.press(host.first.input, Qt.Key_Return, true)
        testKeys.press(host.first.input, Qt.Key_Return, true)
        compare(host.acceptedCount, 1)
    }

    function test_direct_typing() {
        const host = makeHost()
        focusByKeys(host.second)
        // A typed character starts typing with it; the following ones go into the input.
        keyClick("a")
        verify(host.second.typing)
        keyClick("d")
        keyClick(Qt.Key_Space)
        keyClick("a")
        compare(host.second.text, "ad a")
        verify(!TextEntry.open, "Space types while typing")
        // Escape hands the keys back to the field and ends typing; the text stays.
        keyClick(Qt.Key_Escape)
        verify(host.second.focusScope.activeFocus)
        verify(!host.second.input.enabled)
        compare(host.second.text, "ad a")
        // Backspace on the field takes the last character and starts typing.
        keyClick(Qt.Key_Backspace)
        compare(host.second.text, "ad ")
        verify(host.second.typing)
        keyClick(Qt.Key_Back)
        // Keys the field has no use for travel on.
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Escape)
        compare(host.keysSeen, [Qt.Key_Down, Qt.Key_Escape])

        // A click leaves keyboard mode and types; the highlight follows the input.
        FocusState.keyboardActive = true
        mouseClick(host.first.box, 30, 20)
        verify(!FocusState.keyboardActive)
        verify(host.first.typing)
        verify(host.first.highlighted)
        verify(!host.second.highlighted)
        // Losing the keys ends typing.
        host.second.focusField()
        verify(!host.first.input.enabled)
        verify(!host.second.highlighted, "focused without keys in use: no highlight")
        FocusState.keyboardActive = true
        verify(host.second.highlighted)
    }

    function test_phone_values_are_taken_once() {
        const host = makeHost()
        host.phone.send("test-password", "p4ss")
        compare(host.first.text, "p4ss")
        host.first.clear()
        // The phone sends every field again with the next message: the password already handed
        // on does not come back.
        host.phone.send("test-name", "Ada")
        compare(host.first.text, "")
        compare(host.second.text, "Ada")
        // The name edited on the TV is not overwritten by a message that repeats it either.
        host.second.text = "Ada L"
        host.phone.send("other", "x")
        compare(host.second.text, "Ada L")
        // A new value is taken.
        host.phone.send("test-password", "n3w")
        compare(host.first.text, "n3w")
        // An empty value empties the field.
        host.phone.send("test-name", "")
        compare(host.second.text, "")
        compare(host.acceptedCount, 0, "a phone value submits nothing")
    }

    function test_values_sent_before_the_field_existed_are_not_taken() {
        const host = makeHost()
        host.phone.send("test-password", "old")
        compare(host.first.text, "old")
        host.first.clear()
        const late = createTemporaryQmlObject(
            "import Nortavine; SettingsTextField { secret: true; phoneFieldId: \"test-password\" }", host)
        late.phone = host.phone
        host.phone.send("test-name", "Bea")
        compare(late.text, "", "an earlier form's secret stays out of a new form")
        host.phone.send("test-password", "fresh")
        compare(late.text, "fresh")
    }

    function test_focus_reports() {
        const host = makeHost()
        const rect = host.second.box.mapToItem(null, 0, 0)
        const focusBefore = FocusState.focusSerial
        const shownBefore = FocusState.shownSerial
        focusByKeys(host.second)
        compare(FocusState.focusX, rect.x)
        compare(FocusState.focusY, rect.y)
        compare(FocusState.focusWidth, 300)
        compare(FocusState.focusHeight, 42)
        compare(FocusState.focusSerial, focusBefore + 2, "written at once, then reported")
        compare(FocusState.shownSerial, shownBefore + 1)
        compare(FocusState.shownY, rect.y)
        // Tab goes from one field to the next, landing on the field, not in its input.
        host.first.focusField()
        keyClick(Qt.Key_Tab)
        verify(host.second.focusScope.activeFocus)
    }
}
