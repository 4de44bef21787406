import QtQuick
import QtTest
import Nortavine

// The account page's chooser and accounts on this device, on a stand-in frame: what the pills and
// rows say, choosing and signing in, deleting and adding, Return and Space once per press (a held
// Return deletes one account, not the next one too), the arrow keys, rows kept in place across a
// rebuild (focus and typed name survive), and the pills wrapping in the small window's column.
TestCase {
    id: testCase
    name: "AccountList"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    // The content column of an 860 x 560 window.
    readonly property real smallWidth: 860 - 272 - 96 - 32

    function accountsOf(names) {
        return names.map((name, i) => ({ name: name, hasPassword: i === 0, master: i === 0 }))
    }

    Component {
        id: frameComponent
        Item {
            id: frame
            property var settingsState: ({ accounts: [] })
            property int chosenAccountIndex: -1
            property real contentWidth: 900
            property var seen: []
            property var keysSeen: []
            property alias chooser: chooser
            property alias device: device
            signal signIn(int row, string password)
            signal deleteAccount(int row)
            signal createAccount(string name, string password)
            onSignIn: (row, password) => seen = seen.concat(["signIn " + row + " '" + password + "'"])
            onDeleteAccount: row => seen = seen.concat(["delete " + row])
            onCreateAccount: (name, password) => seen = seen.concat(["create '" + name + "' '" + password + "'"])

            width: 1000
            height: 900
            focus: true
            Keys.onPressed: event => { frame.keysSeen = frame.keysSeen.concat([event.key]); event.accepted = true }

            Column {
                spacing: 28
                AccountChooser { id: chooser; frame: frame }
                AccountsOnDevice { id: device; frame: frame }
            }
        }
    }

    function makeFrame(names, contentWidth) {
        const frame = createTemporaryObject(frameComponent, testCase,
                                            { settingsState: { accounts: accountsOf(names) }, contentWidth: contentWidth || 900 })
        verify(frame !== null)
        waitForRendering(frame)
        return frame
    }
    function cleanup() { FocusState.keyboardActive = false }
    function pill(frame, i) { return findChild(frame.chooser, "pill" + i) }
    function deleteOf(frame, i) { return frame.device.row(i).deleteButton }
    function ringOf(item) { return findChild(item, "ring").border.width }

    // ---- the chooser

    function test_pills_say_who_and_mark_the_master() {
        const frame = makeFrame(["Ada", "Bea", "<b>Cy</b>"])
        compare(frame.chooser.pillCount, 3)
        compare(findChild(pill(frame, 0), "label").text, "Ada \u{1F512}")
        compare(findChild(pill(frame, 1), "label").text, "Bea")
        // Names are plain text: the markup shows as typed.
        const cy = findChild(pill(frame, 2), "label")
        compare(cy.text, "<b>Cy</b>")
        compare(cy.textFormat, Text.PlainText)
        compare(findChild(frame.chooser, "heading").text, "Choose an account")
        verify(findChild(frame.chooser, "divider") !== null)
        // 16 + heading + 12 + one line of pills + 16; a pill is its name plus 40.
        const heading = findChild(frame.chooser, "heading")
        compare(frame.chooser.implicitHeight, 16 + heading.height + 12 + 42 + 16)
        fuzzyCompare(pill(frame, 1).width, findChild(pill(frame, 1), "label").implicitWidth + 40, 0.01)
        compare(pill(frame, 1).x, pill(frame, 0).width + 8)
    }

    function test_choosing_data() {
        return [
            { tag: "click a user account", row: 1, how: "click", seen: ["signIn 1 ''"] },
            { tag: "Return on a user account", row: 2, how: "return", seen: ["signIn 2 ''"] },
            { tag: "Space on a user account", row: 1, how: "space", seen: ["signIn 1 ''"] },
            { tag: "accessible press", row: 2, how: "press", seen: ["signIn 2 ''"] },
            // The master's pill only marks it chosen: the page's password form signs in.
            { tag: "click the master", row: 0, how: "click", seen: [] },
            { tag: "Return on the master", row: 0, how: "return", seen: [] },
        ]
    }
    function test_choosing(data) {
        const frame = makeFrame(["Ada", "Bea", "Cy"])
        FocusState.keyboardActive = true
        const target = pill(frame, data.row)
        if (data.how === "click") {
            mouseClick(target)
            verify(!FocusState.keyboardActive)
            verify(target.activeFocus)
        } else if (data.how === "press") {
            findChild(target, "pillBody").Accessible.pressAction()
            verify(!target.activeFocus)
        } else {
            target.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.how === "return" ? Qt.Key_Return : Qt.Key_Space)
        }
        compare(frame.chosenAccountIndex, data.row)
        compare(frame.seen, data.seen)
        // The chosen look, its own sign and not the focus ring's: the accent fill, a check mark
        // before the name in bold, no border; the others keep their hairline and no mark.
        tryVerify(() => Qt.colorEqual(findChild(target, "pillBody").color, Brushes.buttonLooks.chosen.fill))
        compare(findChild(target, "pillBody").border.width, 0)
        verify(findChild(target, "check").visible)
        compare(findChild(target, "label").font.weight, Font.Bold)
        const other = pill(frame, data.row === 0 ? 1 : 0)
        compare(findChild(other, "pillBody").border.width, 1)
        verify(!findChild(other, "check").visible)
        // The mark stands before the name, inside the pill.
        const check = findChild(target, "check")
        const label = findChild(target, "label")
        verify(check.x >= 0 && check.x + check.width <= label.x, "check " + check.x + " label " + label.x)
        verify(label.x + label.width <= target.width)
    }

    function test_choosing_a_user_again_signs_in_again_and_another_moves_the_mark() {
        const frame = makeFrame(["Ada", "Bea", "Cy"])
        mouseClick(pill(frame, 1))
        mouseClick(pill(frame, 1))
        mouseClick(pill(frame, 0))
        compare(frame.seen, ["signIn 1 ''", "signIn 1 ''"])
        compare(frame.chosenAccountIndex, 0)
        compare(findChild(pill(frame, 1), "pillBody").border.width, 1)
        // A chosen index that names no row marks no pill.
        frame.chosenAccountIndex = 7
        for (let i = 0; i < 3; ++i) compare(findChild(pill(frame, i), "pillBody").border.width, 1)
    }

    function test_a_held_return_signs_in_once() {
        const frame = makeFrame(["Ada", "Bea"])
        const target = pill(frame, 1)
        target.forceActiveFocus(Qt.TabFocusReason)
        // A Return still held from the control that opened the page: repeats only.
        testKeys.press(target, Qt.Key_Return, true)
        testKeys.press(target, Qt.Key_Return, true)
        compare(frame.seen, [])
        testKeys.press(target, Qt.Key_Return, false)
        testKeys.press(target, Qt.Key_Return, true)
        compare(frame.seen, ["signIn 1 ''"])
        // The repeats were taken, not passed on to the frame.
        compare(frame.keysSeen, [])
    }

    function test_focus_ring_only_under_keys() {
        const frame = makeFrame(["Ada", "Bea"])
        FocusState.keyboardActive = true
        const target = pill(frame, 1)
        target.forceActiveFocus(Qt.TabFocusReason)
        compare(ringOf(target), 2)
        compare(ringOf(pill(frame, 0)), 0)
        // Gaining the focus under keys reports the pill's window rectangle.
        const at = target.mapToItem(null, 0, 0)
        compare(FocusState.shownX, at.x)
        compare(FocusState.shownY, at.y)
        compare(FocusState.shownWidth, target.width)
        compare(FocusState.shownHeight, 42)
        mouseClick(target)
        compare(ringOf(target), 0)
        verify(target.activeFocus)
    }

    function test_pills_wrap_in_the_small_window() {
        const names = ["Ada", "Bernadette", "Cyrus", "Dolores", "Eugene", "Fatima", "Gustavo", "Hildegard", "Ines"]
        const frame = makeFrame(names, testCase.smallWidth)
        compare(frame.chooser.width, testCase.smallWidth)
        const rowWidth = testCase.smallWidth - 40
        let lines = 0
        for (let i = 0; i < names.length; ++i) {
            const p = pill(frame, i)
            verify(p.x >= 0 && p.x + p.width <= rowWidth, "pill " + i + " inside the row")
            lines = Math.max(lines, p.y / 50 + 1)
        }
        verify(lines >= 3, "nine pills take several lines: " + lines)
        const heading = findChild(frame.chooser, "heading")
        compare(frame.chooser.implicitHeight, 16 + heading.height + 12 + lines * 42 + (lines - 1) * 8 + 16)
        // The pills' box holds every line, so nothing is drawn outside the chooser.
        const box = findChild(frame.chooser, "pills")
        compare(box.height, lines * 42 + (lines - 1) * 8)
        verify(box.y + box.height + 16 <= frame.chooser.implicitHeight)
    }

    function test_a_name_wider_than_the_row_is_cut_to_it() {
        const frame = makeFrame(["Ada", "W".repeat(40)], testCase.smallWidth)
        const wide = pill(frame, 1)
        compare(wide.width, testCase.smallWidth - 40)
        compare(wide.x, 0)
        compare(wide.y, 50)
        verify(findChild(wide, "label").truncated)
    }

    function test_arrows_walk_the_pills_and_leave_at_the_edges() {
        const names = ["Ada", "Bernadette", "Cyrus", "Dolores", "Eugene", "Fatima", "Gustavo", "Hildegard", "Ines"]
        const frame = makeFrame(names, testCase.smallWidth)
        let second = 0 // the first pill of the second line
        while (second < names.length && pill(frame, second).y === 0) ++second
        verify(second > 1 && second < names.length, "the pills take more than one line")
        pill(frame, 0).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        verify(pill(frame, 1).activeFocus)
        verify(FocusState.keyboardActive)
        keyClick(Qt.Key_Left)
        verify(pill(frame, 0).activeFocus)
        keyClick(Qt.Key_Down)
        const below = frame.chooser.focusedPill()
        verify(below >= second && pill(frame, below).y === 50, "down to the line below: " + below)
        keyClick(Qt.Key_Up)
        verify(pill(frame, frame.chooser.focusedPill()).y === 0, "up to the first line")
        // Reading order: Right from the end of a line goes on to the next line.
        pill(frame, second - 1).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        verify(pill(frame, second).activeFocus)
        // At the edges the keys travel on to the frame.
        pill(frame, 0).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Up)
        pill(frame, names.length - 1).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Down)
        compare(frame.keysSeen, [Qt.Key_Left, Qt.Key_Up, Qt.Key_Right, Qt.Key_Down])
    }

    // ---- the accounts on this device

    function test_rows_say_their_kind_and_only_users_can_be_deleted() {
        const frame = makeFrame(["Ada", "Bea", "<i>Cy</i>"])
        const device = frame.device
        compare(device.rowCount, 3)
        compare(findChild(device, "heading").text, "ACCOUNTS ON THIS DEVICE")
        compare(findChild(device, "note").text, "User accounts have no password and can't change settings.")
        compare(findChild(device.row(0), "kind").text, "Master account")
        compare(findChild(device.row(1), "kind").text, "User account")
        verify(deleteOf(frame, 0) === null)
        verify(deleteOf(frame, 1) !== null && deleteOf(frame, 2) !== null)
        compare(findChild(deleteOf(frame, 1), "button").label, "Delete")
        verify(!findChild(device.row(0), "divider").visible)
        verify(findChild(device.row(1), "divider").visible)
        const name = findChild(device.row(2), "name")
        compare(name.text, "<i>Cy</i>")
        compare(name.textFormat, Text.PlainText)
        for (let i = 0; i < 3; ++i) verify(device.row(i).height >= 64)
        // The button stays at the top right; the master's text column takes the full width.
        const at = deleteOf(frame, 1).mapToItem(device.row(1), 0, 0)
        compare(at.y, 14)
        compare(at.x + deleteOf(frame, 1).width, device.row(1).width - 20)
        compare(device.row(0).columnWidth, device.width - 64)
    }

    function test_deleting_data() {
        return [
            { tag: "click", how: "click" },
            { tag: "Return", how: "return" },
            { tag: "Space", how: "space" },
            { tag: "accessible press", how: "press" },
        ]
    }
    function test_deleting(data) {
        const frame = makeFrame(["Ada", "Bea", "Cy"])
        const button = deleteOf(frame, 2)
        if (data.how === "click") {
            FocusState.keyboardActive = true
            mouseClick(button)
            verify(!FocusState.keyboardActive)
            verify(button.activeFocus)
        } else if (data.how === "press") {
            findChild(findChild(button, "button"), "pill").Accessible.pressAction()
        } else {
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.how === "return" ? Qt.Key_Return : Qt.Key_Space)
        }
        compare(frame.seen, ["delete 2"])
        // Any other key neither deletes nor is taken.
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_D)
        compare(frame.seen, ["delete 2"])
        compare(frame.keysSeen, [Qt.Key_D])
    }

    function test_a_held_return_deletes_one_account_not_the_next() {
        const frame = makeFrame(["Ada", "Bea", "Cy", "Dee"])
        FocusState.keyboardActive = true
        deleteOf(frame, 1).forceActiveFocus(Qt.TabFocusReason)
        testKeys.press(deleteOf(frame, 1), Qt.Key_Return, false)
        compare(frame.seen, ["delete 1"])
        // The application deletes Bea and the settings come again: the focus goes to the name
        // field, not to the delete button now in its place (Cy's), and the Return still held
        // repeats there doing nothing.
        frame.settingsState = { accounts: accountsOf(["Ada", "Cy", "Dee"]) }
        compare(frame.device.rowCount, 3)
        const field = frame.device.addForm.field
        verify(field.activeFocus)
        verify(!deleteOf(frame, 1).activeFocus)
        compare(findChild(frame.device.row(1), "name").text, "Cy")
        for (let i = 0; i < 5; ++i) testKeys.press(field, Qt.Key_Return, true)
        compare(frame.seen, ["delete 1"])
        verify(!TextEntry.open)
        // The last user account goes with a "Delete" above it: the name field again.
        deleteOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        frame.settingsState = { accounts: accountsOf(["Ada", "Cy"]) }
        verify(field.activeFocus)
        verify(!deleteOf(frame, 1).activeFocus)
        deleteOf(frame, 1).forceActiveFocus(Qt.TabFocusReason)
        frame.settingsState = { accounts: accountsOf(["Ada"]) }
        verify(field.activeFocus)
    }

    // The account in use asks before it goes, its focus on "Cancel"; another account does not.
    function test_deleting_the_signed_in_account_asks_first_data() {
        return [
            { tag: "Cancel", answer: "cancel", seen: [] },
            { tag: "Back", answer: "back", seen: [] },
            { tag: "Escape", answer: "escape", seen: [] },
            { tag: "Delete, reached by Left", answer: "delete", seen: ["delete 1"] },
        ]
    }
    function test_deleting_the_signed_in_account_asks_first(data) {
        const frame = makeFrame(["Ada", "Family Home", "Grandpa"])
        const accounts = accountsOf(["Ada", "Family Home", "Grandpa"])
        accounts[1].signedIn = true
        frame.settingsState = { accounts: accounts }
        FocusState.keyboardActive = true
        const row = frame.device.row(1)
        deleteOf(frame, 1).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(frame.seen, [], "nothing is deleted yet")
        verify(row.question !== null)
        compare(findChild(row.question, "question").text, "Delete Family Home and its library, history and profiles?")
        verify(row.question.cancelButton.activeFocus, "the focus is on Cancel")
        compare(findChild(row.question.cancelButton, "button").label, "Cancel")
        compare(findChild(row.question.confirmButton, "button").label, "Delete")
        verify(row.height > 64, "the question stands in the row")
        // Up and Down stay in the question; Right from Cancel goes nowhere else.
        for (const key of [Qt.Key_Up, Qt.Key_Down, Qt.Key_Right]) {
            keyClick(key)
            verify(row.question.cancelButton.activeFocus)
        }
        compare(frame.keysSeen, [])
        if (data.answer === "cancel") {
            keyClick(Qt.Key_Return)
        } else if (data.answer === "back" || data.answer === "escape") {
            keyClick(data.answer === "back" ? Qt.Key_Back : Qt.Key_Escape)
        } else {
            keyClick(Qt.Key_Left)
            verify(row.question.confirmButton.activeFocus)
            keyClick(Qt.Key_Return)
        }
        compare(frame.seen, data.seen)
        compare(frame.keysSeen, [], "the answer's keys are the question's")
        verify(row.question === null, "the question closes")
        if (data.answer === "delete")
            verify(frame.device.addForm.field.activeFocus, "the keys wait on the name field")
        else
            verify(deleteOf(frame, 1).activeFocus, "the keys are back on the row's Delete")
        // Another account's Delete acts at once.
        frame.seen = []
        deleteOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(frame.seen, ["delete 2"])
        verify(frame.device.row(2).question === null)
    }

    function test_a_rebuild_keeps_rows_focus_and_the_typed_name() {
        const frame = makeFrame(["Ada", "Bea", "Cy"])
        const cyRow = frame.device.row(2)
        const cyPill = pill(frame, 2)
        deleteOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        frame.device.addForm.field.text = "Zed"
        // The same accounts again, as a fresh record and fresh rows.
        frame.settingsState = { accounts: accountsOf(["Ada", "Bea", "Cy"]) }
        verify(frame.device.row(2) === cyRow, "the row stays")
        verify(pill(frame, 2) === cyPill, "the pill stays")
        verify(deleteOf(frame, 2).activeFocus)
        compare(frame.device.addForm.field.text, "Zed")
        // A new account above it: Cy's row moves down a place, keeps its focus, and deletes by its
        // new index.
        frame.settingsState = { accounts: accountsOf(["Ada", "Bea", "Bo", "Cy"]) }
        compare(frame.device.rowCount, 4)
        verify(frame.device.row(3) === cyRow)
        verify(deleteOf(frame, 3).activeFocus)
        compare(findChild(frame.device.row(2), "name").text, "Bo")
        // The pills make room for the new one: each follows the one before, 8 apart.
        compare(frame.chooser.pillCount, 4)
        for (let i = 0; i + 1 < 4; ++i)
            fuzzyCompare(pill(frame, i + 1).x, pill(frame, i).x + pill(frame, i).width + 8, 0.01)
        compare(findChild(pill(frame, 2), "label").text, "Bo")
        keyClick(Qt.Key_Return)
        compare(frame.seen, ["delete 3"])
        compare(frame.device.addForm.field.text, "Zed")
        // A list model in place of the array serves as well.
        const model = Qt.createQmlObject("import QtQuick; ListModel {}", frame)
        for (const row of accountsOf(["Ada", "Cy"])) model.append(row)
        frame.settingsState = { accounts: model }
        compare(frame.device.rowCount, 2)
        verify(frame.device.row(1) === cyRow)
        model.append({ name: "Eve", hasPassword: false, master: false })
        compare(frame.device.rowCount, 3)
        compare(frame.chooser.pillCount, 3)
    }

    function test_arrows_walk_the_delete_buttons_the_field_and_add() {
        const frame = makeFrame(["Ada", "Bea", "Cy"])
        const field = frame.device.addForm.field
        const add = frame.device.addForm.addButton
        deleteOf(frame, 1).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        verify(deleteOf(frame, 2).activeFocus)
        keyClick(Qt.Key_Down)
        verify(field.activeFocus)
        keyClick(Qt.Key_Right)
        verify(add.activeFocus)
        keyClick(Qt.Key_Up)
        verify(deleteOf(frame, 2).activeFocus)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up) // the master's row has no stop: on to the frame
        verify(deleteOf(frame, 1).activeFocus)
        add.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Left)
        verify(field.activeFocus)
        keyClick(Qt.Key_Down)
        compare(frame.keysSeen, [Qt.Key_Up, Qt.Key_Down])
    }

    function test_add_hands_the_name_on_as_typed_and_empties_the_field() {
        const frame = makeFrame(["Ada"])
        const form = frame.device.addForm
        compare(findChild(form, "header").text, "Add a user account")
        compare(form.field.placeholder, "Name")
        form.field.text = "  Dee "
        mouseClick(form.addButton)
        compare(frame.seen, ["create '  Dee ' ''"])
        compare(form.field.text, "")
        // Empty, by keys, still asks: the service answers with its own message.
        form.addButton.forceActiveFocus(Qt.TabFocusReason)
        testKeys.press(form.addButton, Qt.Key_Return, false)
        testKeys.press(form.addButton, Qt.Key_Return, true)
        compare(frame.seen, ["create '  Dee ' ''", "create '' ''"])
        // One account only: its row has no divider and no button; the form's divider is there.
        verify(!findChild(frame.device.row(0), "divider").visible)
        verify(deleteOf(frame, 0) === null)
        verify(findChild(form, "divider") !== null)
    }
}
