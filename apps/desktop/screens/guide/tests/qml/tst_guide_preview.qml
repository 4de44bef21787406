import QtQuick
import QtTest
import Nortavine

// The guide's preview pane and its pill button: the button's looks, keys, clicks and focus; the
// action labels for each preview state; the requests with the selection of the moment and once
// per press; the preview box's rectangle in `PreviewArea`; the placeholder and status label; the
// information column's lines, the "LIVE" badge and the progress bar; the player's sentence over a
// preview whose stream failed.
TestCase {
    id: testCase
    name: "GuidePreview"
    when: windowShown
    visible: true
    width: 1600
    height: 900

    Component { id: listModel; ListModel {} }
    Component { id: buttonComponent; GuidePillButton {} }
    Component { id: paneComponent; GuidePreviewPane {} }

    // A page as the pane sees it: the region, the selection and its records, the preview's state
    // and the three requests.
    Component {
        id: pageComponent
        Item {
            id: page
            property var region: ({})
            property bool previewPlaying: false
            property int previewChannel: -1
            property string previewStatus: ""
            property string previewMessage: ""
            property int selectedChannel: 0
            property int selectedProgramme: 0
            readonly property var channels: region && region.channels ? region.channels : null
            function countOf(list) {
                return !list ? 0 : list.count !== undefined ? list.count : list.length !== undefined ? list.length : 0
            }
            function rowOf(list, row) {
                if (!list || row < 0 || row >= countOf(list)) return ({})
                return list.get !== undefined ? list.get(row) : list[row]
            }
            readonly property var selectedChannelData: rowOf(channels, selectedChannel)
            readonly property var selectedProgrammeData: rowOf(selectedChannelData ? selectedChannelData.programmes : null,
                                                               selectedProgramme)
            signal watch(int channel, int programme)
            signal watchFromStart(int channel, int programme)
            signal toggleFavourite(int channel)
            function select(channel, programme) {
                selectedChannel = channel
                selectedProgramme = programme
            }
        }
    }

    // Passes on the keys no child took, so a test sees what would reach the window.
    Item {
        id: keySink
        width: testCase.width
        height: testCase.height
        property int passed: 0
        Keys.onPressed: event => { passed += 1; event.accepted = true }
    }

    SignalSpy { id: activatedSpy; signalName: "activated" }
    SignalSpy { id: watchSpy; signalName: "watch" }
    SignalSpy { id: fromStartSpy; signalName: "watchFromStart" }
    SignalSpy { id: favouriteSpy; signalName: "toggleFavourite" }

    function programme(title, extra) {
        return Object.assign({ title: title, timeText: "20:00 – 21:00", category: "", description: "",
                               progress: 0, offsetMinutes: 0, lengthMinutes: 60, hasCatchUp: false,
                               onAir: false, finished: false }, extra || {})
    }

    // Channel 0 "101 News 24" (a finished programme with catch-up, one on now at 40 %, one to
    // come); channel 1 "Film Four" without a number, a favourite with one film on now; channel 2
    // without guide entries (its placeholder cell).
    function region() {
        return {
            kind: "guide",
            channels: [
                { number: "101", name: "News 24", favourite: false, hasCatchUp: true, programmes: [
                    programme("Morning Briefing", { timeText: "18:00 – 20:00", finished: true, hasCatchUp: true,
                                                     description: "The day so far." }),
                    programme("Evening News", { category: "News", onAir: true, progress: 0.4,
                                                description: "Headlines, weather and sport." }),
                    programme("Late Edition", { timeText: "21:00 – 22:00", offsetMinutes: 60 }),
                ] },
                { number: "", name: "Film Four", favourite: true, hasCatchUp: false, programmes: [
                    programme("The Long Film", { category: "Film", onAir: true, progress: 0 }),
                ] },
                { number: "7", name: "Quiet Channel", favourite: false, hasCatchUp: false, programmes: [
                    programme("Quiet Channel", { timeText: "No guide information", lengthMinutes: 240 }),
                ] },
            ],
        }
    }

    function makePage(props) {
        const holder = createTemporaryObject(pageComponent, keySink, Object.assign({ width: 1504, height: 600 }, props || {}))
        verify(holder !== null)
        return holder
    }

    function makePane(pageProps, x, y) {
        const page = makePage(Object.assign({ region: region() }, pageProps || {}))
        const pane = createTemporaryObject(paneComponent, page, { page: page, x: x === undefined ? 48 : x,
                                                                  y: y === undefined ? 28 : y, width: 1504 })
        verify(pane !== null)
        waitForRendering(pane)
        for (const spy of [watchSpy, fromStartSpy, favouriteSpy]) {
            spy.target = page
            spy.clear()
        }
        return { page: page, pane: pane, actions: pane.infoColumn.actions }
    }

    function makeButton(props) {
        const button = createTemporaryObject(buttonComponent, keySink, Object.assign({ x: 40, y: 30 }, props || {}))
        verify(button !== null)
        activatedSpy.target = button
        activatedSpy.clear()
        waitForRendering(button)
        return button
    }

    function args(spy, i) { return Array.prototype.slice.call(spy.signalArguments[i]) }
    // Rows and texts lay out on the next polish.
    function near(a, b) { return Math.abs(a - b) < 0.001 }

    function focusAt(group, row, column) {
        FocusState.zone = "content"
        FocusState.focusGroup = group
        FocusState.focusRow = row
        FocusState.focusIndex = column
        FocusState.keyboardActive = true
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "nav"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
        PreviewArea.active = false
        PreviewArea.x = 0
        PreviewArea.y = 0
        PreviewArea.width = 0
        PreviewArea.height = 0
        keySink.passed = 0
        keySink.forceActiveFocus()
    }

    // ---- the pill button

    function test_button_geometry_data() {
        return [
            { tag: "with an icon", compact: false, icon: "play", height: 42, pad: 40, iconSize: 18, iconY: 12, font: 14 },
            { tag: "without an icon", compact: false, icon: "", height: 42, pad: 40, iconSize: 0, iconY: 0, font: 14 },
            { tag: "compact with an icon", compact: true, icon: "back", height: 34, pad: 28, iconSize: 15, iconY: 9.5, font: 13 },
            { tag: "compact without an icon", compact: true, icon: "", height: 34, pad: 28, iconSize: 0, iconY: 0, font: 13 },
        ]
    }
    function test_button_geometry(data) {
        const button = makeButton({ label: "Earlier", iconName: data.icon, compact: data.compact })
        const caption = findChild(button, "caption")
        const icon = findChild(button, "icon")
        const glyph = findChild(icon, "glyph")
        compare(button.height, data.height)
        compare(caption.font.pixelSize, data.font)
        const content = (data.iconSize > 0 ? data.iconSize + 8 : 0) + caption.implicitWidth
        fuzzyCompare(button.width, content + data.pad, 0.001)
        compare(icon.visible, data.icon !== "")
        if (data.icon !== "") {
            compare(glyph.size, data.iconSize)
            compare(glyph.y, data.iconY)
            compare(glyph.name, data.icon)
            // The icon and label are centred as one group: half the padding on either side.
            const iconX = icon.mapToItem(button, 0, 0).x
            fuzzyCompare(iconX, data.pad / 2, 0.51)
            fuzzyCompare(caption.mapToItem(button, 0, 0).x, iconX + data.iconSize + 8, 0.001)
        } else {
            fuzzyCompare(caption.mapToItem(button, 0, 0).x, data.pad / 2, 0.51)
        }
        const ring = findChild(button, "ring")
        compare([ring.x, ring.y, ring.width, ring.height], [-3, -3, button.width + 6, data.height + 6])
    }

    function test_button_looks_data() {
        return [
            { tag: "primary", kind: "primary", fill: true, border: 0 },
            { tag: "secondary", kind: "secondary", body: "#14ffffff", border: 1 },
            { tag: "selected", kind: "selected", body: "text", border: 0 },
        ]
    }
    function test_button_looks(data) {
        const button = makeButton({ label: "Watch live", iconName: "play", kind: data.kind })
        const body = findChild(button, "body")
        compare(findChild(button, "accentFill").visible, !!data.fill)
        compare(body.border.width, data.border)
        if (data.body === "text")
            verify(Qt.colorEqual(body.color, Theme.text))
        else if (data.body)
            verify(Qt.colorEqual(body.color, data.body), String(body.color))
        const glow = findChild(button, "glow")
        fuzzyCompare(glow.color.a, 0.45, 0.003)
        verify(Qt.colorEqual(Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 1), Theme.accent))
        compare(glow.blur, 0)
    }

    function test_button_hover() {
        const primary = makeButton({ label: "Watch live", kind: "primary" })
        mouseMove(primary, primary.width / 2, primary.height / 2)
        tryCompare(findChild(primary, "glow"), "blur", 18)
        const plain = makeButton({ label: "From start", kind: "secondary", y: 120 })
        mouseMove(plain, plain.width / 2, plain.height / 2)
        tryVerify(() => Qt.colorEqual(findChild(plain, "body").color, "#24ffffff"))
        compare(findChild(plain, "glow").blur, 0)
        mouseMove(keySink, 5, 5)
        tryCompare(findChild(primary, "glow"), "blur", 0)
    }

    function test_button_keys_act_once_per_press_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter },
            { tag: "Space", key: Qt.Key_Space },
        ]
    }
    function test_button_keys_act_once_per_press(data) {
        const button = makeButton({ label: "Watch live" })
        button.forceActiveFocus()
        testKeys.press(button, data.key, false)
        compare(activatedSpy.count, 1)
        // A held key's repeats do nothing and go no further.
        for (let i = 0; i < 5; ++i)
            testKeys.press(button, data.key, true)
        compare(activatedSpy.count, 1)
        compare(keySink.passed, 0)
        testKeys.press(button, data.key, false)
        compare(activatedSpy.count, 2)
    }

    function test_button_other_keys_travel_on() {
        const button = makeButton({ label: "Watch live" })
        button.forceActiveFocus()
        for (const key of [Qt.Key_Down, Qt.Key_Right, Qt.Key_Escape, Qt.Key_A])
            keyClick(key)
        compare(keySink.passed, 4)
        compare(activatedSpy.count, 0)
    }

    function test_button_key_held_from_before_does_nothing() {
        const second = makeButton({ label: "Later", x: 300 })
        const secondSpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'activated' }", testCase)
        secondSpy.target = second
        const first = makeButton({ label: "Earlier" })
        first.forceActiveFocus()
        testKeys.press(first, Qt.Key_Return, false)
        compare(activatedSpy.count, 1)
        // The focus moves on while Return is still held: its repeats reach the next button.
        second.forceActiveFocus()
        testKeys.press(second, Qt.Key_Return, true)
        testKeys.press(second, Qt.Key_Return, true)
        compare(secondSpy.count, 0)
        compare(activatedSpy.count, 1)
    }

    function test_button_click_leaves_keyboard_mode() {
        const button = makeButton({ label: "From start" })
        FocusState.keyboardActive = true
        const shown = FocusState.shownSerial
        const written = FocusState.focusSerial
        mouseClick(button)
        compare(activatedSpy.count, 1)
        compare(FocusState.keyboardActive, false)
        verify(button.activeFocus)
        compare(button.ringShown, false)
        compare(findChild(button, "ring").border.width, 0)
        // The highlight is written, but not the one the lists follow.
        verify(FocusState.focusSerial !== written)
        compare(FocusState.shownSerial, shown)
        const corner = button.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [corner.x, corner.y, button.width, 42])
        // Return after the click acts without showing a ring.
        keyClick(Qt.Key_Return)
        compare(activatedSpy.count, 2)
        compare(FocusState.keyboardActive, false)
    }

    function test_button_accessible_press() {
        const button = makeButton({ label: "Favourite" })
        const body = findChild(button, "body")
        compare(body.Accessible.name, "Favourite")
        compare(body.Accessible.role, Accessible.Button)
        body.Accessible.pressAction()
        compare(activatedSpy.count, 1)
    }

    function test_button_disabled_ignores_everything() {
        const button = makeButton({ label: "Later", iconName: "forward", compact: true, enabled: false })
        compare(button.opacity, 0.4)
        verify(findChild(button, "icon").visible)
        mouseClick(button)
        findChild(button, "body").Accessible.pressAction()
        button.forceActiveFocus()
        verify(!button.activeFocus)
        testKeys.press(button, Qt.Key_Return, false)
        compare(activatedSpy.count, 0)
        // Named by the focus position while disabled: no focus; enabled again: it takes it.
        focusAt(2, 0, 2)
        button.focusGroup = 2
        button.focusColumn = 2
        verify(!button.activeFocus)
        button.enabled = true
        compare(button.opacity, 1)
        verify(button.activeFocus)
    }

    function test_button_follows_the_focus_position() {
        const button = makeButton({ label: "Now", focusGroup: 2, focusRow: 0, focusColumn: 1 })
        // The position alone, without keys in use, takes nothing.
        FocusState.zone = "content"
        FocusState.focusGroup = 2
        FocusState.focusIndex = 1
        verify(!button.activeFocus)
        const shown = FocusState.shownSerial
        FocusState.keyboardActive = true
        verify(button.activeFocus)
        verify(button.ringShown)
        compare(findChild(button, "ring").border.width, 2)
        // With keys in use the followed copy is reported too.
        compare(FocusState.shownSerial, shown + 1)
        const corner = button.mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight],
                [corner.x, corner.y, button.width, 42])
        // Another position elsewhere takes the focus away; coming back takes it again.
        keySink.forceActiveFocus()
        focusAt(3, 0, 0)
        verify(!button.activeFocus)
        focusAt(2, 0, 1)
        verify(button.activeFocus)
        // A button made while the position names it takes the focus at once.
        const other = makeButton({ label: "Later", compact: true, focusGroup: 4, focusRow: 0, focusColumn: 0 })
        verify(!other.activeFocus)
        focusAt(4, 0, 0)
        verify(other.activeFocus)
        compare(FocusState.shownHeight, 34)
        const made = makeButton({ label: "More channels", focusGroup: 4, focusRow: 0, focusColumn: 0, y: 200 })
        verify(made.activeFocus)
    }

    // ---- the actions

    function test_action_labels_data() {
        return [
            { tag: "nothing plays, on now", playing: false, previewChannel: -1, sel: [0, 1], primary: "Watch live" },
            { tag: "nothing plays, finished", playing: false, previewChannel: -1, sel: [0, 0], primary: "Watch" },
            { tag: "this channel plays, on now", playing: true, previewChannel: 0, sel: [0, 1], primary: "Fullscreen" },
            { tag: "this channel plays, to come", playing: true, previewChannel: 0, sel: [0, 2], primary: "Fullscreen" },
            { tag: "this channel plays, finished", playing: true, previewChannel: 0, sel: [0, 0], primary: "Watch" },
            { tag: "another channel plays", playing: true, previewChannel: 0, sel: [1, 0], primary: "Watch live" },
            { tag: "the index matches, nothing plays", playing: false, previewChannel: 0, sel: [0, 1], primary: "Watch live" },
            { tag: "no such channel", playing: true, previewChannel: 0, sel: [9, 0], primary: "Watch live" },
            { tag: "no such programme", playing: true, previewChannel: 0, sel: [0, 9], primary: "Fullscreen" },
            { tag: "this channel's stream stopped, on now", playing: true, previewChannel: 0, sel: [0, 1],
              message: "This stream has ended.", primary: "Watch live" },
            { tag: "this channel's stream stopped, finished", playing: true, previewChannel: 0, sel: [0, 0],
              message: "This video couldn't be opened.", primary: "Watch" },
        ]
    }
    function test_action_labels(data) {
        const t = makePane({ previewPlaying: data.playing, previewChannel: data.previewChannel,
                             previewMessage: data.message || "" })
        t.page.select(data.sel[0], data.sel[1])
        compare(t.actions.watchButton.label, data.primary)
        compare(findChild(t.actions.watchButton, "body").Accessible.name, data.primary)
        compare(t.actions.fromStartButton.label, "From start")
        compare(findChild(t.actions.watchButton, "glyph").name, "play")
    }

    function test_actions_follow_the_preview_and_selection() {
        const t = makePane({ previewPlaying: true, previewChannel: 0 })
        t.page.select(0, 1)
        compare(t.actions.watchButton.label, "Fullscreen")
        t.page.select(0, 0)
        compare(t.actions.watchButton.label, "Watch")
        t.page.select(0, 1)
        t.page.previewPlaying = false
        compare(t.actions.watchButton.label, "Watch live")
        t.page.previewPlaying = true
        t.page.previewChannel = 1
        compare(t.actions.watchButton.label, "Watch live")
    }

    // A finished programme that cannot be replayed offers its channel live, never a Watch that
    // can only say it cannot: the request names the index past the row's programmes.
    function test_finished_without_catch_up_offers_the_channel() {
        const t = makePane()
        const next = region()
        next.channels[0].programmes[0].hasCatchUp = false
        t.page.region = next
        t.page.select(0, 0)
        compare(t.actions.watchButton.label, "Watch live")
        mouseClick(t.actions.watchButton)
        compare(watchSpy.count, 1)
        compare(args(watchSpy, 0), [0, 3])
        // The channel plays in the preview: the same action opens the player.
        t.page.previewPlaying = true
        t.page.previewChannel = 0
        compare(t.actions.watchButton.label, "Fullscreen")
        // With its replay back, Watch names the programme itself.
        t.page.region = region()
        compare(t.actions.watchButton.label, "Watch")
        mouseClick(t.actions.watchButton)
        compare(args(watchSpy, 1), [0, 0])
    }

    function test_favourite_button_follows_the_channel() {
        const t = makePane()
        const fav = t.actions.favouriteButton
        const body = findChild(fav, "body")
        const glyph = findChild(fav, "glyph")
        const caption = findChild(fav, "caption")
        compare(fav.label, "Add to favourites")
        compare(body.border.width, 1)
        verify(Qt.colorEqual(body.color, "#14ffffff"))
        verify(Qt.colorEqual(glyph.color, Theme.text))
        verify(Qt.colorEqual(caption.color, Theme.text))
        compare(glyph.name, "star")
        // Channel 1 is a favourite: dark star and label on a body of the text colour, no border;
        // the shorter label moves nothing before it.
        t.page.select(1, 0)
        compare(fav.label, "Favourite")
        compare(body.border.width, 0)
        tryVerify(() => Qt.colorEqual(body.color, Theme.text))
        verify(Qt.colorEqual(glyph.color, "#0b0c10"))
        verify(Qt.colorEqual(caption.color, "#0b0c10"))
        compare(glyph.name, "star")
        tryVerify(() => near(fav.x, t.actions.watchButton.width + t.actions.fromStartButton.width + 20))
        // The same channel's flag changed by a new region changes the button at once.
        const next = region()
        next.channels[1].favourite = false
        t.page.region = next
        compare(fav.label, "Add to favourites")
    }

    function test_action_row_layout() {
        const t = makePane({ previewPlaying: true, previewChannel: 0 })
        const a = t.actions
        t.page.select(0, 2)
        const wide = a.watchButton.width
        for (const b of [a.watchButton, a.fromStartButton, a.favouriteButton])
            fuzzyCompare(b.width, 18 + 8 + findChild(b, "caption").implicitWidth + 40, 0.001)
        compare(a.watchButton.x, 0)
        tryVerify(() => near(a.fromStartButton.x, a.watchButton.width + 10))
        tryVerify(() => near(a.favouriteButton.x, a.watchButton.width + a.fromStartButton.width + 20))
        // "Fullscreen" to "Watch live" widens the first button and pushes the others.
        t.page.previewPlaying = false
        verify(a.watchButton.width !== wide)
        tryVerify(() => near(a.fromStartButton.x, a.watchButton.width + 10))
        tryVerify(() => near(a.favouriteButton.x, a.watchButton.width + a.fromStartButton.width + 20))
        // A column too narrow for the labels (the 860 px window): the last actions show their icon
        // alone, round, keeping their labels as accessible names, and the row fits the column.
        const info = t.pane.infoColumn
        for (const paneWidth of [860 - 96, 740, 600]) {
            t.pane.width = paneWidth
            waitForRendering(t.pane)
            verify(a.iconOnlyCount > 0, String(paneWidth))
            verify(a.width <= info.width + 0.5, paneWidth + ": " + a.width + " > " + info.width)
            const buttons = [a.watchButton, a.fromStartButton, a.favouriteButton]
            for (let i = 0; i < 3; ++i) {
                const iconOnly = i >= 3 - a.iconOnlyCount
                compare(findChild(buttons[i], "caption").visible, !iconOnly, paneWidth + " button " + i)
                if (iconOnly) compare(buttons[i].width, 42)
            }
        }
        compare(a.favouriteButton.label, "Add to favourites")
        t.pane.width = 1504
        waitForRendering(t.pane)
        compare(a.iconOnlyCount, 0)
        // The row is the column's last cell, 42 high, within the 236 px pane.
        const bottom = a.mapToItem(t.pane, 0, 0).y + a.height
        verify(bottom <= 236, String(bottom))
    }

    function test_actions_raise_requests_with_the_selection_data() {
        return [
            { tag: "watch", button: "watchButton", spy: "watch", args: [1, 0] },
            { tag: "from start", button: "fromStartButton", spy: "fromStart", args: [1, 0] },
            { tag: "favourite", button: "favouriteButton", spy: "favourite", args: [1] },
        ]
    }
    function test_actions_raise_requests_with_the_selection(data) {
        const t = makePane()
        const spy = data.spy === "watch" ? watchSpy : data.spy === "fromStart" ? fromStartSpy : favouriteSpy
        const button = t.actions[data.button]
        t.page.select(1, 0)
        mouseClick(button)
        compare(spy.count, 1)
        compare(args(spy, 0), data.args)
        // Keys act with the selection as it is at that moment.
        t.page.select(2, 0)
        button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(spy.count, 2)
        compare(spy.signalArguments[1][0], 2)
        // A selection with no row still raises the request with its indices.
        t.page.select(7, 4)
        findChild(button, "body").Accessible.pressAction()
        compare(spy.count, 3)
        compare(args(spy, 2), data.spy === "favourite" ? [7] : [7, 4])
        // The other two requests stay untouched.
        compare(watchSpy.count + fromStartSpy.count + favouriteSpy.count, 3)
    }

    function test_held_return_starts_one_watch() {
        const t = makePane({ previewPlaying: true, previewChannel: 0 })
        t.page.select(0, 1)
        focusAt(0, 0, 0)
        verify(t.actions.watchButton.activeFocus)
        testKeys.press(t.actions.watchButton, Qt.Key_Return, false)
        for (let i = 0; i < 8; ++i)
            testKeys.press(t.actions.watchButton, Qt.Key_Return, true)
        compare(watchSpy.count, 1)
        compare(args(watchSpy, 0), [0, 1])
        compare(keySink.passed, 0)
    }

    function test_actions_follow_the_focus_position() {
        const t = makePane()
        const a = t.actions
        focusAt(0, 0, 2)
        verify(a.favouriteButton.activeFocus)
        const corner = a.favouriteButton.mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight],
                [corner.x, corner.y, a.favouriteButton.width, 42])
        focusAt(0, 0, 1)
        verify(a.fromStartButton.activeFocus)
        focusAt(0, 0, 0)
        verify(a.watchButton.activeFocus)
        // A favourite reloads the region; the button the position names keeps the focus.
        focusAt(0, 0, 2)
        keyClick(Qt.Key_Return)
        compare(favouriteSpy.count, 1)
        const next = region()
        next.channels[0].favourite = true
        t.page.region = next
        verify(a.favouriteButton.activeFocus)
        compare(a.favouriteButton.label, "Favourite")
    }

    // ---- the preview box

    function test_preview_area_is_the_box_in_the_window() {
        const t = makePane({}, 48, 28)
        const box = t.pane.previewBox
        const corner = box.mapToItem(null, 0, 0)
        compare([PreviewArea.x, PreviewArea.y, PreviewArea.width, PreviewArea.height], [corner.x, corner.y, 420, 236])
        compare([box.width, box.height], [420, 236])
        // The page moves (a resize of the window, another navigation layout): the area follows.
        t.page.x = 30
        t.page.y = 50
        // Moves are told once per turn of the event loop, where the box ends up.
        const moved = box.mapToItem(null, 0, 0)
        tryVerify(() => PreviewArea.x === moved.x && PreviewArea.y === moved.y)
        compare([PreviewArea.x, PreviewArea.y], [corner.x + 30, corner.y + 50])
        t.pane.x = 100
        tryCompare(PreviewArea, "x", box.mapToItem(null, 0, 0).x)
        compare([PreviewArea.width, PreviewArea.height], [420, 236])
        // Something else writes the area: publishing again puts the box's back.
        PreviewArea.x = 0
        t.pane.publishPreviewArea()
        compare(PreviewArea.x, box.mapToItem(null, 0, 0).x)
    }

    // The page goes (the player opens, another page shows) while the items above it stay and
    // move: the box it held says nothing more, and no error comes of it.
    Component {
        id: boxHolderComponent
        Item {
            property alias slot: slot
            Loader {
                id: slot
                active: true
                sourceComponent: GuidePreviewBox {}
            }
        }
    }
    function test_preview_area_left_alone_once_the_box_is_gone() {
        failOnWarning(/./)
        const holder = createTemporaryObject(boxHolderComponent, keySink, { x: 10, y: 10 })
        verify(holder !== null)
        tryVerify(() => PreviewArea.width === 420)
        const placed = PreviewArea.x
        holder.slot.active = false
        holder.x = 200
        holder.y = 300
        wait(0) // the calls put off to the next turn run
        waitForRendering(holder)
        compare(PreviewArea.x, placed)
        // A box made anew follows its ancestors again.
        holder.slot.active = true
        tryVerify(() => PreviewArea.x === holder.slot.item.mapToItem(null, 0, 0).x)
        holder.x = 40
        tryVerify(() => PreviewArea.x === holder.slot.item.mapToItem(null, 0, 0).x)
    }

    function test_placeholder_while_nothing_plays() {
        const t = makePane()
        const box = t.pane.previewBox
        const placeholder = findChild(box, "guidePreviewPlaceholder")
        verify(placeholder !== null)
        compare(findChild(box, "guidePreviewStatus"), null)
        verify(Qt.colorEqual(box.color, Theme.surface))
        compare([box.radius, box.border.width], [12, 1])
        verify(Qt.colorEqual(box.border.color, "#14ffffff"))
        const icon = findChild(placeholder, "placeholderIcon")
        const hint = findChild(placeholder, "placeholderText")
        compare(hint.text, "Choose a channel to preview it here")
        compare(hint.textFormat, Text.PlainText)
        compare([icon.name, icon.size, icon.x], ["live", 30, 195])
        verify(Qt.colorEqual(icon.color, Theme.textMuted))
        verify(Qt.colorEqual(hint.color, Theme.textMuted))
        // Icon and text are one group, centred up and down: the text 40 below the icon's top.
        compare(hint.y, icon.y + 40)
        fuzzyCompare(icon.y, 236 - (hint.y + hint.height), 0.001)
        compare(hint.horizontalAlignment, Text.AlignHCenter)
        compare(hint.width, 420)
    }

    function test_status_label_while_a_preview_plays() {
        const t = makePane({ previewStatus: "News 24" })
        const box = t.pane.previewBox
        t.page.previewPlaying = true
        tryVerify(() => findChild(box, "guidePreviewPlaceholder") === null)
        const label = findChild(box, "statusText")
        verify(label !== null)
        compare(label.text, "● News 24")
        compare(label.textFormat, Text.PlainText)
        compare(label.Accessible.name, "● News 24")
        compare(box.color.a, 0)
        compare(box.border.width, 1)
        const labelBox = findChild(box, "statusBox")
        compare([labelBox.x, labelBox.y, labelBox.height], [10, 200, 26])
        fuzzyCompare(labelBox.width, label.implicitWidth + 20, 0.001)
        fuzzyCompare(label.x, 10, 0.001)
        // The title follows; an empty one leaves the mark alone.
        t.page.previewStatus = ""
        compare(label.text, "● ")
        fuzzyCompare(labelBox.width, label.implicitWidth + 20, 0.001)
        // A title too long for the box is elided to it.
        t.page.previewStatus = "A channel with a very long name that goes on and on past the edge of the preview box"
        compare(labelBox.width, 400)
        compare(label.width, 380)
        compare(label.x, 10)
        verify(label.truncated)
        // Stopping brings a fresh placeholder back.
        t.page.previewPlaying = false
        verify(findChild(box, "guidePreviewPlaceholder") !== null)
        tryVerify(() => findChild(box, "guidePreviewStatus") === null)
        verify(Qt.colorEqual(box.color, Theme.surface))
    }

    function test_message_over_a_preview_that_failed() {
        const sentence = "This video couldn't be opened."
        const t = makePane({ previewStatus: "News 24", previewMessage: sentence })
        const box = t.pane.previewBox
        compare(findChild(box, "guidePreviewMessage"), null, "nothing plays: the placeholder alone")
        t.page.previewPlaying = true
        tryVerify(() => findChild(box, "guidePreviewMessage") !== null)
        const text = findChild(box, "messageText")
        const plate = findChild(box, "messagePlate")
        compare(text.text, sentence)
        compare(text.textFormat, Text.PlainText)
        compare(text.Accessible.name, sentence)
        verify(!text.truncated)
        compare(findChild(box, "statusText").text, "● News 24", "the status line stays")
        // Centred across the box, above the status line.
        fuzzyCompare(plate.x + plate.width / 2, box.width / 2, 0.5)
        verify(plate.y > 0)
        verify(plate.y + plate.height <= findChild(box, "statusBox").y)
        // A long sentence wraps inside the box.
        t.page.previewMessage = "The video couldn't be shown, and this is a much longer sentence than any the player says today."
        verify(plate.width <= box.width)
        verify(text.lineCount > 1)
        // The channel plays again: the message goes.
        t.page.previewMessage = ""
        tryVerify(() => findChild(box, "guidePreviewMessage") === null)
    }

    // ---- the information column

    function test_information_lines_data() {
        return [
            { tag: "number and category", sel: [0, 1], channel: "101  ·  News 24", title: "Evening News",
              time: "20:00 – 21:00  ·  News", description: "Headlines, weather and sport." },
            { tag: "no category", sel: [0, 2], channel: "101  ·  News 24", title: "Late Edition",
              time: "21:00 – 22:00", description: "" },
            { tag: "no number", sel: [1, 0], channel: "Film Four", title: "The Long Film",
              time: "20:00 – 21:00  ·  Film", description: "" },
            { tag: "no guide entries", sel: [2, 0], channel: "7  ·  Quiet Channel", title: "Quiet Channel",
              time: "No guide information", description: "" },
            { tag: "no such programme", sel: [0, 5], channel: "101  ·  News 24", title: "", time: "", description: "" },
            { tag: "no such channel", sel: [8, 0], channel: "", title: "", time: "", description: "" },
        ]
    }
    function test_information_lines(data) {
        const t = makePane()
        t.page.select(data.sel[0], data.sel[1])
        const info = t.pane.infoColumn
        for (const [name, want] of [["channelLine", data.channel], ["title", data.title], ["timeLine", data.time],
                                    ["description", data.description]]) {
            const item = findChild(info, name)
            compare(item.text, want, name)
            compare(item.textFormat, Text.PlainText, name)
            compare(item.Accessible.name, want, name)
        }
    }

    function test_outside_text_stays_plain() {
        const r = region()
        r.channels[0].name = "<b>Bold</b> & Co"
        r.channels[0].programmes[1].title = "<i>Title</i>"
        const t = makePane({ region: r })
        t.page.select(0, 1)
        const info = t.pane.infoColumn
        compare(findChild(info, "channelLine").text, "101  ·  <b>Bold</b> & Co")
        compare(findChild(info, "title").text, "<i>Title</i>")
        compare(findChild(info, "title").textFormat, Text.PlainText)
    }

    function test_information_texts_fit_their_cells() {
        const r = region()
        r.channels[0].programmes[1].title = "A title far too long for one line of the information column, ".repeat(3)
        r.channels[0].programmes[1].description = "A description that runs on for many lines. ".repeat(40)
        r.channels[0].programmes[1].timeText = "20:00 – 21:00 and a great deal more text here"
        r.channels[0].programmes[1].category = "A category a provider wrote out at length, ".repeat(7)
        const t = makePane({ region: r })
        t.pane.width = 900
        t.page.select(0, 1)
        const info = t.pane.infoColumn
        const title = findChild(info, "title")
        const description = findChild(info, "description")
        const timeLine = findChild(info, "timeLine")
        compare(title.width, t.pane.infoColumnWidth)
        verify(title.truncated)
        compare(description.height, 60)
        verify(description.truncated)
        compare(description.wrapMode, Text.WordWrap)
        // The time line ends within the column, after the "LIVE" badge, a long category cut short.
        verify(timeLine.truncated)
        const timeEnd = timeLine.mapToItem(info, 0, 0).x + timeLine.width
        verify(timeEnd <= t.pane.infoColumnWidth + 0.5, "the time line ends at " + timeEnd)
        verify(timeLine.text.startsWith("20:00 – 21:00"))
        compare(title.font.pixelSize, 26)
        fuzzyCompare(title.font.letterSpacing, -0.4, 0.02)
        // The action row stays within the pane.
        const a = t.actions
        verify(a.mapToItem(t.pane, 0, 0).y + a.height <= 236)
    }

    function test_live_badge_and_progress_bar() {
        const t = makePane()
        const info = t.pane.infoColumn
        // On now: the badge before the time line, the bar under it at 40 %.
        t.page.select(0, 1)
        const badge = findChild(info, "guideLiveBadge")
        const bar = findChild(info, "guideLiveProgressBar")
        verify(badge !== null && bar !== null)
        const text = findChild(badge, "liveText")
        compare(text.text, "LIVE")
        compare(badge.height, 20)
        fuzzyCompare(badge.width, text.implicitWidth + 14, 0.001)
        fuzzyCompare(text.x, 7, 0.001)
        verify(Qt.colorEqual(badge.color, Theme.accent))
        verify(Qt.colorEqual(text.color, Theme.accentText))
        const timeLine = findChild(info, "timeLine")
        tryVerify(() => near(timeLine.mapToItem(info, 0, 0).x, badge.width + 10))
        compare([bar.width, bar.height], [360, 4])
        verify(Qt.colorEqual(bar.color, "#14ffffff"))
        fuzzyCompare(findChild(bar, "progressFill").width, 144, 0.001)
        const description = findChild(info, "description")
        const withBar = description.mapToItem(info, 0, 0).y
        // Just begun: a bare track.
        t.page.select(1, 0)
        fuzzyCompare(findChild(findChild(info, "guideLiveProgressBar"), "progressFill").width, 0, 0.001)
        // Finished or to come: neither exists, the time line starts at the column's edge and the
        // description moves up by the bar and a gap.
        for (const sel of [[0, 0], [0, 2], [2, 0]]) {
            t.page.select(sel[0], sel[1])
            tryVerify(() => findChild(info, "guideLiveBadge") === null)
            tryVerify(() => findChild(info, "guideLiveProgressBar") === null)
            tryVerify(() => timeLine.mapToItem(info, 0, 0).x === 0)
        }
        const timeRow = findChild(info, "timeRow")
        tryVerify(() => near(description.mapToItem(info, 0, 0).y, withBar - 10 - (20 - timeRow.height)))
        // A narrow column gives a track as wide as the column.
        t.page.select(0, 1)
        t.pane.width = 420 + 24 + 300
        compare(findChild(info, "guideLiveProgressBar").width, 300)
        fuzzyCompare(findChild(info, "progressFill").width, 120, 0.001)
    }

    function test_skin_change_recolours_the_pane() {
        const t = makePane()
        const before = { accent: Theme.accent, text: Theme.text, muted: Theme.textMuted, surface: Theme.surface,
                         accentText: Theme.accentText }
        t.page.select(0, 1)
        Theme.accent = "#ff3366"
        Theme.text = "#eeeeee"
        Theme.textMuted = "#888888"
        Theme.surface = "#202020"
        Theme.accentText = "#111111"
        try {
            const info = t.pane.infoColumn
            verify(Qt.colorEqual(findChild(info, "guideLiveBadge").color, "#ff3366"))
            verify(Qt.colorEqual(findChild(info, "liveText").color, "#111111"))
            verify(Qt.colorEqual(findChild(info, "progressFill").color, "#ff3366"))
            verify(Qt.colorEqual(findChild(info, "guideLiveProgressBar").color, "#14ffffff"))
            verify(Qt.colorEqual(findChild(info, "title").color, "#eeeeee"))
            verify(Qt.colorEqual(findChild(info, "channelLine").color, "#888888"))
            verify(Qt.colorEqual(t.pane.previewBox.color, "#202020"))
            verify(Qt.colorEqual(findChild(t.pane.previewBox, "placeholderIcon").color, "#888888"))
            verify(Qt.colorEqual(findChild(t.actions.watchButton, "glyph").color, "#111111"))
            verify(Qt.colorEqual(findChild(t.actions.fromStartButton, "glyph").color, "#eeeeee"))
            verify(Qt.colorEqual(findChild(t.actions.favouriteButton, "glyph").color, "#eeeeee"))
        } finally {
            Theme.accent = before.accent
            Theme.text = before.text
            Theme.textMuted = before.muted
            Theme.surface = before.surface
            Theme.accentText = before.accentText
        }
    }
}
