import QtQuick
import QtTest
import Nortavine

// The appearance page: each choice raises its frame signal with its row, id or mode; the current
// value and a value already sent (a second press before the settings follow) send nothing; a
// held Return acts once; the marking follows the settings alone; the texts, the notice and the
// group sizes; and, in the real frame, the focus order by Tab with each control's report.
TestCase {
    id: testCase
    name: "AppearancePage"
    when: windowShown
    visible: true
    width: 1000
    height: 800

    Component {
        id: frameComponent
        // The part of the frame the page sees: its state, its width and the requests, recorded.
        Item {
            id: fakeFrame
            property var settingsState: ({})
            readonly property real contentWidth: Math.min(width, 900)
            property var calls: []
            readonly property alias page: page
            signal chooseSkin(int row)
            signal chooseCardSize(string sizeId)
            signal setFullscreen(bool on)
            onChooseSkin: row => calls = calls.concat([["chooseSkin", row]])
            onChooseCardSize: sizeId => calls = calls.concat([["chooseCardSize", sizeId]])
            onSetFullscreen: on => calls = calls.concat([["setFullscreen", on]])
            width: testCase.width
            height: testCase.height
            AppearancePage {
                id: page
                frame: fakeFrame
                width: fakeFrame.contentWidth
            }
        }
    }

    Component {
        id: realFrameComponent
        SettingsFrame {
            width: testCase.width
            height: testCase.height
        }
    }

    function state(extra) {
        const s = { skins: ["Starter", "Sidebar"], skinIndex: 0, cardSize: "medium", displayFullScreen: false,
                    preferencesAvailable: true, signedIn: true }
        for (const name in extra || {}) s[name] = extra[name]
        return s
    }

    function makeFrame(extra) {
        const frame = createTemporaryObject(frameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = state(extra)
        waitForRendering(frame)
        return frame
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.holdRect = false
    }

    // The control a row of the tables names.
    function control(page, name) {
        if (name === "window") return page.windowButton
        if (name === "fullScreen") return page.fullScreenButton
        const [kind, i] = name.split(" ")
        return kind === "skin" ? page.skinChip(Number(i)) : page.cardSizeChip(Number(i))
    }

    function activate(item, how) {
        if (how === "click") {
            mouseClick(item)
            return
        }
        item.forceActiveFocus()
        keyClick(how === "space" ? Qt.Key_Space : Qt.Key_Return)
    }

    // ---- what each choice sends

    function test_each_choice_sends_its_value_data() {
        return [
            { tag: "second skin by Return", name: "skin 1", how: "return", call: ["chooseSkin", 1] },
            { tag: "third skin by a click", name: "skin 2", how: "click", skins: ["Starter", "Sidebar", "Night"],
              call: ["chooseSkin", 2] },
            { tag: "the skin row, not its name", name: "skin 1", how: "space", skins: ["Starter", "Starter"],
              call: ["chooseSkin", 1] },
            { tag: "a skin while none is marked", name: "skin 0", how: "return", skinIndex: -1,
              call: ["chooseSkin", 0] },
            { tag: "full screen", name: "fullScreen", how: "return", call: ["setFullscreen", true] },
            { tag: "window from full screen", name: "window", how: "click", full: true, call: ["setFullscreen", false] },
            { tag: "extra small", name: "size 0", how: "space", call: ["chooseCardSize", "extra-small"] },
            { tag: "small", name: "size 1", how: "click", call: ["chooseCardSize", "small"] },
            { tag: "large", name: "size 3", how: "return", call: ["chooseCardSize", "large"] },
            { tag: "a size the settings do not know", name: "size 2", how: "return", cardSize: "Medium",
              call: ["chooseCardSize", "medium"] },
        ]
    }
    function test_each_choice_sends_its_value(data) {
        const extra = {}
        if (data.skins) extra.skins = data.skins
        if (data.skinIndex !== undefined) extra.skinIndex = data.skinIndex
        if (data.full) extra.displayFullScreen = true
        if (data.cardSize !== undefined) extra.cardSize = data.cardSize
        const frame = makeFrame(extra)
        activate(control(frame.page, data.name), data.how)
        compare(frame.calls, [data.call])
    }

    function test_the_current_value_sends_nothing_data() {
        return [
            { tag: "current skin, Return", name: "skin 0", how: "return" },
            { tag: "current skin, click", name: "skin 0", how: "click" },
            { tag: "window while windowed", name: "window", how: "return" },
            { tag: "full screen while full screen", name: "fullScreen", how: "click", full: true },
            { tag: "current size", name: "size 2", how: "space" },
        ]
    }
    function test_the_current_value_sends_nothing(data) {
        const frame = makeFrame(data.full ? { displayFullScreen: true } : {})
        activate(control(frame.page, data.name), data.how)
        compare(frame.calls, [])
    }

    // Two presses before the settings follow send once; a fresh state that still shows the old
    // value lets the choice go again (the controller may have refused it, or not rebuilt the
    // settings at all).
    function test_a_double_activation_acts_once_data() {
        return [
            { tag: "skin, two Returns", name: "skin 1", how: "return", call: ["chooseSkin", 1] },
            { tag: "full screen, two clicks", name: "fullScreen", how: "click", call: ["setFullscreen", true] },
            { tag: "size, two Spaces", name: "size 0", how: "space", call: ["chooseCardSize", "extra-small"] },
        ]
    }
    function test_a_double_activation_acts_once(data) {
        const frame = makeFrame({})
        const item = control(frame.page, data.name)
        activate(item, data.how)
        activate(item, data.how)
        compare(frame.calls, [data.call])
        frame.settingsState = state({})
        activate(item, data.how)
        compare(frame.calls, [data.call, data.call])
    }

    // Without a fresh state (a refusal that rebuilds nothing) the value sent stops counting as on
    // its way after the wait.
    function test_the_wait_for_an_answer_runs_out() {
        const frame = makeFrame({})
        const page = frame.page
        activate(page.fullScreenButton, "return")
        activate(page.fullScreenButton, "return")
        compare(frame.calls, [["setFullscreen", true]])
        // A shorter wait from here on, so the test need not sit out the 2 s.
        page.answerWait = 50
        tryCompare(page, "pendingDisplayMode", 0, 3000)
        activate(page.fullScreenButton, "return")
        compare(frame.calls, [["setFullscreen", true], ["setFullscreen", true]])
        compare(AppearancePageRules.answerWaitMs, 2000)
    }

    function test_another_choice_while_one_is_pending_goes() {
        const frame = makeFrame({ skins: ["Starter", "Sidebar", "Night"] })
        activate(frame.page.skinChip(1), "return")
        activate(frame.page.skinChip(2), "return")
        // Back to the shown skin and mode while the others are on their way: changes again.
        activate(frame.page.skinChip(0), "return")
        activate(frame.page.fullScreenButton, "return")
        activate(frame.page.windowButton, "return")
        activate(frame.page.windowButton, "return")
        compare(frame.calls, [["chooseSkin", 1], ["chooseSkin", 2], ["chooseSkin", 0], ["setFullscreen", true],
                              ["setFullscreen", false]])
    }

    function test_a_held_return_acts_once_data() {
        return [ { tag: "skin", name: "skin 1" }, { tag: "full screen", name: "fullScreen" },
                 { tag: "size", name: "size 3" } ]
    }
    function test_a_held_return_acts_once(data) {
        const frame = makeFrame({})
        const item = control(frame.page, data.name)
        item.forceActiveFocus()
        testKeys.press(item, Qt.Key_Return, false)
        testKeys.press(item, Qt.Key_Return, true)
        testKeys.press(item, Qt.Key_Return, true)
        compare(frame.calls.length, 1)
    }

    // ---- what shows as current

    function selectedOf(page, names) { return names.map(n => control(page, n).selected) }

    function test_the_marking_follows_the_settings_data() {
        return [
            { tag: "as set", extra: {}, skins: [true, false], mode: [true, false], sizes: [false, false, true, false] },
            { tag: "second skin, full screen, large", extra: { skinIndex: 1, displayFullScreen: true, cardSize: "large" },
              skins: [false, true], mode: [false, true], sizes: [false, false, false, true] },
            { tag: "a skin index outside the list", extra: { skinIndex: -1 }, skins: [false, false],
              mode: [true, false], sizes: [false, false, true, false] },
            { tag: "two skins of one name", extra: { skins: ["Starter", "Starter"], skinIndex: 1 },
              skins: [false, true], mode: [true, false], sizes: [false, false, true, false] },
            { tag: "an unknown size, in another case", extra: { cardSize: "Small" }, skins: [true, false],
              mode: [true, false], sizes: [false, false, false, false] },
            { tag: "no size", extra: { cardSize: "" }, skins: [true, false], mode: [true, false],
              sizes: [false, false, false, false] },
        ]
    }
    function test_the_marking_follows_the_settings(data) {
        const frame = makeFrame(data.extra)
        const page = frame.page
        compare(selectedOf(page, ["skin 0", "skin 1"]), data.skins)
        compare(selectedOf(page, ["window", "fullScreen"]), data.mode)
        compare(selectedOf(page, ["size 0", "size 1", "size 2", "size 3"]), data.sizes)
    }

    function test_a_sent_choice_leaves_the_marking_until_the_settings_follow() {
        const frame = makeFrame({})
        const page = frame.page
        activate(page.skinChip(1), "return")
        activate(page.fullScreenButton, "return")
        compare(selectedOf(page, ["skin 0", "skin 1", "window", "fullScreen"]), [true, false, true, false])
        frame.settingsState = state({ skinIndex: 1, displayFullScreen: true })
        compare(selectedOf(page, ["skin 0", "skin 1", "window", "fullScreen"]), [false, true, false, true])
        // Now back to the first skin and the window: both are changes again.
        activate(page.skinChip(0), "return")
        activate(page.windowButton, "return")
        compare(frame.calls.slice(2), [["chooseSkin", 0], ["setFullscreen", false]])
    }

    // ---- texts, the notice, the skin row's changes

    function test_texts() {
        const frame = makeFrame({})
        const page = frame.page
        compare(page.skinGroup.headingText.text, "Skin")
        compare(page.skinGroup.helpText.text, "Layout and colors.")
        compare(page.displayGroup.headingText.text, "Display")
        compare(page.displayGroup.helpText.text, "Full screen hides the window frame and the taskbar. F11 switches it too.")
        compare(page.cardSizeHeader.titleText.text, "Card size")
        compare(page.cardSizeHeader.descriptionText.text, "Smaller cards fit more titles on a big TV.")
        compare(page.windowButton.label, "Window")
        compare(page.fullScreenButton.label, "Full screen")
        compare([0, 1, 2, 3].map(i => page.cardSizeChip(i).label), ["Extra small", "Small", "Medium", "Large"])
        compare([0, 1].map(i => page.skinChip(i).label), ["Starter", "Sidebar"])
    }

    // The skin list as the settings may carry it: an array, the controller's list of texts (a
    // C++ string list, as the card-size ids are), or something that is no list at all.
    function test_skin_lists_read_as_texts_data() {
        return [
            { tag: "an array", list: ["Starter", "Sidebar"], texts: ["Starter", "Sidebar"] },
            { tag: "a string list from C++", list: AppearancePageRules.cardSizeIds,
              texts: ["extra-small", "small", "medium", "large"] },
            { tag: "entries that are no texts", list: [7, null], texts: ["7", ""] },
            { tag: "a lone text", list: "Starter", texts: [] },
            { tag: "nothing", list: undefined, texts: [] },
            { tag: "a record", list: { name: "Starter" }, texts: [] },
        ]
    }
    function test_skin_lists_read_as_texts(data) {
        compare(AppearancePageRules.texts(data.list), data.texts)
        const frame = makeFrame({ skins: data.list })
        compare(frame.page.skinNames, data.texts)
    }

    function test_a_skin_name_is_plain_text() {
        const frame = makeFrame({ skins: ["<b>Bold</b>", "Sidebar"] })
        const chip = frame.page.skinChip(0)
        compare(chip.label, "<b>Bold</b>")
        compare(findChild(chip, "caption").textFormat, Text.PlainText)
    }

    function test_the_notice_shows_without_the_settings_module() {
        const frame = makeFrame({ preferencesAvailable: false })
        const page = frame.page
        verify(page.noticeLoader.item !== null)
        compare(page.noticeLoader.item.text, "Install the Settings module to remember these choices.")
        compare(page.noticeLoader.y, page.card.height + 10)
        compare(page.implicitHeight, page.card.height + 10 + page.noticeLoader.item.implicitHeight)
        frame.settingsState = state({})
        compare(page.noticeLoader.item, null)
        compare(page.implicitHeight, page.card.height)
        // Settings that say nothing about it count as no settings module.
        frame.settingsState = { skins: ["Starter"], skinIndex: 0 }
        verify(page.noticeLoader.item !== null)
        // The controller's own notice wins when it gives one, the empty text included.
        frame.settingsState = state({ preferencesAvailable: false, appearanceNotice: "" })
        compare(page.noticeLoader.item, null)
        frame.settingsState = state({ appearanceNotice: "Install the Settings module to remember these choices." })
        compare(page.noticeLoader.item.text, "Install the Settings module to remember these choices.")
    }

    function test_the_skin_row_follows_the_list() {
        const frame = makeFrame({})
        const page = frame.page
        frame.settingsState = state({ skins: ["Starter", "Sidebar", "Night"], skinIndex: 2 })
        compare([0, 1, 2].map(i => page.skinChip(i).label), ["Starter", "Sidebar", "Night"])
        verify(page.skinChip(2).selected)
        frame.settingsState = state({ skins: [], skinIndex: 0 })
        compare(page.skinChip(0), null)
        compare(page.skinGroup.headingText.text, "Skin")
        tryCompare(page.skinGroup, "height", Math.max(page.skinGroup.textColumn.implicitHeight + 28, 64))
        // Without skins the first control is "Window".
        verify(page.focusFirst())
        verify(page.windowButton.hasFocus)
    }

    // The skin just chosen keeps the keys when the settings come back with it marked: the chips
    // stay, and a renamed skin is rewritten where it stands.
    function test_a_fresh_state_keeps_the_chips_and_the_keys() {
        const frame = makeFrame({})
        const page = frame.page
        const first = page.skinChip(0)
        const second = page.skinChip(1)
        second.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(frame.calls, [["chooseSkin", 1]])
        frame.settingsState = state({ skinIndex: 1 })
        verify(page.skinChip(0) === first && page.skinChip(1) === second, "the same chips")
        verify(second.hasFocus)
        verify(second.selected && !first.selected)
        frame.settingsState = state({ skins: ["Starter", "Night", "Sidebar"], skinIndex: 1 })
        verify(page.skinChip(1) === second)
        compare(second.label, "Night")
        compare(page.skinChip(2).label, "Sidebar")
        verify(second.hasFocus)
        frame.settingsState = state({ skins: ["Starter"], skinIndex: 0 })
        compare(page.skinChip(1), null)
        verify(page.skinChip(0) === first)
    }

    // ---- sizes

    function test_sizes_data() {
        // At 460 the display choices fit beside their texts; whether the skins do depends on the
        // font, so each group is checked against its own layout.
        return [ { tag: "900 wide", width: 1000, stacked: false },
                 { tag: "the top-bar narrow window's 460", width: 460 },
                 { tag: "the sidebar narrow window's 212", width: 212, stacked: true } ]
    }
    function test_sizes(data) {
        const frame = makeFrame({ skins: ["Nortavine", "Starter (streaming)"] })
        frame.width = data.width
        waitForRendering(frame)
        const page = frame.page
        const w = Math.min(data.width, 900)
        compare(page.width, w)
        // Short texts beside the chips: 70 high.
        if (data.width === 1000) compare(page.skinGroup.height, 70)
        compare(page.card.width, w)
        for (const group of [page.skinGroup, page.displayGroup]) {
            const choices = group.choiceFlow
            if (data.stacked !== undefined) compare(group.stacked, data.stacked)
            if (group.stacked) {
                // The choices under the texts, from the left, 12 below them.
                compare(choices.x, 20)
                compare(choices.y, 14 + group.textColumn.implicitHeight + 12)
                compare(group.height, 14 + group.textColumn.implicitHeight + 12 + choices.height + 14)
            } else {
                // The taller of texts and 42-high choices, 14 above and below; the choices at the right.
                compare(group.height, Math.max(group.textColumn.implicitHeight, 42) + 28)
                compare(choices.x + choices.width, w - 20)
                compare(choices.height, 42)
            }
        }
        compare(page.windowButton.height, 42)
        if (data.width === 460) verify(!page.displayGroup.stacked)
        if (!page.displayGroup.stacked)
            compare(page.fullScreenButton.x - (page.windowButton.x + page.windowButton.width), 8)
        // The card-size group: 16 + heading block + 12 + chips + 16.
        const chips = findChild(page, "cardSizeChoices")
        compare(chips.x, 20)
        compare(chips.width, w - 40)
        compare(page.cardSizeGroup.height, 16 + page.cardSizeHeader.height + 12 + chips.height + 16)
        compare(page.card.height, 6 + page.skinGroup.height + page.displayGroup.height + page.cardSizeGroup.height + 6)
        compare(page.implicitHeight, page.card.height)
        // Nothing runs past the card's edges (a skin name longer than the narrowest page may use
        // the 20 of padding).
        const items = [page.skinChip(0), page.skinChip(1), page.windowButton, page.fullScreenButton]
        for (let i = 0; i < 4; ++i) items.push(page.cardSizeChip(i))
        for (const item of items) {
            const p = item.mapToItem(page.card, 0, 0)
            verify(p.x >= 20 - 0.5 && p.x + item.width <= w, item.label + " inside the card")
            verify(p.y + item.height <= page.card.height, item.label + " above the card's bottom")
        }
        // The divider of the display and card-size groups: 1 high, 20 in on both sides.
        const divider = findChild(page.displayGroup, "divider")
        verify(divider.visible)
        compare([divider.x, divider.width, divider.height], [20, w - 40, 1])
        verify(!findChild(page.skinGroup, "divider").visible)
    }

    function test_a_long_help_text_makes_its_group_taller() {
        const frame = makeFrame({})
        frame.width = 520
        waitForRendering(frame)
        const group = frame.page.displayGroup
        verify(!group.stacked)
        verify(group.textColumn.implicitHeight > 42, "the help wraps at this width")
        compare(group.height, group.textColumn.implicitHeight + 28)
    }

    // ---- the focus, in the real frame

    function appearanceFrame() {
        const frame = createTemporaryObject(realFrameComponent, testCase)
        verify(frame !== null)
        const s = state({ sections: [{ group: "System", icon: "palette", id: "appearance", title: "Appearance" }] })
        frame.settingsState = s
        waitForRendering(frame)
        verify(frame.page !== null)
        compare(frame.page.objectName, "appearanceSectionPage")
        return frame
    }

    function test_the_focus_goes_through_the_choices_in_order() {
        const frame = appearanceFrame()
        const page = frame.page
        const chooseSpy = []
        frame.chooseSkin.connect(row => chooseSpy.push(row))
        FocusState.keyboardActive = true
        frame.enterSection()
        const order = [page.skinChip(0), page.skinChip(1), page.windowButton, page.fullScreenButton,
                       page.cardSizeChip(0), page.cardSizeChip(1), page.cardSizeChip(2), page.cardSizeChip(3)]
        tryVerify(() => order[0].hasFocus, 2000, "entering the section focuses the first skin")
        for (let i = 0; i < order.length; ++i) {
            if (i > 0) keyClick(Qt.Key_Tab)
            const item = order[i]
            verify(item.hasFocus, "stop " + i + " " + item.label)
            verify(item.ringShown)
            const p = item.mapToItem(null, 0, 0)
            compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                    [p.x, p.y, item.width, 42])
            compare([FocusState.shownX, FocusState.shownY], [p.x, p.y])
        }
        // Tab from the last size comes back to it (the frame's end anchor).
        keyClick(Qt.Key_Tab)
        tryVerify(() => order[order.length - 1].hasFocus)
        compare(chooseSpy, [])
    }

    function test_a_click_focuses_without_the_ring() {
        const frame = appearanceFrame()
        const page = frame.page
        FocusState.keyboardActive = true
        mouseClick(page.cardSizeChip(1))
        verify(page.cardSizeChip(1).hasFocus)
        verify(!FocusState.keyboardActive)
        verify(!page.cardSizeChip(1).ringShown)
    }
}
