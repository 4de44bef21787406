import QtQuick
import QtTest
import Nortavine

// The Edit User page and its signed-out notice: the icon grid's keys over 32 and 35 icons, what
// a pick and a save send, held keys, focus reports, the phone form, a rename arriving with the
// next settings state, a narrow page, and the notice.
TestCase {
    id: testCase
    name: "EditUser"
    when: windowShown
    visible: true
    width: 1000
    height: 1100

    readonly property var palette: ["#e50914", "#1f6feb", "#2da44e", "#f2a900", "#8250df", "#0fa3b1", "#e85d9e", "#f26b1d"]

    function iconAt(i) { return String.fromCodePoint(0x1F400 + i) }
    // Rows of eight as the settings state carries them.
    function avatarRows(n) {
        const rows = []
        for (let first = 0; first < n; first += 8) {
            const cells = []
            for (let i = first; i < Math.min(first + 8, n); ++i)
                cells.push({ avatar: iconAt(i), color: palette[(first / 8 + i - first) % 8] })
            rows.push({ cells: cells, firstIndex: first })
        }
        return rows
    }
    function state(props) {
        const base = { signedIn: true, accountNameCopy: "Ada", accountAvatar: iconAt(2), avatarRows: avatarRows(32) }
        for (const key in props) base[key] = props[key]
        return base
    }

    Component {
        id: frameComponent
        Item {
            id: frame
            property var settingsState: ({})
            property int chosenAccountIndex: -1
            readonly property real contentWidth: Math.min(width, 900)
            property var saved: []
            property var keysSeen: []
            property alias page: page
            signal saveUser(string name, string icon)
            onSaveUser: (name, icon) => frame.saved = frame.saved.concat([[name, icon]])
            width: 900
            height: 1100
            focus: true
            // Keys the page leaves go on to the frame.
            Keys.onPressed: (event) => { frame.keysSeen = frame.keysSeen.concat([event.key]); event.accepted = true }
            EditUserPage {
                id: page
                frame: frame
                width: frame.contentWidth
            }
        }
    }
    Component {
        id: noticeComponent
        Item {
            id: frame
            property var settingsState: ({ signedIn: false })
            readonly property real contentWidth: Math.min(width, 900)
            property alias notice: notice
            width: 900
            height: 400
            EditUserSignedOutNotice {
                id: notice
                frame: frame
                width: frame.contentWidth
            }
        }
    }

    SignalSpy { id: phoneSpy; target: PhoneInput; signalName: "openPhoneForm" }

    function makeFrame(settings, props) {
        const frame = createTemporaryObject(frameComponent, testCase, props || {})
        verify(frame !== null)
        frame.settingsState = settings || state({})
        frame.forceActiveFocus()
        // The rows and columns place their children when the scene is next drawn.
        waitForRendering(frame)
        return frame
    }
    function cleanup() {
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        FocusState.keyboardActive = false
        PhoneInput.shown = false
        phoneSpy.clear()
    }
    function cell(frame, i) { return findChild(frame.page, "cell" + i) }
    function focusCell(frame, i) {
        const target = cell(frame, i)
        verify(target !== null, "cell " + i)
        target.forceActiveFocus()
        verify(target.activeFocus)
        return target
    }
    function shownIcon(frame) { return findChild(frame.page, "shownIcon").text }

    // ---- the grid's keys

    function test_grid_keys_data() {
        return [
            { tag: "32: down from 23 to 31", count: 32, from: 23, key: Qt.Key_Down, to: 31 },
            { tag: "32: down from 20 to 28", count: 32, from: 20, key: Qt.Key_Down, to: 28 },
            { tag: "32: down from 25 leaves", count: 32, from: 25, key: Qt.Key_Down, leaves: true },
            { tag: "32: up from 9 to 1", count: 32, from: 9, key: Qt.Key_Up, to: 1 },
            { tag: "32: up from the first row leaves", count: 32, from: 4, key: Qt.Key_Up, leaves: true },
            { tag: "32: left from the first column leaves", count: 32, from: 16, key: Qt.Key_Left, leaves: true },
            { tag: "32: left from 17 to 16", count: 32, from: 17, key: Qt.Key_Left, to: 16 },
            { tag: "32: right from 14 to 15", count: 32, from: 14, key: Qt.Key_Right, to: 15 },
            { tag: "32: right from the last column stays", count: 32, from: 15, key: Qt.Key_Right, to: 15 },
            { tag: "35: down from 26 to 34", count: 35, from: 26, key: Qt.Key_Down, to: 34 },
            { tag: "35: down from 27 leaves", count: 35, from: 27, key: Qt.Key_Down, leaves: true },
            { tag: "35: right from the last icon stays", count: 35, from: 34, key: Qt.Key_Right, to: 34 },
            { tag: "35: up from 33 to 25", count: 35, from: 33, key: Qt.Key_Up, to: 25 },
        ]
    }
    function test_grid_keys(data) {
        const frame = makeFrame(state({ avatarRows: avatarRows(data.count) }))
        compare(frame.page.iconChooser.iconCount, data.count)
        const start = focusCell(frame, data.from)
        keyClick(data.key)
        verify(FocusState.keyboardActive, "an arrow turns keyboard mode on, also when it leaves the grid")
        if (data.leaves) {
            compare(frame.keysSeen, [data.key], "the key went on to the frame")
            verify(start.activeFocus)
        } else {
            compare(frame.keysSeen, [], "the grid took the key")
            tryVerify(() => cell(frame, data.to).activeFocus)
            verify(findChild(cell(frame, data.to), "ring").visible)
        }
        compare(frame.saved, [], "moving saves nothing")
    }

    // The rows arrive as a list model too; an update in place keeps the focused tile.
    function test_grid_from_a_list_model() {
        const model = Qt.createQmlObject("import QtQuick; ListModel {}", testCase)
        for (const row of avatarRows(35)) model.append(row)
        const frame = makeFrame(state({ avatarRows: model }))
        compare(frame.page.iconChooser.iconCount, 35)
        focusCell(frame, 33)
        keyClick(Qt.Key_Right)
        tryVerify(() => cell(frame, 34).activeFocus)
        model.get(4).cells.setProperty(2, "avatar", "🦄")
        compare(cell(frame, 34).icon, "🦄")
        verify(cell(frame, 34).activeFocus, "the tile kept the focus")
        model.destroy()
    }

    // ---- picking and saving

    function test_pick_then_save_sends_the_field_and_the_picked_icon() {
        const frame = makeFrame()
        verify(cell(frame, 2).selected, "the account's icon wears the ring before any pick")
        compare(shownIcon(frame), iconAt(2))
        FocusState.keyboardActive = true
        focusCell(frame, 5)
        keyClick(Qt.Key_Return)
        compare(shownIcon(frame), iconAt(5), "the header shows the pick at once")
        verify(cell(frame, 5).selected)
        verify(!cell(frame, 2).selected)
        // The shown icon wears its check badge, the focus ring only where the focus is: the two
        // never look alike.
        verify(findChild(cell(frame, 5), "chosenBadge").visible)
        verify(!findChild(cell(frame, 2), "chosenBadge").visible)
        focusCell(frame, 2)
        verify(findChild(cell(frame, 2), "ring").visible)
        verify(!findChild(cell(frame, 5), "ring").visible)
        verify(!findChild(cell(frame, 2), "chosenBadge").visible, "the focus is no chosen mark")
        verify(!Qt.colorEqual(findChild(cell(frame, 5), "chosenBadge").color, Theme.text))
        focusCell(frame, 5)
        compare(frame.saved, [], "a pick stores nothing")
        focusCell(frame, 6)
        keyClick(Qt.Key_Space)
        compare(shownIcon(frame), iconAt(6))
        mouseClick(frame.page.saveButton)
        compare(frame.saved, [["Ada", iconAt(6)]])
        verify(!FocusState.keyboardActive, "a click leaves keyboard mode")
        verify(frame.page.saveButton.activeFocus)
        keyClick(Qt.Key_Return)
        compare(frame.saved.length, 2, "Return on the focused Save saves again")
    }

    function test_save_sends_the_field_as_it_is_data() {
        return [
            { tag: "untouched: the account's name and icon", text: null, sent: ["Ada", iconAt(2)] },
            { tag: "empty", text: "", sent: ["", iconAt(2)] },
            { tag: "spaces and length kept", text: "  " + "x".repeat(45), sent: ["  " + "x".repeat(45), iconAt(2)] },
        ]
    }
    function test_save_sends_the_field_as_it_is(data) {
        const frame = makeFrame()
        if (data.text !== null) frame.page.nameField.text = data.text
        frame.page.saveButton.activated()
        compare(frame.saved, [data.sent])
    }

    function test_a_pointer_click_on_a_tile_picks_it_and_hides_the_ring() {
        const frame = makeFrame()
        FocusState.keyboardActive = true
        const target = cell(frame, 12)
        mouseClick(target)
        verify(!FocusState.keyboardActive)
        verify(target.activeFocus)
        verify(!findChild(target, "ring").visible, "no focus ring after a click")
        verify(target.selected)
        findChild(cell(frame, 13), "tile").Accessible.pressAction()
        compare(shownIcon(frame), iconAt(13), "the accessible press picks too")
    }

    // A held key's repeats (a Return still held from the row that opened the page among them) do
    // nothing on a tile or a button; the next press acts once.
    function test_held_keys_act_once_per_press() {
        const frame = makeFrame()
        const tile = focusCell(frame, 9)
        testKeys.press(tile, Qt.Key_Return, true)
        testKeys.press(tile, Qt.Key_Space, true)
        compare(shownIcon(frame), iconAt(2), "repeats pick nothing")
        compare(frame.keysSeen, [], "and go no further")
        testKeys.press(tile, Qt.Key_Return, false)
        compare(shownIcon(frame), iconAt(9))

        frame.page.saveButton.forceActiveFocus()
        testKeys.press(frame.page.saveButton, Qt.Key_Return, true)
        testKeys.press(frame.page.saveButton, Qt.Key_Return, true)
        compare(frame.saved, [])
        testKeys.press(frame.page.saveButton, Qt.Key_Return, false)
        compare(frame.saved, [["Ada", iconAt(9)]])

        frame.page.qrButton.forceActiveFocus()
        testKeys.press(frame.page.qrButton, Qt.Key_Space, true)
        compare(phoneSpy.count, 0)
        keyClick(Qt.Key_Space)
        compare(phoneSpy.count, 1)
        // Held arrows still move.
        const held = focusCell(frame, 0)
        testKeys.press(held, Qt.Key_Right, true)
        testKeys.press(cell(frame, 1), Qt.Key_Right, true)
        tryVerify(() => cell(frame, 2).activeFocus)
    }

    function test_buttons_leave_other_keys_to_the_frame() {
        const frame = makeFrame()
        frame.page.saveButton.forceActiveFocus()
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Escape)
        compare(frame.keysSeen, [Qt.Key_Right, Qt.Key_Escape])
        compare(frame.saved, [])
    }

    // ---- focus reports

    function test_focus_reports() {
        const frame = makeFrame()
        const first = cell(frame, 0)
        const at = first.mapToItem(null, 0, 0)
        FocusState.keyboardActive = true
        let focusSerial = FocusState.focusSerial
        let shownSerial = FocusState.shownSerial
        first.forceActiveFocus()
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight], [at.x, at.y, 84, 84])
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight], [at.x, at.y, 84, 84])
        compare(FocusState.focusSerial, focusSerial + 2, "written by the focus change, then reported")
        compare(FocusState.shownSerial, shownSerial + 1)

        // Arrows report the tile they move to.
        keyClick(Qt.Key_Down)
        const below = cell(frame, 8).mapToItem(null, 0, 0)
        tryCompare(FocusState, "shownY", below.y)
        compare(FocusState.shownX, below.x)

        // A click writes the rectangle but leaves the shown one (no scrolling under the pointer).
        shownSerial = FocusState.shownSerial
        focusSerial = FocusState.focusSerial
        mouseClick(cell(frame, 3))
        compare(FocusState.focusX, cell(frame, 3).mapToItem(null, 0, 0).x)
        compare(FocusState.focusSerial, focusSerial + 1)
        compare(FocusState.shownSerial, shownSerial)

        const save = frame.page.saveButton
        FocusState.keyboardActive = true
        save.forceActiveFocus()
        const saveAt = save.mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight],
                [saveAt.x, saveAt.y, save.width, save.height])
        verify(save.ringShown, "the focused button wears its ring under keys")
        FocusState.keyboardActive = false
        verify(!save.ringShown)
    }

    // ---- the phone form

    function test_qr_code_opens_the_phone_form_and_takes_the_focus_back_once() {
        const frame = makeFrame()
        frame.page.nameField.text = "Bea"
        mouseClick(frame.page.qrButton)
        compare(phoneSpy.count, 1)
        compare(phoneSpy.signalArguments[0][0], "Edit User")
        compare(phoneSpy.signalArguments[0][1], [{ id: "edit-user-name", label: "Account name", value: "Bea", secret: false }])
        PhoneInput.shown = true
        focusCell(frame, 4)
        PhoneInput.shown = false
        verify(frame.page.qrButton.activeFocus, "closing the panel hands the focus back to QR code")
        focusCell(frame, 4)
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(cell(frame, 4).activeFocus, "a panel opened elsewhere moves nothing here")
        // A form that never showed is not waited for once the on-screen keyboard opens.
        mouseClick(frame.page.qrButton)
        compare(phoneSpy.count, 2)
        frame.page.nameField.focusField()
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(!frame.page.qrButton.activeFocus, "the keyboard's own phone panel hands no focus to QR code")
        TextEntry.closeTextEntry(false)
        compare(frame.saved, [], "the phone form saves nothing")

        // What the phone sends for "edit-user-name" fills the field, unsaved; Save sends it.
        const phone = Qt.createQmlObject("import QtQuick; QtObject { property int submitCount: 0; property string sent: ''; "
            + "function hasValue(id) { return id === 'edit-user-name' && sent !== '' } function valueOf(id) { return sent } }", testCase)
        frame.page.nameField.phone = phone
        phone.sent = "Phil"
        phone.submitCount += 1
        compare(frame.page.nameField.text, "Phil")
        compare(findChild(frame.page, "previewName").text, "Phil")
        compare(frame.saved, [])
        frame.page.saveButton.activated()
        compare(frame.saved, [["Phil", iconAt(2)]])
        phone.destroy()
    }

    // ---- what the settings state brings

    function test_a_rename_shows_with_the_next_settings_state() {
        const frame = makeFrame()
        const title = findChild(frame.page, "previewName")
        compare(title.text, "Ada")
        compare(title.textFormat, Text.PlainText)
        frame.settingsState = state({ accountNameCopy: "<b>Ada</b> L.", accountAvatar: iconAt(7) })
        compare(frame.page.nameField.text, "<b>Ada</b> L.", "an untouched field follows the account")
        compare(title.text, "<b>Ada</b> L.")
        compare(shownIcon(frame), iconAt(7))
        verify(cell(frame, 7).selected)
        frame.page.nameField.text = "Bea"
        compare(title.text, "Bea", "the header follows the typing")
        frame.settingsState = state({ accountNameCopy: "Cy" })
        compare(frame.page.nameField.text, "Bea", "typed text stays while the page is open")
        frame.page.nameField.text = ""
        compare(title.text, "Cy", "an empty field shows the account's name")
    }

    // Typing, Return in the input, and the on-screen entry (confirmed or not) through the kit's
    // field; a settings refresh while typing keeps what was typed.
    function test_name_field_saves_typed_and_entered_names() {
        const frame = makeFrame()
        const field = frame.page.nameField
        mouseClick(field)
        verify(field.typing)
        keyClick(Qt.Key_M)
        compare(field.text, "Adam")
        compare(findChild(frame.page, "previewName").text, "Adam")
        frame.settingsState = state({})
        compare(field.text, "Adam", "a refresh with the same name keeps the typing")
        keyClick(Qt.Key_Return)
        compare(frame.saved, [["Adam", iconAt(2)]])

        keyClick(Qt.Key_Escape)
        verify(field.focusScope.activeFocus)
        FocusState.keyboardActive = true
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.text, "Adam")
        compare(TextEntry.label, "Account name")
        verify(!TextEntry.password)
        TextEntry.setText("Zed")
        TextEntry.closeTextEntry(false)
        compare(frame.saved.length, 1, "a cancelled entry saves nothing")
        compare(field.text, "Adam")
        verify(field.focusScope.activeFocus)
        mouseClick(cell(frame, 4))
        field.focusField()
        keyClick(Qt.Key_Space)
        TextEntry.setText("Zed")
        TextEntry.closeTextEntry(true)
        compare(frame.saved, [["Adam", iconAt(2)], ["Zed", iconAt(4)]], "a confirmed entry saves at once with the pick")
        verify(field.focusScope.activeFocus)
    }

    function test_an_account_without_an_icon() {
        const frame = makeFrame(state({ accountAvatar: "" }))
        verify(!findChild(frame.page, "shownIcon").visible)
        const standIn = findChild(frame.page, "iconStandIn")
        verify(standIn.visible)
        compare(standIn.text, "A")
        for (let i = 0; i < 32; ++i) verify(!cell(frame, i).selected, "no ring on " + i)
        frame.page.saveButton.activated()
        compare(frame.saved, [["Ada", ""]], "the application answers an icon-less save")
        mouseClick(cell(frame, 1))
        verify(!standIn.visible)
        compare(shownIcon(frame), iconAt(1))
    }

    function test_no_rows_no_tiles() {
        const frame = makeFrame(state({ avatarRows: [] }))
        compare(frame.page.iconChooser.iconCount, 0)
        compare(cell(frame, 0), null)
        verify(findChild(frame.page, "hint").visible)
        compare(findChild(frame.page, "gridCard").height, 12 + 12)
    }

    // At the content width of an 860 x 560 window (less the sidebar's 248 pixels in the sidebar
    // skin) the eight columns shrink into the card, the name field too, and the buttons wrap
    // under the field.
    function test_narrow_page_keeps_everything_inside_data() {
        return [
            { tag: "860 x 560 window", width: 860 - 272 - 96 - 32 },
            { tag: "860 x 560 window, sidebar", width: 860 - 248 - 272 - 96 - 32 },
        ]
    }

    function test_narrow_page_keeps_everything_inside(data) {
        const frame = makeFrame(state({}), { width: data.width })
        const card = findChild(frame.page, "gridCard")
        const last = cell(frame, 7)
        const right = last.mapToItem(card, last.width, 0).x
        verify(right <= card.width - 6, "the eighth tile ends inside the card (" + right + ")")
        verify(last.width < 84)
        const nameCard = findChild(frame.page, "nameCard")
        const qr = frame.page.qrButton
        verify(qr.mapToItem(nameCard, qr.width, 0).x <= nameCard.width - 20, "QR code stays inside the card")
        const field = findChild(frame.page, "nameField")
        const fieldRight = field.mapToItem(nameCard, field.width, 0).x
        verify(fieldRight <= nameCard.width - 20, "the name field ends inside the card (" + fieldRight + ")")
        const wide = makeFrame(state({}))
        compare(cell(wide, 7).width, 84)
        verify(frame.page.implicitHeight > 0)
    }

    // ---- the signed-out notice

    function test_signed_out_notice() {
        const frame = createTemporaryObject(noticeComponent, testCase)
        const notice = frame.notice
        const title = findChild(notice, "title")
        const description = findChild(notice, "detail")
        compare(title.text, "Not signed in")
        compare(description.text, "Sign in to an account under Account to change its name and icon.")
        compare(title.Accessible.name, "Not signed in")
        compare(description.Accessible.name, description.text)
        const card = findChild(notice, "card")
        compare(notice.implicitHeight, card.height)
        verify(card.height >= 64 + 12)
        compare(card.height, findChild(notice, "row").height + 12)
        verify(!findChild(notice, "divider").visible)
        const wideHeight = card.height
        frame.width = 180
        tryVerify(() => card.height > wideHeight, 1000, "a narrow page wraps the description and the card grows")
        // Nothing on it takes the focus.
        const walk = (item) => {
            verify(!item.activeFocusOnTab, "focusable: " + item)
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
        }
        walk(notice)
    }
}
