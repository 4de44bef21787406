import QtQuick
import QtTest
import Nortavine

// The file chooser: the highlighted row always visible in the accent, the keys (Up, Down, Page
// Up, Page Down, Return, Back, Escape, Backspace) and the signals they raise, the keys it leaves
// to the window, the highlight placed when a listing lands, the keys kept from the page beneath,
// the empty and unreadable folder lines, plain text, the pointer, and a long folder that makes
// only the rows near the view.
TestCase {
    id: testCase
    name: "FileChooser"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent
        // The window's key area around the chooser: it records the keys that reach it.
        Item {
            id: host
            property alias chooser: chooser
            property alias pageButton: pageButton
            property var pressesSeen: []
            property var chosen: []
            property int backs: 0
            property int closes: 0
            width: 1280
            height: 800
            focus: true
            Keys.onPressed: event => { host.pressesSeen = host.pressesSeen.concat([event.key]); event.accepted = true }
            FileChooser {
                id: chooser
                anchors.fill: parent
                path: "/home/me/Videos"
                onChoose: row => host.chosen = host.chosen.concat([row])
                onBack: host.backs += 1
                onClose: host.closes += 1
            }
            // An element of the page beneath: it takes the keys as they come into use.
            Item {
                id: pageButton
                width: 10
                height: 10
                readonly property bool named: FocusState.keyboardActive
                onNamedChanged: if (named) forceActiveFocus()
            }
        }
    }

    Component { id: listModel; ListModel {} }

    // Folders first, then files, as the controller lists them.
    function model(folders, files) {
        const m = createTemporaryObject(listModel, testCase)
        for (let i = 0; i < folders; ++i) m.append({ name: "Folder " + i, folder: true })
        for (let i = 0; i < files; ++i) m.append({ name: "Film " + i + ".mkv", folder: false })
        return m
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        for (const key in props) host.chooser[key] = props[key]
        host.chooser.start()
        waitForRendering(host.chooser)
        return host
    }

    function init() { FocusState.keyboardActive = false }
    function cleanup() { init() }

    function part(item, name) { return findChild(item, name) }
    function rowAt(chooser, i) { return chooser.list.itemAtIndex(i) }
    function press(key, times) {
        for (let i = 0; i < (times || 1); ++i) keyClick(key)
    }
    // The rows drawn as highlighted: the accent border and fill.
    function highlightedRows(chooser) {
        const shown = []
        for (let i = 0; i < chooser.rowCount; ++i) {
            const row = rowAt(chooser, i)
            if (row && part(row, "frame").border.width === 2) shown.push(i)
        }
        return shown
    }

    function test_the_highlighted_row_is_always_shown_in_the_accent() {
        const host = makeHost({ rows: model(2, 2) })
        const chooser = host.chooser
        verify(chooser.keyScope.activeFocus)
        verify(!FocusState.keyboardActive, "keys not in use yet")
        compare(highlightedRows(chooser), [0], "the first row, before any key")
        const frame = part(rowAt(chooser, 0), "frame")
        verify(Qt.colorEqual(frame.border.color, Theme.accent))
        verify(Qt.colorEqual(frame.color, Brushes.withAlpha(Theme.accent, 0.28)))
        press(Qt.Key_Down, 2)
        compare(highlightedRows(chooser), [2])
        verify(FocusState.keyboardActive)
        // Keys no longer in use, a pointer resting on another row: the highlight stays.
        FocusState.keyboardActive = false
        mouseMove(rowAt(chooser, 0), 40, 20)
        compare(highlightedRows(chooser), [2])
    }

    function test_keys_and_the_signals_they_raise_data() {
        return [
            { tag: "Return chooses the first row", keys: [Qt.Key_Return], chosen: [0], backs: 0, highlight: 0 },
            { tag: "Down, Down, Return", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], chosen: [2], backs: 0, highlight: 2 },
            { tag: "Enter and Space choose too", keys: [Qt.Key_Down, Qt.Key_Enter, Qt.Key_Space], chosen: [1, 1], backs: 0,
              highlight: 1 },
            { tag: "Down stops on the last row", keys: Array(9).fill(Qt.Key_Down).concat([Qt.Key_Return]), chosen: [4],
              backs: 0, highlight: 4 },
            { tag: "Up stops on the first row", keys: [Qt.Key_Down, Qt.Key_Up, Qt.Key_Up], chosen: [], backs: 0, highlight: 0 },
            { tag: "Page Down and Page Up", keys: [Qt.Key_PageDown, Qt.Key_PageUp, Qt.Key_PageDown], chosen: [], backs: 0,
              highlight: 4 },
            { tag: "Escape goes back", keys: [Qt.Key_Escape], chosen: [], backs: 1, highlight: 0 },
            { tag: "Back goes back", keys: [Qt.Key_Back], chosen: [], backs: 1, highlight: 0 },
            { tag: "Backspace goes back", keys: [Qt.Key_Backspace], chosen: [], backs: 1, highlight: 0 },
            { tag: "Left, Right and Tab do nothing", keys: [Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Tab],
              chosen: [], backs: 0, highlight: 1 },
        ]
    }

    function test_keys_and_the_signals_they_raise(data) {
        const host = makeHost({ rows: model(2, 3) })
        const chooser = host.chooser
        for (const key of data.keys) keyClick(key)
        compare(host.chosen, data.chosen)
        compare(host.backs, data.backs)
        compare(chooser.highlight, data.highlight)
        compare(host.closes, 0)
        compare(host.pressesSeen, [], "taken by the chooser")
    }

    function test_keys_it_has_no_use_for_go_on_to_the_window() {
        const host = makeHost({ rows: model(1, 1) })
        press(Qt.Key_F13)
        press(Qt.Key_F14)
        press(Qt.Key_A)
        compare(host.pressesSeen, [Qt.Key_F13, Qt.Key_F14, Qt.Key_A])
        compare(host.chosen, [])
        compare(host.backs, 0)
    }

    function test_a_listing_that_lands_places_the_highlight() {
        const rows = model(0, 0)
        const host = makeHost({ rows: rows, loading: true })
        const chooser = host.chooser
        press(Qt.Key_Return)
        compare(host.chosen, [], "nothing to choose while the listing is on its way")
        // The folder the user came up from is row 3.
        for (let i = 0; i < 6; ++i) rows.append({ name: "Folder " + i, folder: true })
        chooser.startIndex = 3
        chooser.loading = false
        chooser.listed += 1
        compare(chooser.highlight, 3)
        compare(highlightedRows(chooser), [3])
        press(Qt.Key_Return)
        compare(host.chosen, [3])
        // The next folder lands with its first row, even when the start row does not change.
        rows.clear()
        for (let i = 0; i < 2; ++i) rows.append({ name: "Film " + i + ".mkv", folder: false })
        chooser.listed += 1
        compare(chooser.highlight, 1, "brought within the rows")
        chooser.startIndex = 0
        chooser.listed += 1
        compare(chooser.highlight, 0)
    }

    function test_an_element_beneath_gives_the_keys_back() {
        const host = makeHost({ rows: model(3, 0) })
        const chooser = host.chooser
        press(Qt.Key_Down) // keys come into use: the page's element takes the focus
        tryVerify(() => chooser.keyScope.activeFocus)
        press(Qt.Key_Down)
        compare(chooser.highlight, 2)
        compare(host.pressesSeen, [])
    }

    function test_empty_and_unreadable_folders_say_so_and_back_still_works_data() {
        return [
            { tag: "empty", message: "This folder has no videos or folders." },
            { tag: "unreadable", message: "This folder can't be read." },
        ]
    }

    function test_empty_and_unreadable_folders_say_so_and_back_still_works(data) {
        const host = makeHost({ rows: model(0, 0), message: data.message })
        const chooser = host.chooser
        const line = part(chooser, "messageLine")
        verify(line.visible)
        compare(line.text, data.message)
        press(Qt.Key_Return)
        compare(host.chosen, [])
        press(Qt.Key_Escape)
        compare(host.backs, 1)
        chooser.loading = true
        verify(!line.visible, "not while the next listing is on its way")
        verify(part(chooser, "loadingSlot").item !== null)
    }

    function test_outside_texts_are_plain() {
        const rows = createTemporaryObject(listModel, testCase)
        rows.append({ name: "<b>Bold</b> & co.mkv", folder: false })
        const host = makeHost({ rows: rows, path: "/home/<i>me</i>", message: "<u>x</u>",
                                note: "Only the first 5,000 entries are shown; 3 more are left out." })
        const chooser = host.chooser
        const name = part(rowAt(chooser, 0), "name")
        compare(name.textFormat, Text.PlainText)
        compare(name.text, "<b>Bold</b> & co.mkv")
        for (const objectName of ["pathLine", "messageLine", "noteLine"])
            compare(part(chooser, objectName).textFormat, Text.PlainText, objectName)
        compare(part(chooser, "pathLine").text, "/home/<i>me</i>")
        verify(part(chooser, "noteLine").visible)
        compare(part(rowAt(chooser, 0), "frame").Accessible.name, "<b>Bold</b> & co.mkv")
    }

    function test_folders_and_files_show_their_kind() {
        const host = makeHost({ rows: model(1, 1) })
        const chooser = host.chooser
        compare(part(rowAt(chooser, 0), "icon").name, "forward")
        compare(part(rowAt(chooser, 0), "frame").Accessible.name, "Folder 0, folder")
        compare(part(rowAt(chooser, 1), "icon").name, "play")
    }

    function test_pointer() {
        const host = makeHost({ rows: model(2, 2) })
        const chooser = host.chooser
        FocusState.keyboardActive = true
        mouseClick(rowAt(chooser, 2), 40, 20)
        compare(host.chosen, [2])
        compare(chooser.highlight, 2)
        verify(!FocusState.keyboardActive)
        // Inside the panel but on no row: nothing. Outside it, or on Close: close.
        mouseClick(chooser.panel, chooser.panel.width - 10, chooser.panel.height - 8)
        compare(host.closes, 0)
        mouseClick(chooser, 5, 5)
        compare(host.closes, 1)
        mouseClick(part(chooser, "closeButton"))
        compare(host.closes, 2)
    }

    function test_a_long_folder_stays_virtual_and_keeps_the_highlight_in_view() {
        const host = makeHost({ rows: model(20, 4980) })
        const chooser = host.chooser
        compare(chooser.list.count, 5000)
        const made = () => {
            let count = 0
            const children = chooser.list.contentItem.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].rowIndex !== undefined && children[i].visible) ++count
            return count
        }
        verify(made() < 40, "rows made: " + made())
        const listArea = part(chooser, "listArea")
        press(Qt.Key_PageDown, 30)
        const row = rowAt(chooser, chooser.highlight)
        verify(chooser.highlight > 30)
        verify(row !== null)
        const top = row.mapToItem(listArea, 0, 0).y
        verify(top >= 0 && top + row.height <= listArea.height, "top " + top)
        verify(made() < 40, "rows made: " + made())
        press(Qt.Key_Return)
        compare(host.chosen, [chooser.highlight])
    }
}
