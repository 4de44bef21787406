import QtQuick
import QtTest
import Nortavine

// The title menu dialog: its panel and rows, the keys (moving, choosing, cancelling, what goes on
// to the window), the guard against the key press that opened it, and the pointer.
TestCase {
    id: testCase
    name: "TitleMenu"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: hostComponent
        // The window's key area around the dialog: it records the keys that reach it.
        Item {
            id: host
            property alias dialog: dialog
            property var pressesSeen: []
            property var releasesSeen: []
            property var chosenRows: []
            property int cancels: 0
            width: 1000
            height: 700
            focus: true
            Keys.onPressed: event => { host.pressesSeen = host.pressesSeen.concat([event.key]); event.accepted = true }
            Keys.onReleased: event => { host.releasesSeen = host.releasesSeen.concat([event.key]); event.accepted = true }
            // An element of the page beneath.
            Item {
                id: pageCard
                objectName: "pageCard"
                width: 10
                height: 10
            }
            TitleMenuDialog {
                id: dialog
                anchors.fill: parent
                heading: "Title m1"
                entries: ["View details", "Remove from Library", "Mark as watched"]
                onChosen: row => host.chosenRows = host.chosenRows.concat([row])
                onCancelled: host.cancels += 1
            }
        }
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        for (const key in props)
            host.dialog[key] = props[key]
        tryVerify(() => host.dialog.keyArea.activeFocus)
        return host
    }

    // A dialog that a key release has armed.
    function armedHost(props) {
        const host = makeHost(props)
        keyRelease(Qt.Key_Shift)
        verify(host.dialog.armed)
        return host
    }

    function cleanup() { FocusState.keyboardActive = false }

    function part(item, name) { return findChild(item, name) }

    function test_panel_is_centred_and_as_tall_as_its_rows_data() {
        return [
            { tag: "three entries", entries: ["View details", "Add to Library", "Mark as watched"] },
            { tag: "no entries", entries: [] },
            { tag: "a long heading", entries: ["Play"], heading: "A heading much too long to fit in one line of the panel" },
        ]
    }

    function test_panel_is_centred_and_as_tall_as_its_rows(data) {
        const host = makeHost({ entries: data.entries, heading: data.heading || "Title m1" })
        const dialog = host.dialog
        const panel = part(dialog, "panel")
        const heading = part(dialog, "heading")
        const n = data.entries.length
        compare(panel.width, 380)
        compare(panel.height, heading.height + 54 * n + 102)
        compare(panel.x, (1000 - 380) / 2)
        compare(panel.y, (700 - panel.height) / 2)
        compare(heading.lineCount, 1)
        verify(heading.width <= 344)
        for (let r = 0; r < n; ++r) {
            const row = part(dialog, "row" + r)
            compare(row.label, data.entries[r])
            compare([row.x, row.y, row.width, row.height], [18, 18 + heading.height + 6 + 6 + 6 + 54 * r, 344, 48])
        }
        const cancel = part(dialog, "cancelRow")
        compare(cancel.label, "Cancel")
        verify(cancel.muted)
        compare(cancel.y + 48 + 18, panel.height)
        // The first row has the choice; with no rows, "Cancel" does.
        verify((n === 0 ? cancel : part(dialog, "row0")).highlighted)
    }

    function test_keys_move_choose_and_cancel_data() {
        return [
            { tag: "Return on the first", keys: [Qt.Key_Return], chosen: [0], cancels: 0 },
            { tag: "Down twice, Enter", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Enter], chosen: [2], cancels: 0 },
            { tag: "Space", keys: [Qt.Key_Down, Qt.Key_Space], chosen: [1], cancels: 0 },
            { tag: "Down stops on Cancel", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Down, Qt.Key_Return],
              chosen: [], cancels: 1 },
            { tag: "Up stops on the first", keys: [Qt.Key_Up, Qt.Key_Up, Qt.Key_Return], chosen: [0], cancels: 0 },
            { tag: "Escape", keys: [Qt.Key_Escape], chosen: [], cancels: 1 },
            { tag: "Back", keys: [Qt.Key_Back], chosen: [], cancels: 1 },
            { tag: "Left, Right, Tab do nothing", keys: [Qt.Key_Left, Qt.Key_Right, Qt.Key_Tab, Qt.Key_Return],
              chosen: [0], cancels: 0 },
        ]
    }

    function test_keys_move_choose_and_cancel(data) {
        const host = armedHost({})
        for (const key of data.keys)
            keyClick(key)
        compare(host.chosenRows, data.chosen)
        compare(host.cancels, data.cancels)
        // None of these keys reaches the window.
        compare(host.pressesSeen, [])
    }

    function test_arrows_show_the_ring() {
        const host = makeHost({})
        const row1 = part(host.dialog, "row1")
        verify(part(host.dialog, "row0").highlighted)
        keyClick(Qt.Key_Down)
        verify(row1.highlighted)
        verify(row1.ringShown)
        compare(part(row1, "body").border.width, 2)
    }

    // The Return that opened the menu is still down: it chooses nothing, and arming waits for a
    // quiet tick; after a release a fresh Return chooses.
    function test_a_held_return_does_not_choose() {
        const host = makeHost({})
        const dialog = host.dialog
        verify(!dialog.armed)
        keyPress(Qt.Key_Return)
        compare(host.chosenRows, [])
        verify(dialog.pending)
        keyPress(Qt.Key_Return)
        compare(host.chosenRows, [])
        keyRelease(Qt.Key_Return)
        verify(dialog.armed)
        keyClick(Qt.Key_Return)
        compare(host.chosenRows, [0])
    }

    function test_the_timer_arms_a_quiet_dialog() {
        const host = makeHost({})
        const dialog = host.dialog
        keyPress(Qt.Key_Return)
        verify(dialog.pending)
        // The first tick only clears the early press; a later one arms.
        tryVerify(() => !dialog.pending, 1000)
        verify(!dialog.armed)
        tryVerify(() => dialog.armed, 1000)
        verify(!part(dialog, "arming").running)
        keyPress(Qt.Key_Return)
        compare(host.chosenRows, [0])
        keyRelease(Qt.Key_Return)
    }

    // The remote's keys belong to the window: their presses and releases both go on, so the
    // window's handler sees the remote's select and arrows finish. Other keys it has no use for go
    // on too; the dialog's own keys' releases stay.
    function test_remote_keys_reach_the_window_both_ways_data() {
        const rows = []
        for (let key = Qt.Key_F13; key <= Qt.Key_F24; ++key)
            rows.push({ tag: "F" + (13 + key - Qt.Key_F13), key: key })
        return rows
    }

    function test_remote_keys_reach_the_window_both_ways(data) {
        const host = makeHost({})
        keyPress(data.key)
        compare(host.pressesSeen, [data.key])
        keyRelease(data.key)
        compare(host.releasesSeen, [data.key])
        // A released key shows the hand has let go: the dialog is armed.
        verify(host.dialog.armed)
        compare(host.chosenRows, [])
        compare(host.cancels, 0)
    }

    function test_other_keys_go_on_and_own_releases_stay() {
        const host = makeHost({})
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_F11)
        compare(host.pressesSeen, [Qt.Key_H, Qt.Key_F11])
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Escape)
        compare(host.pressesSeen, [Qt.Key_H, Qt.Key_F11])
        compare(host.releasesSeen, [])
    }

    function test_pointer() {
        const host = makeHost({})
        const dialog = host.dialog
        const panel = part(dialog, "panel")
        // A click on a row chooses at once, before any arming.
        verify(!dialog.armed)
        mouseClick(part(dialog, "row2"))
        compare(host.chosenRows, [2])
        // Between the rows nothing happens; beside the panel it cancels, as does "Cancel".
        mouseClick(panel, 10, 10)
        compare(host.cancels, 0)
        mouseClick(dialog, 20, 20)
        compare(host.cancels, 1)
        mouseClick(part(dialog, "cancelRow"))
        compare(host.cancels, 2)
        compare(host.chosenRows, [2])
    }

    // Keys coming into use make the page's focused element take the focus; the dialog takes it back.
    function test_the_dialog_keeps_the_keys() {
        const host = armedHost({})
        part(host, "pageCard").forceActiveFocus()
        tryVerify(() => host.dialog.keyArea.activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(host.chosenRows, [1])
    }

    function test_no_entries_leaves_only_cancel() {
        const host = armedHost({ entries: [] })
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Return)
        compare(host.chosenRows, [])
        compare(host.cancels, 1)
    }
}
