import QtQuick
import QtTest
import Nortavine

// The account and power menu: where the panel stands in both layouts, the row marks, the cursor
// and its rings, Escape and a click beside the panel, the forms and their text entry, the power
// confirmation, and the keys it leaves to the window.
TestCase {
    id: testCase
    name: "AccountMenu"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent
        Item {
            id: host
            property alias menu: menu
            property var seen: []
            property var keysSeen: []
            width: 1280
            height: 800
            focus: true
            Keys.onPressed: event => { host.keysSeen = host.keysSeen.concat([event.key]); event.accepted = true }
            AccountMenu {
                id: menu
                anchors.fill: parent
                users: [{ name: "Ada", hasPassword: true, master: true },
                        { name: "Bea", hasPassword: false, master: false },
                        { name: "Cy", hasPassword: false, master: false }]
                currentUserIndex: 1
                canAddUsers: true
                topBarLayout: true
                onCloseMenu: host.seen = host.seen.concat(["close"])
                onSwitchUser: (row, password) => host.seen = host.seen.concat(["switch " + row + " " + password])
                onAddUser: name => host.seen = host.seen.concat(["add " + name])
                onOpenSettings: host.seen = host.seen.concat(["settings"])
                onConfirmPowerAction: action => host.seen = host.seen.concat(["power " + action])
            }
        }
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase, props || {})
        verify(host !== null)
        tryVerify(() => host.menu.keyArea.activeFocus)
        FocusState.keyboardActive = true
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
    }
    function part(item, name) { return findChild(item, name) }
    function ringOf(item) { return findChild(item, "ring").border.width }

    function test_panel_place_data() {
        return [
            { tag: "top bar", topBar: true, x: 912, y: 68 },
            { tag: "sidebar", topBar: false, x: 16 },
        ]
    }
    function test_panel_place(data) {
        const host = makeHost()
        host.menu.topBarLayout = data.topBar
        const panel = host.menu.panel
        compare(panel.width, 320)
        compare(panel.x, data.x)
        if (data.topBar) compare(panel.y, data.y)
        else compare(panel.y + panel.height, 800 - 16)
        // The panel grows with a form, from its anchored edge.
        const bottom = panel.y + panel.height
        const top = panel.y
        host.menu.addingUser = true
        tryVerify(() => panel.height === bottom - top + 42 + 10)
        if (data.topBar) compare(panel.y, top)
        else compare(panel.y + panel.height, bottom)
    }

    // In the smallest window, and in a large one, with many accounts in either layout: the panel
    // fits the window, "POWER" and "Settings" show, and every row the cursor walks to lies in the
    // window and in view; the account list scrolls to keep the cursor's row shown, the sign-in
    // under the last account among them.
    function test_the_panel_fits_the_window_data() {
        const cases = []
        for (const size of [[860, 560], [1920, 1080]])
            for (const users of [6, 10])
                for (const topBar of [true, false])
                    cases.push({ tag: size[0] + "x" + size[1] + " " + users + " accounts " + (topBar ? "top bar" : "sidebar"),
                                 width: size[0], height: size[1], users: users, topBar: topBar })
        return cases
    }
    function test_the_panel_fits_the_window(data) {
        const users = []
        for (let i = 0; i < data.users; ++i)
            users.push({ name: "Account " + (i + 1), hasPassword: i === data.users - 1, master: i === 0 })
        const host = makeHost({ width: data.width, height: data.height })
        host.menu.topBarLayout = data.topBar
        host.menu.users = users
        host.menu.currentUserIndex = 0
        host.menu.focusRow = 0
        const menu = host.menu
        const inWindow = (item, what) => {
            const p = item.mapToItem(host, 0, 0)
            verify(item.visible && item.height > 0, what + " shows")
            verify(p.x >= 0 && p.x + item.width <= data.width && p.y >= 0 && p.y + item.height <= data.height,
                   what + " at " + p.x + "," + p.y + " lies in the window")
        }
        const inList = (item, what) => {
            const p = item.mapToItem(menu.accountScroll, 0, 0)
            verify(p.y >= 0 && p.y + item.height <= menu.accountScroll.height,
                   what + " at " + p.y + " is in view of the account list")
        }
        // The rows' positioners lay out before the next frame.
        const laidOut = (item) => {
            for (; item && item !== menu; item = item.parent)
                if (isPolishScheduled(item)) return false
            return true
        }
        const settled = () => tryVerify(() => laidOut(part(menu, "user0")) && laidOut(part(menu, "settings")))
        settled()
        const rowItem = (row) => {
            if (row < data.users) return part(menu, "user" + row)
            if (row === menu.rows.signIn) return part(menu, "signInSlot")
            if (row === menu.rows.addUser) return part(menu, "addUser")
            if (row === menu.rows.power) return part(menu, "powerRow")
            return part(menu, "settings")
        }
        const check = (what) => {
            const row = menu.focusRow
            const item = rowItem(row)
            inWindow(item, what + ": row " + row)
            if (row < data.users || row === menu.rows.signIn) inList(item, what + ": row " + row)
            if (row < data.users || row === menu.rows.addUser || row === menu.rows.settings)
                compare(ringOf(item), 2, what + ": the ring is on row " + row)
        }

        const panel = menu.panel
        verify(panel.y >= 16 && panel.y + panel.height <= data.height - 16,
               "the panel from " + panel.y + " to " + (panel.y + panel.height) + " fits")
        inWindow(part(menu, "powerRow"), "POWER")
        inWindow(part(menu, "settings"), "Settings")
        check("opened")
        while (menu.focusRow < menu.rows.settings) {
            keyClick(Qt.Key_Down)
            check("down")
        }
        compare(menu.focusRow, menu.rows.settings)
        inWindow(part(menu, "settings"), "Settings")
        while (menu.focusRow > 0) {
            keyClick(Qt.Key_Up)
            check("up")
        }
        // The last account asks for its password: the sign-in opens under it, in view.
        for (let i = 0; i < data.users - 1; ++i) keyClick(Qt.Key_Down)
        check("last account")
        keyClick(Qt.Key_Return)
        compare(menu.signInIndex, data.users - 1)
        compare(menu.focusRow, menu.rows.signIn)
        settled()
        check("sign-in")
        verify(panel.y >= 16 && panel.y + panel.height <= data.height - 16, "the panel still fits")
        while (menu.focusRow < menu.rows.settings) {
            keyClick(Qt.Key_Down)
            check("down past the sign-in")
        }
    }

    function test_marks_and_the_starting_cursor() {
        const host = makeHost()
        compare(part(part(host.menu, "user0"), "label").text, "Ada  \u{1F512}")
        compare(part(part(host.menu, "user1"), "label").text, "\u2713  Bea")
        compare(part(part(host.menu, "user2"), "label").text, "Cy")
        compare(host.menu.focusRow, 1)
        compare(ringOf(part(host.menu, "user1")), 2)
        compare(ringOf(part(host.menu, "user0")), 0)
        // The signed-in account's mark is its own, never the ring's colour: the accent fill and a
        // bold name; the others rest.
        const chip = (n) => part(part(host.menu, "user" + n), "chip")
        verify(Qt.colorEqual(chip(1).color, Brushes.buttonLooks.chosen.fill))
        verify(!Qt.colorEqual(chip(1).color, Theme.text))
        compare(part(part(host.menu, "user1"), "label").font.weight, Font.Bold)
        compare(part(part(host.menu, "user0"), "label").font.weight, Font.DemiBold)
        verify(!Qt.colorEqual(chip(0).color, chip(1).color))
        // Without keys in use no ring shows.
        FocusState.keyboardActive = false
        compare(ringOf(part(host.menu, "user1")), 0)
    }

    // An account with its own picture shows it at the head of its label, without the person icon
    // beside it; an account without one keeps the icon.
    function test_an_accounts_picture_stands_in_for_the_person_icon() {
        const host = makeHost()
        host.menu.users = [{ name: "Ada", avatar: "\u{1F98A}", hasPassword: false, master: true },
                           { name: "Bea", hasPassword: false, master: false }]
        const ada = part(host.menu, "user0")
        const bea = part(host.menu, "user1")
        compare(part(ada, "label").text, "\u{1F98A} Ada")
        verify(!part(ada, "icon").visible, "no person icon beside the picture")
        compare(part(bea, "label").text, "\u2713  Bea")
        verify(part(bea, "icon").visible)
        compare(part(bea, "icon").name, "user")
    }

    function test_cursor_walks_and_stops() {
        const host = makeHost()
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(host.menu.focusRow, 0)
        for (let i = 0; i < 10; ++i) keyClick(Qt.Key_Down)
        compare(host.menu.focusRow, 5) // rows: 3 accounts, Add user, power, Settings
        compare(ringOf(part(host.menu, "settings")), 2)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(host.menu.focusColumn, 2)
        compare(ringOf(part(host.menu, "power2")), 2)
        keyClick(Qt.Key_Tab)
        compare(host.menu.focusColumn, 2)
        // A key the menu has no use for goes on to the window.
        keyClick(Qt.Key_H)
        compare(host.keysSeen, [Qt.Key_H])
    }

    function test_escape_and_a_click_beside_the_panel_close() {
        const host = makeHost()
        keyClick(Qt.Key_Escape)
        compare(host.seen, ["close"])
        mouseClick(host.menu, 100, 100)
        compare(host.seen, ["close", "close"])
        mouseClick(host.menu.panel, 10, 10)
        compare(host.seen.length, 2)
    }

    function test_rows() {
        const host = makeHost()
        keyClick(Qt.Key_Return) // the signed-in account
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return) // Cy, no password
        compare(host.seen, ["close", "switch 2 "])
    }

    function test_password_through_the_text_entry() {
        const host = makeHost()
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Return)
        compare(host.menu.signInIndex, 0)
        compare(host.menu.focusRow, 3)
        const form = part(host.menu, "signInSlot").item
        verify(form.fieldLit)
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, "Master password")
        verify(TextEntry.password)
        TextEntry.setText("s3cret")
        TextEntry.closeTextEntry(true)
        compare(host.seen, ["switch 0 s3cret"])
        compare(form.text, "")
        // Back with the keys after the entry closed.
        tryVerify(() => host.menu.keyArea.activeFocus)
    }

    function test_a_cancelled_or_foreign_entry_sends_nothing() {
        const host = makeHost()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return) // Add user
        verify(host.menu.addingUser)
        compare(host.menu.focusRow, 4)
        keyClick(Qt.Key_Return)
        compare(TextEntry.label, "Name")
        verify(!TextEntry.password)
        TextEntry.closeTextEntry(false)
        compare(host.seen, [])
        // Another field opened the entry since: its answer is not this form's.
        keyClick(Qt.Key_Return)
        TextEntry.openTextEntry("", "Search", false)
        TextEntry.setText("Dune")
        TextEntry.closeTextEntry(true)
        compare(host.seen, [])
        verify(host.menu.addingUser)
    }

    function test_typing_into_a_field() {
        const host = makeHost()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return) // Add user
        const form = part(host.menu, "newUserSlot").item
        mouseClick(part(form, "field"), 20, 20)
        verify(!FocusState.keyboardActive)
        tryVerify(() => form.typing)
        keyClick(Qt.Key_D)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_N)
        compare(form.text, "dan")
        // Escape hands the keys back; a second one closes the menu.
        keyClick(Qt.Key_Escape)
        tryVerify(() => host.menu.keyArea.activeFocus)
        compare(host.seen, [])
        keyClick(Qt.Key_Escape)
        compare(host.seen, ["close"])
    }

    // Keys typed on a keyboard with the cursor on a field type there, as a click would let them:
    // "h" is a letter of the name, never a key for the window behind the menu. Return adds the user
    // with the form kept until the application answers; a refused name brings the cursor back.
    function test_typing_on_a_field_under_the_cursor() {
        const host = makeHost()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return) // Add user
        const form = part(host.menu, "newUserSlot").item
        verify(form.fieldLit)
        for (const letter of ["h", "a", "r", "b"]) keyClick(letter)
        keyClick(Qt.Key_Backspace)
        keyClick("l")
        verify(form.typing)
        compare(form.text, "harl")
        compare(host.keysSeen, [], "no key went on to the window")
        verify(!TextEntry.open)
        keyClick(Qt.Key_Return)
        compare(host.seen, ["add harl"])
        verify(host.menu.addingUser, "the form stays until the application answers")
        compare(form.text, "harl")
        // Refused: the cursor is back on the field, the keys with the menu, the name kept.
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Down)
        host.menu.nameRefused()
        compare([host.menu.focusRow, host.menu.focusColumn], [4, 0])
        verify(host.menu.keyArea.activeFocus)
        compare(part(host.menu, "newUserSlot").item.text, "harl")
    }

    // The password field takes typed keys the same way.
    function test_typing_a_password_on_the_field_under_the_cursor() {
        const again = makeHost()
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Return) // Ada, with a password
        const password = part(again.menu, "signInSlot").item
        for (const letter of ["n", "o", "r", "t", "a"]) keyClick(letter)
        verify(password.typing)
        compare(password.text, "norta")
        compare(again.keysSeen, [])
        keyClick(Qt.Key_Return)
        compare(again.seen, ["switch 0 norta"])
    }

    function test_add_user_when_locked_opens_the_settings() {
        const host = makeHost({})
        host.menu.canAddUsers = false
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(host.seen, ["settings"])
        verify(!host.menu.addingUser)
    }

    function test_power_confirmation() {
        const host = makeHost()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Right) // Shut down
        keyClick(Qt.Key_Return)
        const confirm = part(host.menu, "confirmSlot").item
        verify(confirm !== null)
        compare(part(confirm, "question").text, "Shut down the computer?")
        compare(ringOf(part(confirm, "cancel")), 2)
        keyClick(Qt.Key_Return) // Cancel
        compare(host.menu.pendingPower, "")
        compare(host.menu.focusColumn, 0)
        compare(ringOf(part(host.menu, "power0")), 2)
        keyClick(Qt.Key_Return) // Restart
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Return)
        compare(host.seen, ["power restart"])
        // A click on Yes with the pointer.
        host.menu.pendingPower = "close"
        mouseClick(part(part(host.menu, "confirmSlot").item, "yes"))
        compare(host.seen, ["power restart", "power close"])
        verify(!FocusState.keyboardActive)
    }

    // "Yes" to a power action reads at a glance: the danger colour on a neutral pill, with no
    // accent under it; "Cancel" keeps the menu's accent-tinted pill.
    function test_confirmation_choices_look() {
        const host = makeHost()
        host.menu.pendingPower = "close"
        const confirm = part(host.menu, "confirmSlot").item
        const yes = part(confirm, "yes")
        const cancel = part(confirm, "cancel")
        compare(part(yes, "caption").color, Brushes.buttonLooks.danger.caption)
        compare(part(yes, "caption").color, Theme.danger)
        verify(!part(yes, "underlay").visible)
        verify(part(cancel, "underlay").visible)
        compare(part(cancel, "caption").color, Theme.text)
    }
}
