import QtQuick
import QtTest
import Nortavine

// The account page: the pieces and texts of each account state, pieces made afresh when their
// state comes back, what each form hands the frame (and that it empties its password), the
// on-screen entry of its fields, "Sign out", the keys held from before, the focus reports and
// names shown as plain text.
TestCase {
    id: testCase
    name: "AccountPage"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    Component {
        id: hostComponent
        Item {
            id: frame
            property var settingsState: ({})
            property int chosenAccountIndex: -1
            property real contentWidth: 900
            property var seen: []
            property alias page: page
            width: 1000
            height: 900

            signal signIn(int row, string password)
            signal signOut()
            signal createAccount(string name, string password)
            signal unlockSettings(string password)
            onSignIn: (row, password) => frame.seen = frame.seen.concat(["signIn " + row + " " + password])
            onSignOut: frame.seen = frame.seen.concat(["signOut"])
            onCreateAccount: (name, password) => frame.seen = frame.seen.concat(["create " + name + " " + password])
            onUnlockSettings: password => frame.seen = frame.seen.concat(["unlock " + password])

            AccountSectionPage {
                id: page
                x: 20
                y: 20
                frame: frame
                width: frame.contentWidth
            }
        }
    }

    readonly property var master: ({ name: "Ada", hasPassword: true, master: true })
    readonly property var user: ({ name: "Bea", hasPassword: false, master: false })

    // The settings state of a household: A(vailable), M(aster exists), S(igned in), U(nlocked).
    function stateOf(a, m, s, u, accounts, extra) {
        const state = { accountsAvailable: a, masterExists: m, signedIn: s, lockOpen: u,
                        isMaster: false, accountName: s ? "Bea" : "",
                        accounts: accounts !== undefined ? accounts : [master, user] }
        return Object.assign(state, extra || {})
    }
    function makeHost(state, chosen) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        host.settingsState = state
        host.chosenAccountIndex = chosen === undefined ? -1 : chosen
        // The columns place the pieces just made on the next frame, as they would before anyone
        // could see or click them: until then the pieces lie on top of one another.
        verify(testLayout.settle(host), "laid out")
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
    }
    function present(page) {
        return [page.signOutButton ? "signOut" : "", page.chooser ? "chooser" : "", page.signInForm ? "signIn" : "",
                page.masterForm ? "master" : "", page.lockForm ? "lock" : "",
                page.accountsOnDevice ? "onDevice" : ""].filter(x => x !== "")
    }
    function titleOf(page) { return page.titleLine ? page.titleLine.text : null }
    function descriptionOf(page) { return page.descriptionLine.text }

    function test_each_account_state_data() {
        const choose = "Choose an account to keep a library and watch history."
        const mine = "Your library, history and settings are private to this account."
        const first = "Create the master account first. It is the only account with a password, and the only one that can add or delete accounts and change settings."
        const missing = "The Accounts module isn't installed. Private data is unavailable."
        return [
            { tag: "no accounts module", state: stateOf(false, true, true, true), chosen: 0,
              pieces: [], title: "Guest", description: missing },
            { tag: "fresh device", state: stateOf(true, false, false, false, []),
              pieces: ["master"], title: "Set up Nortavine", description: first },
            { tag: "users without a master", state: stateOf(true, false, false, false, [user]),
              pieces: ["chooser", "master"], title: "Set up Nortavine", description: first },
            { tag: "locked", state: stateOf(true, true, false, false),
              pieces: ["chooser", "lock"], title: "Guest", description: choose },
            // One "Master password" field: the master's sign-in, which unlocks the settings too.
            { tag: "locked, master chosen", state: stateOf(true, true, false, false), chosen: 0,
              pieces: ["chooser", "signIn"], title: "Guest", description: choose },
            { tag: "locked, user chosen", state: stateOf(true, true, false, false), chosen: 1,
              pieces: ["chooser", "lock"], title: "Guest", description: choose },
            { tag: "chosen past the end", state: stateOf(true, true, false, false), chosen: 2,
              pieces: ["chooser", "lock"], title: "Guest", description: choose },
            { tag: "unlocked, nobody signed in", state: stateOf(true, true, false, true),
              pieces: ["chooser", "onDevice"], title: "Guest", description: choose },
            { tag: "signed in as a user", state: stateOf(true, true, true, false), chosen: 0,
              pieces: ["signOut", "lock"], title: "Bea", description: mine },
            { tag: "signed in as the master", chosen: 0,
              state: stateOf(true, true, true, true, undefined, { isMaster: true, accountName: "Ada" }),
              pieces: ["signOut", "onDevice"], title: "Ada (master account)", description: mine },
            // Signed in under a name the list does not hold: the title line goes, the description stays.
            { tag: "signed in, not listed", state: stateOf(true, true, true, false, undefined, { accountName: "" }),
              pieces: ["signOut", "lock"], title: null, description: mine },
        ]
    }
    function test_each_account_state(data) {
        const host = makeHost(data.state, data.chosen)
        compare(present(host.page), data.pieces)
        compare(titleOf(host.page), data.title)
        compare(descriptionOf(host.page), data.description)
        verify(host.page.implicitHeight >= 64 + 12)
    }

    function test_accounts_as_a_model() {
        // The controller hands a list model (count, get) rather than an array.
        const host = makeHost(stateOf(true, true, false, false, accountModel), 0)
        compare(present(host.page), ["chooser", "signIn"])
        host.chosenAccountIndex = 1
        compare(present(host.page), ["chooser", "lock"])
    }
    ListModel {
        id: accountModel
        ListElement { name: "Ada"; hasPassword: true; master: true }
        ListElement { name: "Bea"; hasPassword: false; master: false }
    }

    function test_signing_in_swaps_the_pieces_in_one_update() {
        const host = makeHost(stateOf(true, true, false, false), 0)
        const signIn = host.page.signInForm
        verify(signIn !== null)
        host.settingsState = stateOf(true, true, true, false)
        compare(present(host.page), ["signOut", "lock"])
        // The sign-in gives way to the lock: a piece made again starts empty.
        host.page.lockForm.field.text = "typed"
        host.settingsState = stateOf(true, true, true, true)
        compare(present(host.page), ["signOut", "onDevice"])
        host.settingsState = stateOf(true, true, true, false)
        compare(host.page.lockForm.field.text, "", "a piece made again starts empty")
    }

    function test_password_sign_in() {
        const host = makeHost(stateOf(true, true, false, false), 0)
        const form = host.page.signInForm
        FocusState.keyboardActive = true
        form.focusFirst()
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, "Master password")
        verify(TextEntry.password)
        TextEntry.setText("s3cret")
        TextEntry.closeTextEntry(true)
        // A confirmed entry signs in at once, and nothing of the password stays behind.
        compare(host.seen, ["signIn 0 s3cret"])
        compare(form.field.text, "")
        compare(TextEntry.text, "")
        verify(form.field.focusScope.activeFocus)

        // A cancelled entry sends nothing.
        keyClick(Qt.Key_Return)
        TextEntry.setText("half")
        TextEntry.closeTextEntry(false)
        compare(host.seen.length, 1)

        // "Sign in" sends what the field holds, empty included, for the chosen row.
        mouseClick(form.button)
        compare(host.seen, ["signIn 0 s3cret", "signIn 0 "])
        verify(!FocusState.keyboardActive, "a click leaves keyboard mode")
        form.field.text = "typed"
        mouseClick(form.button)
        compare(host.seen[2], "signIn 0 typed")
        compare(form.field.text, "")
    }

    function test_settings_lock() {
        const host = makeHost(stateOf(true, true, true, false), 0)
        const form = host.page.lockForm
        FocusState.keyboardActive = true
        form.focusFirst()
        keyClick(Qt.Key_Space)
        compare(TextEntry.label, "Master password")
        verify(TextEntry.password)
        TextEntry.setText("pw")
        TextEntry.closeTextEntry(true)
        compare(host.seen, ["unlock pw"])
        compare(form.field.text, "")
        compare(TextEntry.text, "")
        // Typed, then Return in the input: unlocks with the typed text.
        mouseClick(form.field.box, 30, 20)
        keyClick("x")
        keyClick(Qt.Key_Return)
        compare(host.seen, ["unlock pw", "unlock x"])
        compare(form.field.text, "")
        // "Unlock" by keys.
        form.field.text = "y"
        FocusState.keyboardActive = true
        form.button.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.seen, ["unlock pw", "unlock x", "unlock y"])
    }

    function test_master_account_form() {
        const host = makeHost(stateOf(true, false, false, false, []))
        const form = host.page.masterForm
        FocusState.keyboardActive = true
        form.focusFirst()
        keyClick(Qt.Key_Return)
        compare(TextEntry.label, "Name")
        verify(!TextEntry.password)
        TextEntry.setText("Ada")
        TextEntry.closeTextEntry(true)
        compare(form.nameField.text, "Ada")
        compare(host.seen, [], "a confirmed name only fills the field")
        verify(form.nameField.focusScope.activeFocus)

        form.passwordField.focusField()
        keyClick(Qt.Key_Return)
        compare(TextEntry.label, "Password")
        verify(TextEntry.password)
        TextEntry.setText("pw")
        TextEntry.closeTextEntry(true)
        compare(form.passwordField.text, "pw")
        compare(TextEntry.text, "")
        compare(host.seen, [])

        form.createButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.seen, ["create Ada pw"])
        compare(form.nameField.text, "Ada", "the name stays")
        compare(form.passwordField.text, "", "the password is handed on once")
        // Empty fields are handed on too: the application judges them.
        form.nameField.clear()
        mouseClick(form.createButton)
        compare(host.seen, ["create Ada pw", "create  "])
    }

    SignalSpy { id: phoneSpy; target: PhoneInput; signalName: "openPhoneForm" }
    function test_qr_code_offers_the_form_to_the_phone() {
        const host = makeHost(stateOf(true, false, false, false, []))
        const form = host.page.masterForm
        form.nameField.text = "Ada"
        form.passwordField.text = "secret"
        phoneSpy.clear()
        FocusState.keyboardActive = true
        form.qrButton.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(phoneSpy.count, 1)
        compare(phoneSpy.signalArguments[0][0], "Master account")
        const fields = phoneSpy.signalArguments[0][1]
        compare(fields.length, 2)
        compare([fields[0].id, fields[0].label, fields[0].value, fields[0].secret], ["master-name", "Name", "Ada", false])
        compare([fields[1].id, fields[1].label, fields[1].value, fields[1].secret], ["master-password", "Password", "", true])
        // Back from the phone panel: the keys return to "QR code".
        form.nameField.focusField()
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(form.qrButton.activeFocus)
        // A panel closed later, not opened from here, moves nothing.
        form.nameField.focusField()
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(form.nameField.focusScope.activeFocus)
    }

    function test_sign_out() {
        const host = makeHost(stateOf(true, true, true, false))
        const button = host.page.signOutButton
        FocusState.keyboardActive = true
        button.forceActiveFocus()
        compare(findChild(button, "ring").border.width, 2)
        // Escape and the arrows are not its business.
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Down)
        compare(host.seen, [])
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(host.seen, ["signOut", "signOut"])
        // A click leaves keyboard mode: focused, no ring.
        mouseClick(button)
        compare(host.seen.length, 3)
        verify(button.activeFocus)
        compare(findChild(button, "ring").border.width, 0)
        // The button is its label + 40 wide, at the header's right, 20 in.
        compare(button.height, 42)
        const at = button.mapToItem(host.page, 0, 0)
        compare(at.x + button.width, host.page.width - 20)
    }

    // Down from "Sign out" to the accounts on this device lands on their name field, never on the
    // "Delete" standing under "Sign out"; with the lock form under it, the key is not the page's.
    function test_down_from_sign_out_enters_the_accounts_at_their_name_field() {
        const users = [master, user, { name: "Cy", hasPassword: false, master: false }]
        const host = makeHost(stateOf(true, true, true, true, users, { isMaster: true, accountName: "Ada" }))
        FocusState.keyboardActive = true
        const device = host.page.accountsOnDevice
        host.page.signOutButton.forceActiveFocus()
        keyClick(Qt.Key_Down)
        verify(device.addForm.field.focusScope.activeFocus, "the name field")
        for (let i = 1; i < 3; ++i) verify(!device.row(i).deleteButton.activeFocus)
        compare(host.seen, [])
        host.settingsState = stateOf(true, true, true, false)
        verify(testLayout.settle(host), "laid out")
        host.page.signOutButton.forceActiveFocus()
        keyClick(Qt.Key_Down)
        verify(host.page.signOutButton.hasFocus, "the lock form's way is the frame's")
    }

    function test_a_held_return_acts_once_data() {
        return [
            { tag: "sign out", state: stateOf(true, true, true, false), target: page => page.signOutButton },
            { tag: "sign in button", state: stateOf(true, true, false, false), chosen: 0, target: page => page.signInForm.button },
            { tag: "create", state: stateOf(true, false, false, false, []), target: page => page.masterForm.createButton },
            { tag: "unlock", state: stateOf(true, true, true, false), target: page => page.lockForm.button },
            { tag: "first field", state: stateOf(true, false, false, false, []), opens: true,
              target: page => page.masterForm.nameField.focusScope },
        ]
    }
    function test_a_held_return_acts_once(data) {
        const host = makeHost(data.state, data.chosen)
        FocusState.keyboardActive = true
        const target = data.target(host.page)
        target.forceActiveFocus()
        // The Return that opened the page is still held: its repeats reach the new control.
        testKeys.press(target, Qt.Key_Return, true)
        testKeys.press(target, Qt.Key_Return, true)
        testKeys.press(target, Qt.Key_Space, true)
        compare(host.seen, [])
        verify(!TextEntry.open)
        // A new press acts, once.
        testKeys.press(target, Qt.Key_Return, false)
        if (data.opens) verify(TextEntry.open)
        else compare(host.seen.length, 1)
    }

    function test_focus_reports_data() {
        return [
            { tag: "sign out", keys: true, target: page => page.signOutButton, shown: 1 },
            { tag: "sign out, pointer in use", keys: false, target: page => page.signOutButton, shown: 0 },
            { tag: "unlock", keys: true, target: page => page.lockForm.button, shown: 1 },
            { tag: "unlock, pointer in use", keys: false, target: page => page.lockForm.button, shown: 0 },
            // A field reports always.
            { tag: "lock field, pointer in use", keys: false, target: page => page.lockForm.field.focusScope, shown: 1 },
        ]
    }
    function test_focus_reports(data) {
        const host = makeHost(stateOf(true, true, true, false))
        const target = data.target(host.page)
        const item = target.objectName === "fieldScope" ? host.page.lockForm.field.box : target
        FocusState.keyboardActive = data.keys
        const focusBefore = FocusState.focusSerial
        const shownBefore = FocusState.shownSerial
        target.forceActiveFocus()
        const at = item.mapToItem(null, 0, 0)
        compare(FocusState.focusX, at.x)
        compare(FocusState.focusY, at.y)
        compare(FocusState.focusWidth, item.width)
        compare(FocusState.focusHeight, item.height)
        compare(FocusState.focusSerial, focusBefore + 1 + data.shown)
        compare(FocusState.shownSerial, shownBefore + data.shown)
    }

    function test_names_are_plain_text_and_wrap() {
        const state = stateOf(true, true, true, false, undefined, { accountName: "<b>Bea</b> " + "very long name ".repeat(12) })
        const host = makeHost(state)
        const title = host.page.titleLine
        compare(title.textFormat, Text.PlainText)
        verify(title.text.startsWith("<b>Bea</b>"))
        // The long name wraps and the header row grows with it; "Sign out" keeps its place.
        const header = findChild(host.page, "accountHeader")
        verify(title.lineCount > 1)
        verify(header.height > 64)
        const text = host.page.descriptionLine
        // (the column lays itself out on the next frame)
        tryVerify(() => text.mapToItem(header, 0, 0).y === title.mapToItem(header, 0, title.height).y + 3)
        verify(title.mapToItem(host.page, title.width, 0).x <= host.page.signOutButton.mapToItem(host.page, 0, 0).x - 24)
    }

    function test_focus_first() {
        const host = makeHost(stateOf(true, false, false, false, []))
        FocusState.keyboardActive = true
        verify(host.page.focusFirst())
        verify(host.page.masterForm.nameField.focusScope.activeFocus)
        // A user in the locked settings: the password of the lock, never "Sign out".
        host.settingsState = stateOf(true, true, true, false)
        verify(host.page.focusFirst())
        verify(!host.page.signOutButton.activeFocus)
        verify(host.page.lockForm.field.focusScope.activeFocus)
        // The master once the account is made: the new user's name, never "Sign out" nor "Delete".
        host.settingsState = stateOf(true, true, true, true, [master, user], { isMaster: true, accountName: "Ada" })
        verify(testLayout.settle(host), "laid out")
        verify(host.page.focusFirst())
        verify(host.page.accountsOnDevice.addForm.field.focusScope.activeFocus)
    }

    // At the content width of an 860 x 560 window in the sidebar skin every field and button of
    // every form lies inside the page, clear of the cards' rounded edges.
    function test_a_narrow_page_keeps_every_control_inside_data() {
        return [
            { tag: "fresh device", state: stateOf(true, false, false, false, []) },
            { tag: "locked, master chosen", state: stateOf(true, true, false, false), chosen: 0 },
            { tag: "signed in as a user, locked", state: stateOf(true, true, true, false) },
            { tag: "signed in as the master", state: stateOf(true, true, true, true, undefined, { isMaster: true, accountName: "Ada" }) },
        ]
    }
    function test_a_narrow_page_keeps_every_control_inside(data) {
        const host = makeHost(data.state, data.chosen)
        host.contentWidth = 860 - 248 - 272 - 96 - 32
        verify(testLayout.settle(host), "laid out")
        const page = host.page
        const controls = []
        const walk = (item) => {
            if (!item.visible) return
            if (item.activeFocusOnTab) controls.push(item)
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
        }
        walk(page)
        verify(controls.length >= 2, "the forms' controls are there: " + controls.length)
        for (const item of controls) {
            const at = item.mapToItem(page, 0, 0)
            verify(at.x >= 20 && at.x + item.width <= page.width - 20,
                   (item.parent ? item.parent.objectName : "") + "/" + item.objectName + " lies inside: "
                   + at.x + " + " + item.width + " of " + page.width)
        }
    }
}
