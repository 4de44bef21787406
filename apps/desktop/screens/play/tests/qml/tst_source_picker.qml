import QtQuick
import QtTest
import Nortavine

// The source picker: its panel at two window sizes, the count line and the loading, empty and
// notice states, the keys over rows, Download buttons and the action row, the focus as rows
// arrive (never pulled away from the on-screen keyboard or the typed link), the link field's
// keyboard answer, the pointer, and a list of 300 sources that makes only the rows near the view.
TestCase {
    id: testCase
    name: "SourcePicker"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    Component {
        id: hostComponent
        // The window's key area around the picker: it records the keys that reach it.
        Item {
            id: host
            property alias picker: picker
            property alias overlay: overlay
            property var pressesSeen: []
            property var played: []
            property var downloads: []
            property var links: []
            property int closes: 0
            property int files: 0
            width: 1920
            height: 1080
            focus: true
            Keys.onPressed: event => { host.pressesSeen = host.pressesSeen.concat([event.key]); event.accepted = true }
            property alias pageButton: pageButton
            SourcePicker {
                id: picker
                anchors.fill: parent
                title: "Play The Long Night"
                onClose: host.closes += 1
                onPlayRow: row => host.played = host.played.concat([row])
                onDownload: row => host.downloads = host.downloads.concat([row])
                onPlayLink: link => host.links = host.links.concat([link])
                onOpenFile: host.files += 1
            }
            // An element of the page beneath: it takes the keys as they come into use.
            Item {
                id: pageButton
                objectName: "pageButton"
                width: 10
                height: 10
                readonly property bool named: FocusState.keyboardActive
                onNamedChanged: if (named) forceActiveFocus()
            }
            // Stands for the on-screen keyboard over the picker: it holds the keys while open.
            Item {
                id: overlay
                objectName: "keyboardStandIn"
                width: 10
                height: 10
            }
        }
    }

    Component { id: listModel; ListModel {} }

    // The window's slot: it makes the picker only when the picker is wanted, with the rows the
    // application has by then already bound, and starts it once made.
    Component {
        id: slotComponent
        Item {
            id: slotHost
            property var rows: null
            property var played: []
            readonly property alias picker: slot.item
            property alias active: slot.active
            width: 1920
            height: 1080
            Loader {
                id: slot
                anchors.fill: parent
                active: false
                sourceComponent: SourcePicker {
                    title: "Play Harbor Lights · S1 E3"
                    rows: slotHost.rows
                    onPlayRow: row => slotHost.played = slotHost.played.concat([row])
                }
                onLoaded: item.start()
            }
        }
    }

    function sourceRow(i, extra) {
        const r = { name: "Torrentio 4K " + i, summary: "The.Long.Night.2021.2160p.WEB-DL.DDP5.1.HDR.HEVC-GRP",
                    gearText: "ThePirateBay", resolution: i % 3 === 0 ? "4K" : (i % 3 === 1 ? "1080p" : ""),
                    size: "15.2 GB", features: "HDR · HEVC", bestMatch: i === 0, description: "" }
        for (const key in extra) r[key] = extra[key]
        return r
    }

    function model(n, extra) {
        const m = createTemporaryObject(listModel, testCase)
        for (let i = 0; i < n; ++i) m.append(sourceRow(i, extra))
        return m
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        for (const key in props) host.picker[key] = props[key]
        host.picker.start()
        waitForRendering(host.picker)
        return host
    }

    function init() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
    }
    function cleanup() { init() }

    function part(item, name) { return findChild(item, name) }

    // The rows the list has made, by index.
    function madeRows(picker) {
        const made = {}
        const children = picker.list.contentItem.children
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (c.rowIndex !== undefined && c.entry !== undefined && c.visible) made[c.rowIndex] = c
        }
        return made
    }
    function rowAt(picker, i) { return picker.list.itemAtIndex(i) }
    function rowFocused(picker, i) {
        const row = rowAt(picker, i)
        return row !== null && part(row, "rowFocus").activeFocus
    }
    function downloadFocused(picker, i) {
        const row = rowAt(picker, i)
        return row !== null && row.downloadButton !== null && part(row.downloadButton, "downloadFocus").activeFocus
    }
    function linkFocused(picker) { return part(picker.linkField, "linkNavigation").activeFocus }
    function buttonFocused(button) { return part(button, "buttonFocus").activeFocus }

    function press(key, times) {
        for (let i = 0; i < (times || 1); ++i) keyClick(key)
    }

    // ---- the panel

    function test_panel_geometry_data() {
        return [
            { tag: "1920x1080", w: 1920, h: 1080, pw: 820, ph: 720 },
            { tag: "860x560", w: 860, h: 560, pw: 812, ph: 512 },
        ]
    }

    function test_panel_geometry(data) {
        const host = makeHost({ rows: model(4), canDownload: true })
        host.width = data.w
        host.height = data.h
        const picker = host.picker
        waitForRendering(picker)
        const panel = picker.panel
        compare(panel.width, data.pw)
        compare(panel.height, data.ph)
        compare(panel.x, (data.w - data.pw) / 2)
        compare(panel.y, (data.h - data.ph) / 2)

        const inPanel = item => item.mapToItem(panel, 0, 0)
        const header = part(picker, "header")
        const listArea = part(picker, "listArea")
        const divider = part(picker, "divider")
        const actions = part(picker, "actionRow")
        for (const item of [header, listArea, divider, actions]) compare(inPanel(item).x, 32)
        fuzzyCompare(header.width, data.pw - 64, 0.1)
        fuzzyCompare(listArea.width, Math.max(data.pw - 64, 50), 0.1)
        compare(inPanel(header).y, 32)
        compare(inPanel(actions).y + actions.height, data.ph - 26)
        compare(actions.height, 42)
        compare(inPanel(divider).y + 1 + 18, inPanel(actions).y)

        // Close keeps its 40 × 40 at the header's right end.
        const close = part(picker, "closeButton")
        compare(close.width, 40)
        compare(close.height, 40)
        compare(close.mapToItem(header, 0, 0).x + 40, header.width)

        // Nothing cut: the fixed texts fit, the buttons are their label + 40, the link field at least 160.
        for (const name of ["kicker", "countLine"]) {
            const text = part(picker, name)
            verify(text.implicitWidth <= text.width, name)
        }
        for (const button of [picker.playLinkButton, picker.openFileButton]) {
            const label = part(button, "label")
            compare(button.width, label.implicitWidth + 40)
            verify(label.x >= 0 && label.x + label.implicitWidth <= button.width)
        }
        verify(picker.linkField.width >= 160)
        fuzzyCompare(picker.openFileButton.mapToItem(actions, 0, 0).x + picker.openFileButton.width, actions.width, 0.1)

        // Rows fill the list less 6, with their focus ring inside the list.
        const row = rowAt(picker, 0)
        compare(row.width, picker.listWidth - 6)
        compare(row.x, 3)
        verify(row.height >= 76)
        const ringTop = row.mapToItem(listArea, 0, -3).y
        verify(ringTop >= 0, "ring top " + ringTop)
        // The row's own texts and its Download button stay inside the row.
        const download = row.downloadButton
        verify(download !== null)
        const pill = download.pill
        verify(pill.mapToItem(row, 0, 0).x + pill.width <= row.width)
        for (const name of ["name", "detail", "origin"]) {
            const text = part(row, name)
            verify(text.mapToItem(row, 0, 0).x + text.width <= pill.mapToItem(row, 0, 0).x, name)
        }
    }

    function test_long_title_is_cut_with_an_ellipsis() {
        const host = makeHost({ title: "Play " + "A Title Much Longer Than Any Panel Could Hold ".repeat(4) })
        const line = part(host.picker, "titleLine")
        verify(line.truncated)
        compare(line.lineCount, 1)
        compare(part(host.picker, "closeButton").width, 40)
    }

    // ---- states

    function test_count_line_and_states_data() {
        return [
            { tag: "loading, nothing yet", loading: true, n: 0, count: "Looking for sources…", spinner: true, empty: false },
            { tag: "loading with rows", loading: true, n: 3, count: "Looking for sources…", spinner: true, empty: false },
            { tag: "no sources", loading: false, n: 0, count: "0 sources", spinner: false, empty: true },
            { tag: "one source", loading: false, n: 1, count: "1 source", spinner: false, empty: false },
            { tag: "37 sources", loading: false, n: 37, count: "37 sources", spinner: false, empty: false },
        ]
    }

    function test_count_line_and_states(data) {
        const host = makeHost({ rows: model(data.n), loading: data.loading })
        const picker = host.picker
        compare(part(picker, "countLine").text, data.count)
        compare(part(picker, "loadingSlot").item !== null, data.spinner)
        const empty = part(picker, "emptyState")
        compare(empty.visible, data.empty)
        compare(empty.text, "No sources found. Paste a link or open a file below.")
        compare(picker.list.count, data.n)
    }

    function test_rows_without_a_model_count_as_none() {
        const host = makeHost({ rows: null })
        compare(part(host.picker, "countLine").text, "0 sources")
        verify(part(host.picker, "emptyState").visible)
        // Loading again hides the empty state at once; rows arriving replace it.
        host.picker.loading = true
        verify(!part(host.picker, "emptyState").visible)
        host.picker.loading = false
        host.picker.rows = model(2)
        verify(!part(host.picker, "emptyState").visible)
        compare(part(host.picker, "countLine").text, "2 sources")
    }

    function test_notice_sits_between_header_and_list() {
        const host = makeHost({ rows: model(3), loading: true })
        const picker = host.picker
        const listArea = part(picker, "listArea")
        const before = listArea.height
        compare(part(picker, "noticeSlot").item, null)
        picker.message = "Add-on streams aren't available right now. You can still play a link or a file. "
                         + "This sentence is long enough to need a second line in the box."
        waitForRendering(picker)
        const notice = part(picker, "noticeSlot").item
        verify(notice !== null)
        const text = part(notice, "noticeText")
        verify(text.lineCount >= 1)
        compare(notice.height, text.implicitHeight + 20)
        const header = part(picker, "header")
        const spinner = part(picker, "loadingSlot")
        verify(notice.mapToItem(header, 0, 0).y >= header.height)
        verify(spinner.mapToItem(notice, 0, 0).y >= notice.height, "loading strip under the notice")
        verify(listArea.height < before)
        picker.message = ""
        waitForRendering(picker)
        compare(part(picker, "noticeSlot").item, null)
        compare(listArea.height, before)
    }

    // ---- keys

    function test_down_walks_the_rows_onto_the_action_row() {
        const host = makeHost({ rows: model(5) })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        press(Qt.Key_Down, 5)
        verify(linkFocused(picker))
        compare(picker.focusRow, 5)
        press(Qt.Key_Down)
        verify(linkFocused(picker))
        press(Qt.Key_Up)
        verify(rowFocused(picker, 4))
        // Tab and Back-Tab are taken and move nothing.
        press(Qt.Key_Tab)
        press(Qt.Key_Backtab)
        verify(rowFocused(picker, 4))
        compare(host.pressesSeen, [])
    }

    function test_right_reaches_the_download_button_and_the_action_row() {
        const host = makeHost({ rows: model(3), canDownload: true })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        press(Qt.Key_Right)
        verify(downloadFocused(picker, 0))
        verify(part(rowAt(picker, 0).downloadButton, "focusRing").visible)
        press(Qt.Key_Right)
        verify(downloadFocused(picker, 0))
        press(Qt.Key_Left)
        verify(rowFocused(picker, 0))
        // Down from a Download button onto the action row lands on "Play link".
        press(Qt.Key_Right)
        press(Qt.Key_Down, 3)
        verify(buttonFocused(picker.playLinkButton))
        press(Qt.Key_Right)
        verify(buttonFocused(picker.openFileButton))
        press(Qt.Key_Right)
        verify(buttonFocused(picker.openFileButton))
        press(Qt.Key_Up)
        verify(downloadFocused(picker, 2))
    }

    function test_a_finished_downloads_row_has_no_download_button() {
        const rows = createTemporaryObject(listModel, testCase)
        rows.append(sourceRow(0, { name: "Downloaded · Plays offline", summary: "The Long Night", downloadable: false }))
        rows.append(sourceRow(1, { downloadable: true }))
        rows.append(sourceRow(2, { downloadable: true }))
        const host = makeHost({ rows: rows, canDownload: true })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        compare(rowAt(picker, 0).downloadButton, null)
        verify(rowAt(picker, 1).downloadButton !== null)
        // Right stays on the download's row; Return plays it.
        press(Qt.Key_Right)
        verify(rowFocused(picker, 0))
        press(Qt.Key_Return)
        compare(host.played, [0])
        // From the next row's Download, Up comes back to the row itself.
        press(Qt.Key_Down)
        press(Qt.Key_Right)
        verify(downloadFocused(picker, 1))
        press(Qt.Key_Up)
        verify(rowFocused(picker, 0))
        compare(host.downloads, [])
        compare(host.pressesSeen, [])
    }

    function test_up_from_open_file_without_downloads_lands_on_the_row() {
        const host = makeHost({ rows: model(2) })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        press(Qt.Key_Down, 2)
        press(Qt.Key_Right, 2)
        verify(buttonFocused(picker.openFileButton))
        press(Qt.Key_Up)
        verify(rowFocused(picker, 1))
        compare(picker.focusColumn, 0)
    }

    function test_return_and_space_activate_the_focused_cell() {
        const host = makeHost({ rows: model(3), canDownload: true })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        press(Qt.Key_Down)
        press(Qt.Key_Return)
        press(Qt.Key_Space)
        compare(host.played, [1, 1])
        press(Qt.Key_Right)
        press(Qt.Key_Return)
        compare(host.downloads, [1])
        press(Qt.Key_Down, 2)
        verify(buttonFocused(picker.playLinkButton))
        press(Qt.Key_Space)
        compare(host.links, [""])
        press(Qt.Key_Right)
        press(Qt.Key_Return)
        compare(host.files, 1)
        // Escape on a focused button closes the picker, once.
        press(Qt.Key_Escape)
        compare(host.closes, 1)
        compare(host.pressesSeen, [])
    }

    function test_keys_the_picker_does_not_use_go_on_to_the_window() {
        const host = makeHost({ rows: model(2) })
        const picker = host.picker
        // No cell focused (keys not in use): Return is not the picker's.
        verify(picker.keyScope.activeFocus)
        press(Qt.Key_Return)
        press(Qt.Key_F13)
        press(Qt.Key_Back)
        compare(host.pressesSeen, [Qt.Key_Return, Qt.Key_F13])
        compare(host.closes, 1)
        compare(host.played, [])
    }

    function test_arrows_bring_the_focus_highlight_back() {
        const host = makeHost({ rows: model(3) })
        const picker = host.picker
        verify(!FocusState.keyboardActive)
        press(Qt.Key_Down)
        verify(FocusState.keyboardActive)
        verify(rowFocused(picker, 1))
        verify(part(rowAt(picker, 1), "focusRing").visible)
    }

    function test_an_element_beneath_gives_the_keys_back() {
        const host = makeHost({ rows: model(4) })
        const picker = host.picker
        verify(!FocusState.keyboardActive)
        press(Qt.Key_Down)
        tryVerify(() => rowFocused(picker, 1))
        // The page beneath places its focus (a reload under the picker): the picker takes it back.
        host.pageButton.forceActiveFocus()
        tryVerify(() => rowFocused(picker, 1))
        press(Qt.Key_Down)
        verify(rowFocused(picker, 2))
        compare(host.pressesSeen, [])
    }

    // The file chooser of "Open file…" covers the picker: no cell takes the keys, the picker does
    // not take them back, and once the chooser is gone "Open file…" has them again.
    function test_under_the_file_chooser_the_keys_stay_with_it() {
        const host = makeHost({ rows: model(2) })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        press(Qt.Key_Down, 2)
        press(Qt.Key_Right, 2)
        verify(buttonFocused(picker.openFileButton))
        press(Qt.Key_Return)
        compare(host.files, 1)
        picker.covered = true
        host.overlay.forceActiveFocus() // the chooser takes the keys
        compare(picker.focusTarget.cell, "")
        wait(50)
        verify(host.overlay.activeFocus, "the picker leaves the keys with the chooser")
        picker.covered = false
        tryVerify(() => buttonFocused(picker.openFileButton))
        compare(host.pressesSeen, [])
    }

    // ---- focus as rows arrive

    function test_first_rows_take_the_focus_from_the_link_field() {
        const rows = model(0)
        FocusState.keyboardActive = true
        const host = makeHost({ rows: rows, loading: true })
        const picker = host.picker
        verify(linkFocused(picker))
        rows.append(sourceRow(0))
        tryVerify(() => rowFocused(picker, 0))
        rows.append(sourceRow(1))
        verify(rowFocused(picker, 0))
    }

    // Opened by keys once the sources are found (the next episode, an episode played from its
    // page): the picker is made with its rows already there. The first row holds the focus
    // itself, shows its ring and plays on Return; the list must not take the focus for its own
    // item.
    function test_the_first_row_of_a_picker_made_with_its_rows_holds_the_focus() {
        FocusState.keyboardActive = true
        const host = createTemporaryObject(slotComponent, testCase, { rows: model(2) })
        host.active = true
        const picker = host.picker
        verify(picker !== null)
        tryVerify(() => rowFocused(picker, 0))
        waitForRendering(picker)
        verify(rowFocused(picker, 0), "the row keeps the focus")
        verify(part(rowAt(picker, 0), "focusRing").visible)
        press(Qt.Key_Return)
        compare(host.played, [0])
    }

    function test_rows_arriving_without_keys_in_use_take_nothing() {
        const rows = model(0)
        const host = makeHost({ rows: rows, loading: true })
        const picker = host.picker
        rows.append(sourceRow(0))
        wait(0)
        verify(!rowFocused(picker, 0))
        verify(picker.keyScope.activeFocus)
    }

    function test_rows_arriving_under_the_keyboard_leave_the_focus_with_it() {
        const rows = model(0)
        FocusState.keyboardActive = true
        const host = makeHost({ rows: rows, loading: true })
        const picker = host.picker
        verify(linkFocused(picker))
        press(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, "Video link")
        // The keyboard over the picker holds the keys.
        host.overlay.forceActiveFocus()
        rows.append(sourceRow(0))
        rows.append(sourceRow(1))
        picker.loading = false
        wait(0)
        verify(host.overlay.activeFocus)
        verify(!rowFocused(picker, 0))
        // The keyboard cancelled: the link field takes the focus back, the cursor with it.
        TextEntry.closeTextEntry(false)
        verify(linkFocused(picker))
        compare(picker.focusRow, 2)
        compare(host.links, [])
    }

    function test_rows_arriving_while_the_link_is_typed_leave_the_typing_alone() {
        const rows = model(0)
        const host = makeHost({ rows: rows, loading: true })
        const picker = host.picker
        mouseClick(picker.linkField)
        verify(picker.linkTyping)
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_T)
        // Keys come into use elsewhere (the page beneath takes them and gives them back).
        FocusState.keyboardActive = true
        tryVerify(() => picker.linkField.input.activeFocus)
        rows.append(sourceRow(0))
        picker.loading = false
        wait(0)
        verify(picker.linkField.input.activeFocus)
        verify(picker.linkTyping)
        verify(!rowFocused(picker, 0))
        keyClick(Qt.Key_P)
        compare(picker.linkText, "htp")
    }

    function test_loading_that_ends_empty_focuses_the_link_field_data() {
        return [
            { tag: "keys in use", keys: true, focused: true },
            { tag: "pointer in use", keys: false, focused: false },
        ]
    }

    function test_loading_that_ends_empty_focuses_the_link_field(data) {
        const host = makeHost({ rows: model(0), loading: true })
        const picker = host.picker
        press(Qt.Key_Right) // the cursor onto "Play link", keys or not
        FocusState.keyboardActive = data.keys
        picker.loading = false
        compare(linkFocused(picker), data.focused)
    }

    function test_down_in_an_empty_list_shows_the_link_field() {
        const host = makeHost({ rows: model(0) })
        const picker = host.picker
        verify(!FocusState.keyboardActive)
        press(Qt.Key_Down)
        verify(FocusState.keyboardActive)
        verify(linkFocused(picker))
        verify(part(picker.linkField, "focusRing").visible)
    }

    // ---- the link field and the on-screen keyboard's answer

    function test_link_field_keyboard_answer_data() {
        return [
            { tag: "confirmed", accepted: true, text: "https://example.org/clip.mp4", links: ["https://example.org/clip.mp4"] },
            { tag: "confirmed empty", accepted: true, text: "", links: [""] },
            { tag: "cancelled", accepted: false, text: "https://nope", links: [] },
            { tag: "another field's request", accepted: true, text: "other", links: [], other: true },
        ]
    }

    function test_link_field_keyboard_answer(data) {
        const host = makeHost({ rows: model(0) })
        const picker = host.picker
        press(Qt.Key_Down) // keys in use, the link field focused
        picker.linkField.text = "https://old"
        press(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.text, "https://old")
        compare(TextEntry.label, "Video link")
        compare(TextEntry.password, false)
        host.overlay.forceActiveFocus()
        if (data.other) TextEntry.openTextEntry("", "Search", false)
        TextEntry.setText(data.text)
        TextEntry.closeTextEntry(data.accepted)
        compare(host.links, data.links)
        compare(picker.linkText, data.other || !data.accepted ? "https://old" : data.text)
        // The keyboard gone, the cell under the cursor (the link field) has the keys again.
        verify(linkFocused(picker))
        verify(!TextEntry.open)
    }

    function test_typing_a_link_at_a_desk() {
        const host = makeHost({ rows: model(2) })
        const picker = host.picker
        verify(part(picker.linkField, "linkHint").visible)
        mouseClick(picker.linkField)
        verify(picker.linkTyping)
        verify(!FocusState.keyboardActive)
        keyClick(Qt.Key_A)
        verify(!part(picker.linkField, "linkHint").visible)
        // Arrows edit, and past the text's ends move nothing of the picker's.
        press(Qt.Key_Right)
        press(Qt.Key_Down)
        compare([picker.focusRow, picker.focusColumn], [0, 0])
        verify(!FocusState.keyboardActive)
        verify(picker.linkField.input.activeFocus)
        // Escape leaves the typing, keeps the text and does not close.
        press(Qt.Key_Escape)
        tryVerify(() => !picker.linkTyping)
        verify(linkFocused(picker))
        compare(picker.linkText, "a")
        compare(host.closes, 0)
        // A character typed on the field starts typing again; Return plays what is typed.
        keyClick(Qt.Key_B)
        verify(picker.linkTyping)
        compare(picker.linkText, "ab")
        press(Qt.Key_Return)
        compare(host.links, ["ab"])
        verify(!TextEntry.open)
        // A click on "Open file…" ends the typing; the text stays.
        mouseClick(picker.openFileButton)
        tryVerify(() => !picker.linkTyping)
        compare(host.files, 1)
        compare(picker.linkText, "ab")
    }

    // ---- pointer

    function test_pointer() {
        const host = makeHost({ rows: model(4), canDownload: true })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        mouseClick(rowAt(picker, 2), 40, 20)
        compare(host.played, [2])
        verify(!FocusState.keyboardActive)
        verify(!part(rowAt(picker, 0), "focusRing").visible)
        const pill = rowAt(picker, 1).downloadButton.pill
        mouseClick(pill)
        compare(host.downloads, [1])
        // Inside the panel but on no control: nothing. Outside it: close.
        mouseClick(picker.panel, picker.panel.width - 10, picker.panel.height - 8)
        compare(host.closes, 0)
        mouseClick(picker, 5, 5)
        compare(host.closes, 1)
        mouseClick(part(picker, "closeButton"))
        compare(host.closes, 2)
    }

    function test_a_resting_pointer_lights_no_row_while_keys_are_in_use() {
        const host = makeHost({ rows: model(3) })
        const picker = host.picker
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        mouseMove(rowAt(picker, 2), 40, 20)
        verify(rowAt(picker, 0).highlighted)
        verify(!rowAt(picker, 2).highlighted)
        FocusState.keyboardActive = false
        verify(rowAt(picker, 2).highlighted)
    }

    // ---- outside texts are plain

    function test_outside_texts_are_plain() {
        const rows = model(1, { name: "<b>Bold</b> & co", summary: "<i>x</i>", gearText: "<u>site</u>", features: "<s>HDR</s>" })
        const host = makeHost({ rows: rows, title: "<h1>T</h1>", message: "<a href='x'>link</a>" })
        const picker = host.picker
        const row = rowAt(picker, 0)
        for (const [item, name] of [[row, "name"], [row, "detail"], [row, "origin"], [picker, "titleLine"]])
            compare(part(item, name).textFormat, Text.PlainText, name)
        compare(part(row, "name").text, "<b>Bold</b> & co")
        compare(part(part(picker, "noticeSlot").item, "noticeText").textFormat, Text.PlainText)
        compare(part(part(row, "featuresChip"), "chipLabel").textFormat, Text.PlainText)
    }

    function test_row_parts_follow_the_record() {
        const rows = model(1, { resolution: "", bestMatch: false, summary: "", features: "", size: "", gearText: "" })
        const host = makeHost({ rows: rows })
        const row = rowAt(host.picker, 0)
        verify(part(row, "playIcon").visible)
        verify(!part(row, "qualityLabel").visible)
        verify(!part(row, "bestMatch").visible)
        verify(!part(row, "detail").visible)
        verify(!part(row, "metaLine").visible)
        compare(row.height, 76)
        rows.setProperty(0, "resolution", "4K")
        rows.setProperty(0, "bestMatch", true)
        rows.setProperty(0, "size", "4.2 GB")
        verify(part(row, "qualityLabel").visible)
        verify(!part(row, "playIcon").visible)
        verify(part(row, "bestMatch").visible)
        verify(part(row, "metaLine").visible)
        compare(part(row, "frame").Accessible.name, "Torrentio 4K 0, 4K, 4.2 GB")
    }

    // ---- many rows

    function test_three_hundred_sources_stay_virtual() {
        const host = makeHost({ rows: model(300), canDownload: true })
        const picker = host.picker
        compare(picker.list.count, 300)
        compare(part(picker, "countLine").text, "300 sources")
        const made = () => Object.keys(madeRows(picker)).length
        verify(made() > 0)
        verify(made() < 30, "rows made: " + made())
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        press(Qt.Key_Down, 150)
        tryVerify(() => rowFocused(picker, 150))
        verify(made() < 30, "rows made: " + made())
        // The focused row is inside the list, its ring too.
        const listArea = part(picker, "listArea")
        const row = rowAt(picker, 150)
        const top = row.mapToItem(listArea, 0, 0).y
        verify(top >= 3, "top " + top)
        verify(top + row.height + 3 <= listArea.height, "bottom " + (top + row.height))
        // Up again to the top: the first row is shown from its top.
        press(Qt.Key_Up, 150)
        tryVerify(() => rowFocused(picker, 0))
        compare(rowAt(picker, 0).mapToItem(listArea, 0, 0).y, picker.ringRoom)
    }

    function test_moving_down_scrolls_only_as_far_as_needed() {
        const host = makeHost({ rows: model(20) })
        const picker = host.picker
        const listArea = part(picker, "listArea")
        FocusState.keyboardActive = true
        tryVerify(() => rowFocused(picker, 0))
        let i = 0
        // Down until a row had to be scrolled to: its bottom then meets the list's bottom.
        while (rowAt(picker, i + 1) && rowAt(picker, i + 1).mapToItem(listArea, 0, 0).y + rowAt(picker, i + 1).height
               <= listArea.height - picker.ringRoom) {
            press(Qt.Key_Down)
            ++i
        }
        const before = picker.list.contentY
        press(Qt.Key_Down)
        const row = rowAt(picker, i + 1)
        verify(picker.list.contentY > before)
        fuzzyCompare(row.mapToItem(listArea, 0, 0).y + row.height, listArea.height - picker.ringRoom, 0.5)
        // Back up one: fully shown already, no scroll.
        const after = picker.list.contentY
        press(Qt.Key_Up)
        compare(picker.list.contentY, after)
    }
}
