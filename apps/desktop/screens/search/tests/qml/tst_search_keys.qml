import QtQuick
import QtTest
import Nortavine

// The search page's key area: the key widths that fill the column, each key's focus address and
// the focus following it (only while keys are in use), the rectangle a focused key reports, and
// what clicks and keys do: one keyPressed per press, none for a held key's repeats, and the
// arrows left to the application.
TestCase {
    id: testCase
    name: "SearchKeys"
    when: windowShown
    visible: true
    width: 500
    height: 400

    Component {
        id: areaComponent
        // The page's column around the area: the keys it does not take reach it.
        FocusScope {
            id: column
            property alias area: keyArea
            property var pressed: []
            property var keysReachingPage: []
            x: 48
            y: 44
            width: keyArea.width
            height: keyArea.implicitHeight
            Keys.onPressed: (event) => { column.keysReachingPage.push(event.key); event.accepted = true }
            SearchKeyArea {
                id: keyArea
                width: 260
                height: implicitHeight
                section: 0
                onKeyPressed: (key) => column.pressed.push(key)
            }
        }
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = -1
        FocusState.focusIndex = 0
        FocusState.holdRect = false
    }

    function cleanup() { init() }

    function makeArea(props) {
        const column = createTemporaryObject(areaComponent, testCase, {})
        verify(column)
        for (const name in (props || {}))
            column.area[name] = props[name]
        waitForRendering(column)
        return column
    }

    function keyOf(column, id) {
        const key = findChild(column, "key-" + id)
        verify(key, id)
        return key
    }

    function ringOf(key) { return findChild(key, "ring") }

    function focusAt(row, index) {
        FocusState.focusGroup = 0
        FocusState.focusRow = row
        FocusState.focusIndex = index
    }

    // ---- sizes

    function test_keys_fill_the_column_data() {
        return [
            { tag: "260", width: 260, action: 248 / 3, letter: 230 / 6 },
            { tag: "300", width: 300, action: 96, letter: 45 },
            { tag: "360", width: 360, action: 116, letter: 55 },
        ]
    }
    function test_keys_fill_the_column(data) {
        const column = makeArea({ width: data.width })
        fuzzyCompare(keyOf(column, "space").width, data.action, 0.001)
        fuzzyCompare(keyOf(column, "clear").width, data.action, 0.001)
        fuzzyCompare(keyOf(column, "a").width, data.letter, 0.001)
        compare(keyOf(column, "a").height, 34)
        compare(keyOf(column, "space").height, 34)
        // The last key of each row ends at the area's right edge; the rows are 6 apart.
        for (const id of ["clear", "f", "0"]) {
            const key = keyOf(column, id)
            fuzzyCompare(key.mapToItem(column.area, key.width, 0).x, data.width, 0.001)
        }
        compare(keyOf(column, "a").mapToItem(column.area, 0, 0).y, 40)
        compare(keyOf(column, "5").mapToItem(column.area, 0, 0).y, 6 * 40)
        compare(column.area.implicitHeight, 274)
        // An action key's ring is 3 px outside it, 6 wider and higher; a letter key's is its outline.
        const actionRing = ringOf(keyOf(column, "delete"))
        compare(actionRing.x, -3)
        fuzzyCompare(actionRing.width, data.action + 6, 0.001)
        compare(actionRing.height, 40)
        const letterRing = ringOf(keyOf(column, "m"))
        compare(letterRing.x, 0)
        fuzzyCompare(letterRing.width, data.letter, 0.001)
        compare(letterRing.height, 34)
    }

    function test_labels_and_rows() {
        const column = makeArea()
        compare(findChild(keyOf(column, "space"), "caption").text, "Space")
        compare(findChild(keyOf(column, "delete"), "caption").text, "Delete")
        compare(findChild(keyOf(column, "clear"), "caption").text, "Clear")
        const rows = []
        for (let r = 0; r < 6; ++r) {
            const row = findChild(column, "letterRow" + r)
            let text = ""
            for (let c = 0; c < 6; ++c) {
                const key = row.children[c]
                compare(key.focusRow, r + 1)
                compare(key.focusColumn, c)
                text += findChild(key, "caption").text
            }
            rows.push(text)
        }
        compare(rows, ["abcdef", "ghijkl", "mnopqr", "stuvwx", "yz1234", "567890"])
    }

    // ---- focus

    function test_the_named_key_takes_the_focus_and_reports_its_rectangle_data() {
        return [
            { tag: "Space at (0, 0)", row: 0, index: 0, id: "space", width: 248 / 3 },
            { tag: "Clear at (0, 2)", row: 0, index: 2, id: "clear", width: 248 / 3 },
            { tag: "a at (1, 0)", row: 1, index: 0, id: "a", width: 230 / 6 },
            { tag: "1 at (5, 2)", row: 5, index: 2, id: "1", width: 230 / 6 },
            { tag: "0 at (6, 5)", row: 6, index: 5, id: "0", width: 230 / 6 },
        ]
    }
    function test_the_named_key_takes_the_focus_and_reports_its_rectangle(data) {
        const column = makeArea()
        const key = keyOf(column, data.id)
        FocusState.keyboardActive = true
        const serial = FocusState.focusSerial
        const shown = FocusState.shownSerial
        focusAt(data.row, data.index)
        verify(key.activeFocus, data.id)
        compare(ringOf(key).border.width, 2)
        const p = key.mapToItem(null, 0, 0)
        compare(FocusState.focusX, p.x)
        compare(FocusState.focusY, p.y)
        fuzzyCompare(FocusState.focusWidth, data.width, 0.001)
        compare(FocusState.focusHeight, 34)
        verify(FocusState.focusSerial > serial)
        verify(FocusState.shownSerial > shown)
        compare(FocusState.shownX, p.x)
    }

    function test_no_key_follows_the_position_without_keys_in_use() {
        const column = makeArea()
        focusAt(1, 0)
        verify(!keyOf(column, "a").activeFocus)
        // Keys in use again: the key named now takes it.
        FocusState.keyboardActive = true
        verify(keyOf(column, "a").activeFocus)
        // Another section, zone, or the field's row above: no key.
        FocusState.focusGroup = 1
        FocusState.focusRow = 6
        FocusState.focusIndex = 5
        verify(!keyOf(column, "0").activeFocus)
        FocusState.focusGroup = 0
        verify(keyOf(column, "0").activeFocus)
        FocusState.zone = "nav"
        focusAt(1, 1)
        verify(!keyOf(column, "b").activeFocus)
        FocusState.zone = "content"
        focusAt(-1, 0)
        for (const id of ["space", "a"])
            verify(!keyOf(column, id).activeFocus)
    }

    function test_a_key_made_at_the_position_takes_the_focus() {
        FocusState.keyboardActive = true
        focusAt(6, 5)
        const column = makeArea()
        verify(keyOf(column, "0").activeFocus)
    }

    // ---- pressing

    function test_a_click_types_once_and_leaves_keyboard_mode_data() {
        return [ { tag: "delete" }, { tag: "h" }, { tag: "0" } ]
    }
    function test_a_click_types_once_and_leaves_keyboard_mode(data) {
        const column = makeArea()
        FocusState.keyboardActive = true
        focusAt(0, 0)
        const key = keyOf(column, data.tag)
        mouseClick(key)
        compare(column.pressed, [data.tag])
        verify(!FocusState.keyboardActive)
        verify(key.activeFocus)
        compare(ringOf(key).border.width, 0)
    }

    function test_return_and_space_type_once_per_press_data() {
        return [
            { tag: "Return on Clear", row: 0, index: 2, id: "clear", key: Qt.Key_Return },
            { tag: "Space on Clear", row: 0, index: 2, id: "clear", key: Qt.Key_Space },
            { tag: "Enter on a", row: 1, index: 0, id: "a", key: Qt.Key_Enter },
            { tag: "Space on 0", row: 6, index: 5, id: "0", key: Qt.Key_Space },
        ]
    }
    function test_return_and_space_type_once_per_press(data) {
        const column = makeArea()
        FocusState.keyboardActive = true
        focusAt(data.row, data.index)
        const key = keyOf(column, data.id)
        verify(key.activeFocus)
        // A key held from before: its repeats are taken and type nothing.
        testKeys.press(key, data.key, true)
        testKeys.press(key, data.key, true)
        compare(column.pressed, [])
        compare(column.keysReachingPage, [])
        keyClick(data.key)
        compare(column.pressed, [data.id])
        keyClick(data.key)
        compare(column.pressed, [data.id, data.id])
        compare(column.keysReachingPage, [])
    }

    function test_arrows_and_escape_pass_on_to_the_page() {
        const column = makeArea()
        FocusState.keyboardActive = true
        focusAt(1, 0)
        const keys = [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Escape, Qt.Key_Backspace]
        for (const k of keys)
            keyClick(k)
        compare(column.keysReachingPage, keys)
        compare(column.pressed, [])
        verify(keyOf(column, "a").activeFocus) // the application moves the focus, not the key
    }

    function test_the_accessible_press_types() {
        const column = makeArea()
        const body = findChild(keyOf(column, "space"), "body")
        compare(body.Accessible.name, "Space")
        keyOf(column, "space").press()
        keyOf(column, "z").press()
        compare(column.pressed, ["space", "z"])
    }
}
