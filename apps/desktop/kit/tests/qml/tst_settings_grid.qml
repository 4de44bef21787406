import QtQuick
import QtTest
import Nortavine

// The settings groups' item grid (a setting's choices as pills in columns by the page width), its
// divider and header, and the plain settings list row.
TestCase {
    id: testCase
    name: "SettingsGrid"
    when: windowShown
    visible: true
    width: 1500
    height: 900

    Component {
        id: pageComponent
        Item {
            id: page
            property real pageWidth: 1000
            property real contentWidth: 900
            property var chosen: []
            property int keysReachingPage: 0
            property alias column: column
            width: contentWidth
            height: 900
            function activateRow(id, value) { chosen = chosen.concat([id + "=" + value]) }
            Keys.onPressed: event => { page.keysReachingPage += 1; event.accepted = true }
            Column { id: column; width: page.contentWidth }
        }
    }
    Component {
        id: sectionComponent
        SettingsGroupSection {}
    }
    Component {
        id: listRowComponent
        SettingsListRow {}
    }
    Component {
        id: buttonComponent
        PillButton { kind: "secondary"; label: "Remove"; width: implicitWidth }
    }

    function option(value, label) { return { value: value, label: label } }
    function seven() { return ["a", "b", "c", "d", "e", "f", "g"].map(v => option(v, v.toUpperCase())) }

    function makeSection(entry, pageProps, index) {
        const page = createTemporaryObject(pageComponent, testCase, pageProps || {})
        const section = createTemporaryObject(sectionComponent, page.column,
                                              { page: page, entry: entry, entryIndex: index === undefined ? 0 : index })
        verify(section !== null)
        return section
    }
    function texts(section) {
        const out = []
        for (let r = 0; r < section.rows; ++r) {
            const line = []
            for (let c = 0; c < section.columns; ++c) {
                const tile = section.tileAt(r, c)
                line.push(tile ? tile.text : "")
            }
            out.push(line)
        }
        return out
    }
    function cleanup() { FocusState.keyboardActive = false }

    function test_columns_follow_the_page_width_data() {
        return [
            { tag: "899", width: 899, columns: 2, grid: [["A", "B"], ["C", "D"], ["E", "F"], ["G", ""]] },
            { tag: "1000", width: 1000, columns: 3, grid: [["A", "B", "C"], ["D", "E", "F"], ["G", "", ""]] },
            { tag: "1399", width: 1399, columns: 3, grid: [["A", "B", "C"], ["D", "E", "F"], ["G", "", ""]] },
            { tag: "1400", width: 1400, columns: 6, grid: [["A", "B", "C", "D", "E", "F"], ["G", "", "", "", "", ""]] },
        ]
    }
    function test_columns_follow_the_page_width(data) {
        const section = makeSection({ id: "size", label: "Size", description: "", value: "c", options: seven() },
                                    { pageWidth: data.width })
        compare(section.columns, data.columns)
        compare(texts(section), data.grid)
        // A resize moves the items along without making the group again.
        section.page.pageWidth = 1400
        compare(texts(section)[0], ["A", "B", "C", "D", "E", "F"])
    }

    function test_no_items_no_rows_and_a_lone_value() {
        const empty = makeSection({ id: "x", label: "X", value: "", options: [] })
        // A setting without choices is one item: its own value (or its label), not marked.
        compare(texts(empty), [["X", "", ""]])
        const lone = makeSection({ id: "skin", label: "Skin", value: "midnight", options: [] })
        compare(lone.tileAt(0, 0).text, "midnight")
        compare(lone.tileAt(0, 0).selected, false)
        mouseClick(lone.tileAt(0, 0))
        compare(lone.page.chosen, ["skin=midnight"])
    }

    function test_items_are_marked_by_value_and_send_it() {
        const section = makeSection({ id: "best-size", label: "Best match", value: "2048",
                                      options: [option("1024", "1 GB"), option("2048", "2 GB"), option("2048", "2 GB again"),
                                                option("4096", "<b>4 GB</b>")] })
        compare([0, 1, 2, 3].map(i => section.tileAt(Math.floor(i / 3), i % 3).selected), [false, true, true, false])
        const plain = section.tileAt(1, 0)
        compare(plain.text, "<b>4 GB</b>")
        compare(findChild(plain, "caption").textFormat, Text.PlainText)
        // A value no item stands for marks none.
        section.entry = { id: "best-size", label: "Best match", value: "9", options: section.options }
        compare([0, 1, 2].map(i => section.tileAt(0, i).selected), [false, false, false])

        FocusState.keyboardActive = true
        const tile = section.tileAt(0, 1)
        tile.forceActiveFocus()
        compare(findChild(tile, "ring").border.width, 2)
        testKeys.press(tile.focusTarget, Qt.Key_Return, true) // a held key's repeats do nothing
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Down)
        compare(section.page.chosen, ["best-size=2048"])
        compare(section.page.keysReachingPage, 1)
        mouseClick(section.tileAt(0, 0))
        verify(!FocusState.keyboardActive)
        verify(section.tileAt(0, 0).hasFocus)
        compare(section.page.chosen, ["best-size=2048", "best-size=1024"])
    }

    function test_a_long_item_widens_its_tile() {
        const section = makeSection({ id: "k", label: "K", value: "", options: [option("l", "A very long choice that needs room"), option("s", "S")] })
        const first = section.tileAt(0, 0)
        compare(first.width, findChild(first, "caption").implicitWidth + 28)
        compare(first.height, 34)
        // Cells pack from the start, each at its tile's width, 8 apart.
        const next = section.tileAt(0, 1)
        compare(next.mapToItem(section, 0, 0).x, first.mapToItem(section, 0, 0).x + first.width + 8)
    }

    function test_divider_and_header_data() {
        return [
            { tag: "first group", index: 0, label: "Size", description: "How big", divider: false, title: true, text: true },
            { tag: "later group", index: 1, label: "Size", description: "How big", divider: true, title: true, text: true },
            { tag: "description only", index: 1, label: "", description: "How big", divider: true, title: false, text: true },
            { tag: "no texts", index: 2, label: "", description: "", divider: true, title: false, text: false },
        ]
    }
    function test_divider_and_header(data) {
        const section = makeSection({ id: "k", label: data.label, description: data.description, value: "a",
                                      options: [option("a", "A")] }, { contentWidth: 1200 }, data.index)
        compare(section.divider !== null, data.divider)
        if (data.divider) compare([section.divider.x, section.divider.width, section.divider.height], [20, 860, 1])
        compare(section.header !== null, data.title || data.text)
        if (!section.header) return
        compare(section.header.titleText !== null, data.title)
        compare(section.header.descriptionText !== null, data.text)
        // A lone description sits at the top of the header.
        const descriptionY = () => section.header.descriptionText.mapToItem(section.header, 0, 0).y
        if (!data.title) tryVerify(() => descriptionY() === 0)
        else tryVerify(() => descriptionY() === section.header.titleText.height + 3)
        compare(section.header.width, 860)
        section.page.contentWidth = 600
        compare(section.header.width, 560)
    }

    function test_list_row_heights_and_texts_data() {
        return [
            { tag: "empty", title: "", detail: "", divider: true, min: 64 },
            { tag: "detail only", title: "", detail: "Sign in to an account under Account to change its name and icon.",
              divider: false, min: 64 },
            { tag: "both", title: "Not signed in", detail: "A short detail.", divider: true, min: 48 },
        ]
    }
    function test_list_row_heights_and_texts(data) {
        const row = createTemporaryObject(listRowComponent, testCase,
                                          { width: 600, title: data.title, detail: data.detail, showDivider: data.divider, minHeight: data.min })
        compare(findChild(row, "divider").visible, data.divider)
        compare(row.titleText.visible, data.title !== "")
        compare(row.detailText.visible, data.detail !== "")
        compare(row.detailText.textFormat, Text.PlainText)
        const column = findChild(row, "textColumn")
        const expected = Math.max(data.min, 28 + column.implicitHeight)
        compare(row.height, expected)
        if (data.title === "" && data.detail !== "") compare(row.detailText.y, 0)
        // Narrowing the row rewraps its texts and can make it taller.
        row.title = "A title long enough to wrap onto several lines once the row is made very narrow indeed"
        tryVerify(() => row.height === Math.max(data.min, 28 + column.implicitHeight))
        const wide = row.height
        row.width = 160
        tryVerify(() => row.height > wide)
        compare(row.height, Math.max(data.min, 28 + column.implicitHeight))
    }

    function test_list_row_trailing_slot() {
        const row = createTemporaryObject(listRowComponent, testCase, { width: 600, title: "Add-on", detail: "From a link" })
        compare(findChild(row, "textColumn").width, 600 - 64)
        const button = createTemporaryObject(buttonComponent, row.trailingSlot)
        tryVerify(() => button.mapToItem(row, 0, 0).x === 600 - 20 - button.width)
        compare(findChild(row, "textColumn").width, 600 - 40 - 24 - button.width)
    }

    // The grid as the settings pages draw it, at the narrow and the wide content column.
    function test_screenshots_data() {
        return [ { tag: "narrow", page: 860, content: 460, file: "/tmp/frame-grid-460.png" },
                 { tag: "wide", page: 1500, content: 900, file: "/tmp/frame-grid-900.png" } ]
    }
    function test_screenshots(data) {
        const page = createTemporaryObject(pageComponent, testCase, { pageWidth: data.page, contentWidth: data.content })
        Qt.createQmlObject("import QtQuick; import Nortavine; Rectangle { anchors.fill: parent; z: -1; color: Theme.bg }", page)
        const entries = [
            { id: "size", label: "Card size", description: "How large the posters are on every page.", value: "c", options: seven() },
            { id: "play", label: "When you press Play", description: "", value: "auto",
              options: [option("auto", "Play automatically"), option("ask", "Choose each time")] },
        ]
        const sections = entries.map((entry, i) => createTemporaryObject(sectionComponent, page.column,
                                                                         { page: page, entry: entry, entryIndex: i }))
        FocusState.keyboardActive = true
        sections[1].tileAt(0, 1).forceActiveFocus()
        wait(200)
        let done = false
        page.grabToImage(result => { result.saveToFile(data.file); done = true })
        tryVerify(() => done)
    }
}
