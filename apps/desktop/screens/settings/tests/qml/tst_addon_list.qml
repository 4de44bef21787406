import QtQuick
import QtTest
import Nortavine

// The add-on list on a stand-in frame: what its rows and form say (outside texts as plain text),
// removing by the row's index at that moment, installing with the kind and the address as typed
// (the box keeps it until the list shows the add-on), Return and Space once per press, the rows
// kept in place across a rebuild (focus and typed address survive), the focus after a removal,
// the arrow keys, and the rows and form in the small window's column.
TestCase {
    id: testCase
    name: "AddonList"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    // The content column of an 860 x 560 window.
    readonly property real smallWidth: 860 - 272 - 96 - 32

    readonly property var builtin: ({ name: "Cinemeta", description: "The built-in catalogue.",
                                      address: "https://v3-cinemeta.strem.io/manifest.json", removable: false })
    function addon(port, name, description) {
        return { name: name || ("Add-on " + port), description: description === undefined ? "Streams from port " + port : description,
                 address: "http://127.0.0.1:" + port + "/manifest.json", removable: true }
    }
    function threeAddons() { return [builtin, addon(7001, "<b>Bold</b> add-on"), addon(7002)] }

    Component {
        id: frameComponent
        Item {
            id: frame
            property real contentWidth: 900
            property var seen: []
            property var keysSeen: []
            property alias list: list
            signal installAddon(string kind, string address)
            signal removeAddon(string kind, int row)
            onInstallAddon: (kind, address) => seen = seen.concat(["install " + kind + " '" + address + "'"])
            onRemoveAddon: (kind, row) => seen = seen.concat(["remove " + kind + " " + row])

            width: 1000
            height: 900
            focus: true
            Keys.onPressed: event => { frame.keysSeen = frame.keysSeen.concat([event.key]); event.accepted = true }

            Rectangle {
                objectName: "backdrop"
                width: list.width + 16
                height: list.height + 16
                color: Theme.surface
                radius: 18
                AddonList {
                    id: list
                    x: 8
                    y: 8
                    frame: frame
                    width: frame.contentWidth
                    height: implicitHeight
                    emptyText: "No source add-ons are installed."
                }
            }
        }
    }

    function makeFrame(addons, options) {
        const o = options || {}
        const frame = createTemporaryObject(frameComponent, testCase, { contentWidth: o.width || 900 })
        verify(frame !== null)
        frame.list.kind = o.kind || "catalog"
        frame.list.addons = addons
        waitForRendering(frame)
        return frame
    }
    function init() { FocusState.keyboardActive = false }
    function cleanup() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
    }
    function removeOf(frame, i) { return frame.list.row(i).removeButton }
    function ringOf(item) { return findChild(item, "ring").border.width }

    // ---- what it shows

    function test_rows_show_their_texts_as_plain_text_and_only_installed_ones_can_be_removed() {
        const frame = makeFrame(threeAddons())
        const list = frame.list
        compare(list.rowCount, 3)
        verify(!findChild(list, "emptyRow").visible)
        compare(list.row(0).titleText.text, "Cinemeta")
        compare(list.row(0).detailText.text, "The built-in catalogue.\nhttps://v3-cinemeta.strem.io")
        // Outside texts are plain text: the markup shows as sent.
        const bold = list.row(1).titleText
        compare(bold.text, "<b>Bold</b> add-on")
        compare(bold.textFormat, Text.PlainText)
        compare(list.row(1).detailText.textFormat, Text.PlainText)
        compare(list.row(2).detailText.text, "Streams from port 7002\nhttp://127.0.0.1")
        // The built-in catalogue has no "Remove"; its texts take the row less 64.
        verify(removeOf(frame, 0) === null)
        compare(findChild(list.row(0), "textColumn").width, list.width - 64)
        for (let i = 1; i < 3; ++i) {
            const button = removeOf(frame, i)
            verify(button !== null)
            compare(findChild(button, "button").label, "Remove")
            compare(button.height, 34)
            const at = button.mapToItem(list.row(i), 0, 0)
            compare(at.y, 14)
            compare(at.x + button.width, list.row(i).width - 20)
        }
        // A hairline on every row but the first; each row at least 64 high.
        verify(!findChild(list.row(0), "divider").visible)
        verify(findChild(list.row(1), "divider").visible)
        for (let i = 0; i < 3; ++i) verify(list.row(i).height >= 64)
        // The form.
        const form = list.installForm
        compare(findChild(form, "heading").text, "Install an add-on")
        compare(findChild(form, "hint").text, "Paste the add-on's manifest address.")
        compare(list.addressField.placeholder, "https://\u2026/manifest.json")
        // The on-screen entry is headed by the box's name; the example is only its placeholder.
        compare(list.addressField.label, "Add-on address")
        compare(list.addressField.accessibleName, "Add-on address")
        compare(list.addressField.phoneFieldId, "")
        compare(list.addressField.width, 300)
        compare(list.installButton.label, "Install")
        compare(list.installButton.kind, "primary")
        verify(findChild(form, "divider").visible)
        compare(list.implicitHeight, list.row(0).height + list.row(1).height + list.row(2).height + form.implicitHeight)
    }

    function test_the_empty_line_stands_in_for_the_rows() {
        const frame = makeFrame([])
        const list = frame.list
        const empty = findChild(list, "emptyRow")
        verify(empty.visible)
        compare(empty.detailText.text, "No source add-ons are installed.")
        verify(!empty.titleText.visible)
        verify(!findChild(empty, "divider").visible)
        compare(empty.height, 64)
        verify(findChild(list.installForm, "divider").visible)
        compare(list.implicitHeight, 64 + list.installForm.implicitHeight)
        // The first add-on takes its place; removing the last brings it back.
        list.addons = [addon(7001)]
        verify(!empty.visible)
        compare(list.rowCount, 1)
        verify(!findChild(list.row(0), "divider").visible)
        list.addons = []
        verify(empty.visible)
        compare(list.rowCount, 0)
    }

    function test_the_small_window_wraps_the_rows_and_keeps_the_form_inside() {
        const wide = addon(7001, "An add-on with a rather long name that needs more than one line here",
                           "A description long enough to wrap onto a second and even a third line in the small window's column of settings.")
        wide.address = "https://" + "sub.".repeat(20) + "example.org/configured/manifest.json"
        const frame = makeFrame([builtin, wide], { width: testCase.smallWidth })
        const list = frame.list
        const row = list.row(1)
        const column = findChild(row, "textColumn")
        verify(row.height > 64, "the texts wrap and the row grows")
        verify(row.titleText.lineCount > 1)
        // Nothing wider than its column; a long address breaks anywhere.
        verify(row.titleText.contentWidth <= column.width + 0.5)
        verify(row.detailText.contentWidth <= column.width + 0.5)
        compare(row.height, Math.max(64, 28 + column.implicitHeight))
        // The button keeps its place at the top.
        compare(removeOf(frame, 1).mapToItem(row, 0, 0).y, 14)
        // The address line fits: the box keeps 300, the button its width, 20 from the edge.
        const button = list.installButton
        const right = button.mapToItem(list, 0, 0).x + button.width
        verify(right <= list.width - 20, "Install inside the column: " + right)
        compare(list.addressField.width, 300)
        // Even narrower, the box gives way and the button stays whole.
        frame.contentWidth = 380
        waitForRendering(frame)
        verify(list.addressField.width < 300)
        fuzzyCompare(button.mapToItem(list, 0, 0).x + button.width, 380 - 20, 0.01)
    }

    // ---- removing

    function test_remove_data() {
        return [
            { tag: "click", how: "click", kind: "catalog" },
            { tag: "Return", how: "return", kind: "source" },
            { tag: "Space", how: "space", kind: "catalog" },
            { tag: "accessible press", how: "press", kind: "source" },
        ]
    }
    function test_remove(data) {
        const frame = makeFrame(threeAddons(), { kind: data.kind })
        const button = removeOf(frame, 2)
        if (data.how === "click") {
            FocusState.keyboardActive = true
            mouseClick(button)
            verify(!FocusState.keyboardActive)
            verify(button.activeFocus)
            compare(ringOf(button), 0)
        } else if (data.how === "press") {
            findChild(findChild(button, "button"), "pill").Accessible.pressAction()
            verify(!button.activeFocus)
        } else {
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.how === "return" ? Qt.Key_Return : Qt.Key_Space)
        }
        compare(frame.seen, ["remove " + data.kind + " 2"])
        // No busy state: a second press asks again; another key neither removes nor is taken.
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_D)
        compare(frame.seen, ["remove " + data.kind + " 2", "remove " + data.kind + " 2"])
        compare(frame.keysSeen, [Qt.Key_D])
    }

    function test_a_held_return_removes_one_addon_not_the_next() {
        const frame = makeFrame([builtin, addon(7001), addon(7002), addon(7003)])
        FocusState.keyboardActive = true
        removeOf(frame, 1).forceActiveFocus(Qt.TabFocusReason)
        // A Return still held from the control before: repeats only.
        testKeys.press(removeOf(frame, 1), Qt.Key_Return, true)
        compare(frame.seen, [])
        testKeys.press(removeOf(frame, 1), Qt.Key_Return, false)
        compare(frame.seen, ["remove catalog 1"])
        // The application removes it and the settings come again: the focus goes to the address
        // box, not to the "Remove" now in its place, and the Return still held repeats there
        // without removing anything or opening the keyboard.
        frame.list.addons = [builtin, addon(7002), addon(7003)]
        verify(frame.list.addressField.focusScope.activeFocus)
        verify(!removeOf(frame, 1).activeFocus)
        compare(frame.list.row(1).titleText.text, "Add-on 7002")
        for (let i = 0; i < 5; ++i) testKeys.press(frame.list.addressField.focusScope, Qt.Key_Return, true)
        compare(frame.seen, ["remove catalog 1"])
        verify(!TextEntry.open)
        compare(frame.keysSeen, [])
    }

    function test_the_focus_after_a_removal_data() {
        return [
            { tag: "the row below moves up: never its Remove", focus: 1, after: [7002, 7003], to: { part: "field", row: -1 } },
            { tag: "the last row: never the one above", focus: 3, after: [7001, 7002], to: { part: "field", row: -1 } },
            { tag: "none left: the address box", focus: 1, after: [], to: { part: "field", row: -1 } },
        ]
    }
    function test_the_focus_after_a_removal(data) {
        const frame = makeFrame([builtin, addon(7001), addon(7002), addon(7003)])
        FocusState.keyboardActive = true
        removeOf(frame, data.focus).forceActiveFocus(Qt.TabFocusReason)
        frame.list.addons = [builtin].concat(data.after.map(port => addon(port)))
        compare(frame.list.currentStop(), data.to)
        // The frame asks after the focus went away: it is placed already, nothing more to do.
        verify(!frame.list.recoverFocus())
        compare(frame.list.currentStop(), data.to)
    }

    function test_a_row_that_can_no_longer_be_removed_hands_its_focus_on() {
        const frame = makeFrame([builtin, addon(7001), addon(7002)])
        removeOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        const fixed = addon(7002)
        fixed.removable = false
        frame.list.addons = [builtin, addon(7001), fixed]
        verify(removeOf(frame, 2) === null)
        verify(frame.list.addressField.focusScope.activeFocus)
        verify(!removeOf(frame, 1).activeFocus)
    }

    function test_recover_focus_places_it_only_when_the_lost_control_was_its_own() {
        const frame = makeFrame([builtin, addon(7001), addon(7002)])
        // The focus never was in the list.
        frame.forceActiveFocus()
        verify(!frame.list.recoverFocus())
        verify(frame.activeFocus)
        // Its "Remove" had it, and the focus went to no control (the frame's later call).
        removeOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        frame.forceActiveFocus()
        verify(frame.list.recoverFocus())
        verify(removeOf(frame, 2).activeFocus)
        // Another control took the focus: the list leaves it alone.
        const other = Qt.createQmlObject("import QtQuick; Item { activeFocusOnTab: true }", frame)
        other.forceActiveFocus()
        verify(!frame.list.recoverFocus())
        verify(other.activeFocus)
    }

    // ---- installing

    // While an install runs (`installingKind` from the settings state) nothing more is sent, by
    // any way in; the list that sent it says "Installing…" beside a turning busy sign, the other
    // list only dims its "Install"; once it is over both take an install again.
    function test_a_running_install_shows_a_busy_sign_and_install_cannot_be_pressed_twice_data() {
        return [
            { tag: "click Install", how: "click" },
            { tag: "Return on Install", how: "return" },
            { tag: "accessible press on Install", how: "press" },
            { tag: "Return typed into the box", how: "typed" },
            { tag: "a confirmed on-screen entry", how: "entry" },
        ]
    }
    function test_a_running_install_shows_a_busy_sign_and_install_cannot_be_pressed_twice(data) {
        // The small window's column: the sign has to fit beside "Installing…" there too.
        const frame = makeFrame([builtin], { kind: "catalog", width: smallWidth })
        const list = frame.list
        const form = list.installForm
        const address = "http://127.0.0.1:7001/manifest.json"
        function press() {
            if (data.how === "entry") {
                list.addressField.focusField()
                keyClick(Qt.Key_Return)
                verify(TextEntry.open)
                TextEntry.setText(address)
                TextEntry.closeTextEntry(true)
            } else if (data.how === "typed") {
                mouseClick(list.addressField)
                keyClick(Qt.Key_End)
                keyClick(Qt.Key_Return)
                list.addressField.focusField()
            } else if (data.how === "click") {
                mouseClick(list.installButton)
            } else if (data.how === "press") {
                findChild(list.installButton, "pill").Accessible.pressAction()
            } else {
                list.installButton.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
            }
        }
        list.addressField.text = address
        verify(!form.busySign.visible)
        compare(list.installButton.label, "Install")
        compare(list.installButton.opacity, 1)

        list.installingKind = "catalog"
        waitForRendering(frame)
        verify(form.busySign.visible, "the busy sign turns while the add-on's server is asked")
        verify(form.busySign.running)
        compare(form.busySign.y, list.installButton.y, "on the line of the box and the button")
        verify(form.busySign.x + form.busySign.width <= form.width - 20, "inside the card")
        compare(list.installButton.label, "Installing\u2026")
        compare(list.installButton.opacity, 0.4)
        press()
        compare(frame.seen, [], "nothing is sent twice")

        // An install from the other list: this one's Install waits, without a sign of its own.
        list.installingKind = "source"
        verify(!form.busySign.visible)
        compare(list.installButton.label, "Install")
        compare(list.installButton.opacity, 0.4)
        press()
        compare(frame.seen, [])

        list.installingKind = ""
        verify(!form.busySign.visible)
        compare(list.installButton.opacity, 1)
        list.addressField.text = address
        press()
        compare(frame.seen, ["install catalog '" + address + "'"])
    }

    function test_install_data() {
        return [
            { tag: "click Install", how: "click" },
            { tag: "Return on Install", how: "return" },
            { tag: "Space on Install", how: "space" },
            { tag: "accessible press on Install", how: "press" },
            { tag: "Return typed into the box", how: "typed" },
            { tag: "a confirmed on-screen entry", how: "entry" },
        ]
    }
    function test_install(data) {
        const frame = makeFrame([builtin], { kind: "source" })
        const list = frame.list
        const typed = "  http://127.0.0.1:7001/  "
        if (data.how === "entry") {
            list.addressField.focusField()
            keyClick(Qt.Key_Return)
            verify(TextEntry.open)
            compare(TextEntry.label, "Add-on address")
            verify(!TextEntry.password)
            TextEntry.setText(typed)
            TextEntry.closeTextEntry(true)
            verify(list.addressField.focusScope.activeFocus, "the keys are back on the box")
        } else if (data.how === "typed") {
            mouseClick(list.addressField)
            verify(list.addressField.typing)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            for (const c of "http://127.0.0.1:7001/") keyClick(c)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            compare(list.addressField.text, typed)
            keyClick(Qt.Key_Return)
            verify(list.addressField.typing, "the keys stay in the box")
        } else {
            list.addressField.text = typed
            if (data.how === "click") {
                mouseClick(list.installButton)
                verify(list.installButton.activeFocus)
            } else if (data.how === "press") {
                findChild(list.installButton, "pill").Accessible.pressAction()
            } else {
                list.installButton.forceActiveFocus(Qt.TabFocusReason)
                keyClick(data.how === "return" ? Qt.Key_Return : Qt.Key_Space)
            }
        }
        // The kind and the address exactly as typed, spaces and all.
        compare(frame.seen, ["install source '" + typed + "'"])
        // The box keeps it while the outcome is out: a failing install leaves it to mend.
        compare(list.addressField.text, typed)
        // A rebuild without the add-on (another change) leaves it too.
        list.addons = [builtin, addon(7005)]
        compare(list.addressField.text, typed)
        // The add-on shows in the list: the box is emptied.
        list.addons = [builtin, addon(7005), addon(7001)]
        compare(list.addressField.text, "")
        compare(list.sentAddress, "")
    }

    function test_the_box_is_kept_or_emptied_as_the_list_shows_it() {
        const frame = makeFrame([builtin, addon(7001)])
        const list = frame.list
        // Already in the list: emptied at once.
        list.addressField.text = "http://127.0.0.1:7001/manifest.json"
        mouseClick(list.installButton)
        compare(list.addressField.text, "")
        // Changed after it was sent: what is typed now is the user's and stays.
        list.addressField.text = "http://127.0.0.1:7002"
        mouseClick(list.installButton)
        list.addressField.text = "http://127.0.0.1:7003"
        list.addons = [builtin, addon(7001), addon(7002)]
        compare(list.addressField.text, "http://127.0.0.1:7003")
        // A blank box is sent as it is (the application ignores it) and stays blank.
        list.addressField.text = "   "
        mouseClick(list.installButton)
        compare(frame.seen[frame.seen.length - 1], "install catalog '   '")
        compare(list.addressField.text, "   ")
        // A cancelled on-screen entry sends nothing and changes nothing.
        list.addressField.text = "http://127.0.0.1:7004"
        list.addressField.focusField()
        keyClick(Qt.Key_Return)
        TextEntry.setText("http://other.example")
        TextEntry.closeTextEntry(false)
        compare(list.addressField.text, "http://127.0.0.1:7004")
        compare(frame.seen.length, 3)
        // Another field's entry finishing leaves the box alone.
        TextEntry.openTextEntry("", "Search", false)
        TextEntry.setText("Dune")
        TextEntry.closeTextEntry(true)
        compare(list.addressField.text, "http://127.0.0.1:7004")
        compare(frame.seen.length, 3)
    }

    function test_a_held_return_on_install_installs_once() {
        const frame = makeFrame([builtin])
        const list = frame.list
        list.addressField.text = "http://127.0.0.1:7001"
        list.installButton.forceActiveFocus(Qt.TabFocusReason)
        testKeys.press(list.installButton, Qt.Key_Return, true)
        compare(frame.seen, [])
        testKeys.press(list.installButton, Qt.Key_Return, false)
        for (let i = 0; i < 5; ++i) testKeys.press(list.installButton, Qt.Key_Return, true)
        compare(frame.seen, ["install catalog 'http://127.0.0.1:7001'"])
        compare(frame.keysSeen, [])
    }

    // ---- a rebuild

    function test_a_rebuild_keeps_rows_focus_and_the_typed_address() {
        const frame = makeFrame(threeAddons())
        const list = frame.list
        const lastRow = list.row(2)
        removeOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        list.addressField.text = "http://half.typ"
        // The same add-ons again, as fresh rows in a fresh array.
        list.addons = threeAddons()
        verify(list.row(2) === lastRow, "the row stays")
        verify(removeOf(frame, 2).activeFocus)
        compare(list.addressField.text, "http://half.typ")
        // An add-on comes in above it: the row moves down, keeps its focus and removes by its new index.
        list.addons = [builtin, addon(7001, "<b>Bold</b> add-on"), addon(7009), addon(7002)]
        compare(list.rowCount, 4)
        verify(list.row(3) === lastRow)
        verify(removeOf(frame, 3).activeFocus)
        keyClick(Qt.Key_Return)
        compare(frame.seen, ["remove catalog 3"])
        // A new description is written into the row where it stands.
        list.addons = [builtin, addon(7001, "<b>Bold</b> add-on"), addon(7009), addon(7002, "", "Now with more")]
        verify(list.row(3) === lastRow)
        compare(lastRow.detailText.text, "Now with more\nhttp://127.0.0.1")
        verify(removeOf(frame, 3).activeFocus)
        // A list model serves as well, followed as it changes.
        const model = Qt.createQmlObject("import QtQuick; ListModel {}", frame)
        for (const row of [builtin, addon(7002)]) model.append(row)
        list.addons = model
        compare(list.rowCount, 2)
        verify(list.row(1) === lastRow)
        model.append(addon(7010))
        compare(list.rowCount, 3)
        compare(list.row(2).titleText.text, "Add-on 7010")
    }

    // ---- keys and focus

    function test_arrows_walk_the_remove_buttons_the_box_and_install() {
        const frame = makeFrame(threeAddons())
        const list = frame.list
        removeOf(frame, 1).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        verify(removeOf(frame, 2).activeFocus)
        verify(FocusState.keyboardActive)
        keyClick(Qt.Key_Down)
        verify(list.addressField.focusScope.activeFocus)
        keyClick(Qt.Key_Right)
        verify(list.installButton.activeFocus)
        keyClick(Qt.Key_Up)
        verify(removeOf(frame, 2).activeFocus)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up) // the built-in row has no stop: on to the page
        verify(removeOf(frame, 1).activeFocus)
        list.installButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Left)
        verify(list.addressField.focusScope.activeFocus)
        keyClick(Qt.Key_Down) // the next block is the page's
        keyClick(Qt.Key_Escape)
        compare(frame.keysSeen, [Qt.Key_Up, Qt.Key_Down, Qt.Key_Escape])
        // The first stop: the first "Remove", else the box.
        verify(list.focusFirst())
        verify(removeOf(frame, 1).activeFocus)
        list.addons = [builtin]
        verify(list.focusFirst())
        verify(list.addressField.focusScope.activeFocus)
    }

    function test_focus_rings_and_reports_only_under_keys() {
        const frame = makeFrame(threeAddons())
        FocusState.keyboardActive = true
        const button = removeOf(frame, 1)
        button.forceActiveFocus(Qt.TabFocusReason)
        compare(ringOf(findChild(button, "button")), 2)
        compare(findChild(findChild(button, "button"), "ring").height, 40)
        const at = button.mapToItem(null, 0, 0)
        compare(FocusState.shownX, at.x)
        compare(FocusState.shownY, at.y)
        compare(FocusState.shownHeight, 34)
        compare(FocusState.focusHeight, 34)
        const install = frame.list.installButton
        install.forceActiveFocus(Qt.TabFocusReason)
        compare(ringOf(install), 2)
        compare(FocusState.shownHeight, 42)
        compare(FocusState.shownWidth, install.width)
        FocusState.keyboardActive = false
        compare(ringOf(install), 0)
    }

    // ---- how it looks

    function test_screenshots_data() {
        return [
            { tag: "three-460", rows: 3, width: 460 },
            { tag: "three-900", rows: 3, width: 900 },
            { tag: "empty-460", rows: 0, width: 460 },
            { tag: "empty-900", rows: 0, width: 900 },
        ]
    }
    function test_screenshots(data) {
        const frame = makeFrame(data.rows ? threeAddons() : [], { width: data.width })
        FocusState.keyboardActive = true
        if (data.rows) removeOf(frame, 2).forceActiveFocus(Qt.TabFocusReason)
        else frame.list.addressField.focusField()
        wait(Theme.durationFast * 2) // the highlight's colours fade in
        const backdrop = findChild(frame, "backdrop")
        let saved = false
        verify(backdrop.grabToImage(result => { saved = result.saveToFile("/tmp/addonlist-" + data.tag + ".png") }))
        tryVerify(() => saved, 5000)
    }
}
