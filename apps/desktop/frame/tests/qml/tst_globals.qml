import QtQuick
import QtTest
import Nortavine

// The globals live once per process: every test here puts back what it changed.
TestCase {
    name: "Globals"

    function resetFocus() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.navIndex = 0
        FocusState.holdRect = false
        for (const p of ["focusX", "focusY", "focusWidth", "focusHeight", "shownX", "shownY", "shownWidth",
                         "shownHeight"])
            FocusState[p] = 0
        FocusState.focusSerial = 0
        FocusState.shownSerial = 0
        FocusState.tick = 0
    }

    function resetTextEntry() {
        TextEntry.closeTextEntry(false)
        TextEntry.accepted = false
        TextEntry.closedCount = 0
        TextEntry.requestId = 0
        TextEntry.text = ""
        TextEntry.label = ""
        TextEntry.password = false
    }

    function cleanup() {
        resetFocus()
        resetTextEntry()
        Theme.cardScale = 1.0
        Theme.accent = "#FF7C6CFF"
    }

    function test_theme_defaults_data() {
        return [
            { tag: "accent", value: Theme.accent, expected: "#ff7c6cff" },
            { tag: "accentText", value: Theme.accentText, expected: "#ffffffff" },
            { tag: "bg", value: Theme.bg, expected: "#ff0b0c10" },
            { tag: "border", value: Theme.border, expected: "#ff262a33" },
            { tag: "danger", value: Theme.danger, expected: "#fff2706b" },
            { tag: "tint8", value: Theme.tint8, expected: "#14ffffff" },
            { tag: "tint14", value: Theme.tint14, expected: "#24ffffff" },
            { tag: "tint8b", value: Theme.tint8b, expected: "#14ffffff" },
            { tag: "scrim", value: Theme.scrim, expected: "#b3000000" },
            { tag: "success", value: Theme.success, expected: "#ff48d597" },
            { tag: "surface", value: Theme.surface, expected: "#ff121419" },
            { tag: "surfaceRaised", value: Theme.surfaceRaised, expected: "#ff1b1e26" },
            { tag: "text", value: Theme.text, expected: "#fff5f7f8" },
            { tag: "textMuted", value: Theme.textMuted, expected: "#ff9aa1ad" },
            { tag: "warning", value: Theme.warning, expected: "#fff2b84b" },
        ]
    }

    function sameColor(actual, expected) {
        verify(Qt.colorEqual(actual, expected), `${actual} is not ${expected}`)
    }

    function test_theme_defaults(row) {
        sameColor(row.value, row.expected)
    }

    function test_theme_numbers() {
        const expected = {
            cardScale: 1.0, durationFast: 120, durationSlow: 220, length15: 15, length56: 56, length20: 20,
            length14: 14, length12_5: 12.5, length34: 34, length11: 11, pagePadding: 48, length12: 12,
            length18: 18, radiusPill: 999, length8: 8, sidebarWidth: 248, length24: 24, length16: 16,
            length8b: 8, length40: 40, length4: 4, topBarHeight: 68, posterWidth: 123, posterHeight: 184.5,
            wideWidth: 225, wideHeight: 126.75
        }
        for (const name in expected)
            compare(Theme[name], expected[name], name)
    }

    function test_card_sizes_follow_the_scale() {
        Theme.cardScale = 1.15
        fuzzyCompare(Theme.posterWidth, 141.45, 1e-4)
        fuzzyCompare(Theme.posterHeight, 212.175, 1e-4)
        fuzzyCompare(Theme.wideWidth, 258.75, 1e-4)
        fuzzyCompare(Theme.wideHeight, 145.7625, 1e-4)
    }

    function test_accent_gradient_follows_the_accent() {
        // Default accent #7C6CFF: its value is 1 already, so brightened by 0.15 the blue channel
        // clamps while red and green grow (143, 124); darkened by 0.25 the value is 0.8.
        let stops = Theme.accentGradient
        compare(stops.length, 2)
        sameColor(stops[0], "#ff8f7cff")
        sameColor(stops[1], "#ff6356cc")
        fuzzyCompare(stops[1].hsvValue, 0.8, 0.005)
        fuzzyCompare(stops[1].hsvHue, Theme.accent.hsvHue, 0.005)
        fuzzyCompare(stops[1].hsvSaturation, Theme.accent.hsvSaturation, 0.005)

        Theme.accent = "#FF402010" // HSV value 0x40 / 255
        stops = Theme.accentGradient
        fuzzyCompare(stops[0].hsvValue, 0x40 / 255 * 1.15, 0.005)
        fuzzyCompare(stops[1].hsvValue, 0x40 / 255 / 1.25, 0.005)
        fuzzyCompare(stops[0].hsvHue, Theme.accent.hsvHue, 0.01)
    }

    function test_darken_keeps_alpha_and_hue() {
        const c = Theme.darken("#80F2706B", 0.5)
        fuzzyCompare(c.a, 0x80 / 255, 0.005)
        fuzzyCompare(c.hsvValue, 0xF2 / 255 / 1.5, 0.005)
        fuzzyCompare(c.hsvHue, Qt.color("#F2706B").hsvHue, 0.005)
        sameColor(Theme.brighten("#FFFFFFFF", 0.5), "#ffffffff")
    }

    function test_focus_state_defaults() {
        compare(FocusState.zone, "content")
        compare(FocusState.keyboardActive, false)
        compare(FocusState.indexOffset, 0)
        for (const p of ["focusIndex", "navIndex", "focusRow", "focusGroup", "focusSerial", "shownSerial", "tick",
                         "focusX", "focusY", "focusWidth", "focusHeight", "shownX", "shownY", "shownWidth",
                         "shownHeight"])
            compare(FocusState[p], 0, p)
        compare(FocusState.holdRect, false)
    }

    function test_focus_is_at_needs_keys_and_the_exact_position() {
        FocusState.zone = "content"
        FocusState.focusGroup = 5
        FocusState.focusRow = 0
        FocusState.focusIndex = 2
        verify(!FocusState.focusIsAt("content", 5, 0, 2), "no focus ring while the pointer is in use")
        FocusState.keyboardActive = true
        verify(FocusState.focusIsAt("content", 5, 0, 2))
        verify(!FocusState.focusIsAt("Content", 5, 0, 2))
        verify(!FocusState.focusIsAt("content", 4, 0, 2))
        verify(!FocusState.focusIsAt("content", 5, 1, 2))
        verify(!FocusState.focusIsAt("content", 5, 0, 1))
    }

    function test_focus_is_nav_item() {
        FocusState.navIndex = 0
        FocusState.keyboardActive = true
        verify(!FocusState.focusIsNavItem(0), "zone is content")
        FocusState.zone = "nav"
        verify(FocusState.focusIsNavItem(0))
        verify(!FocusState.focusIsNavItem(1))
        FocusState.keyboardActive = false
        verify(!FocusState.focusIsNavItem(0))
    }

    function test_report_focus_rect_moves_the_shown_rect_unless_held() {
        FocusState.reportFocusRect(10, 20, 300, 42)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight], [10, 20, 300, 42])
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight], [10, 20, 300, 42])
        compare(FocusState.focusSerial, 1)
        compare(FocusState.shownSerial, 1)

        FocusState.holdRect = true
        FocusState.reportFocusRect(1, 2, 3, 4)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight], [1, 2, 3, 4])
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight], [10, 20, 300, 42])
        compare(FocusState.focusSerial, 2)
        compare(FocusState.shownSerial, 1)

        // The same rectangle again still counts as a report.
        FocusState.holdRect = false
        FocusState.reportFocusRect(FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight)
        compare(FocusState.shownSerial, 2)
        compare(FocusState.shownX, 1)
    }

    function test_counters_stop_at_the_largest_int() {
        FocusState.focusSerial = 2147483647
        FocusState.shownSerial = 2147483646
        FocusState.reportFocusRect(0, 0, 1, 1)
        compare(FocusState.focusSerial, 2147483647)
        compare(FocusState.shownSerial, 2147483647)

        TextEntry.requestId = 2147483647
        compare(TextEntry.openTextEntry("", "", false), 2147483647)
    }

    function test_text_entry_requests_take_new_ids() {
        compare(TextEntry.openTextEntry("abc", "Search channels", false), 1)
        compare([TextEntry.text, TextEntry.label, TextEntry.password, TextEntry.open], ["abc", "Search channels", false, true])
        compare(TextEntry.openTextEntry("", "PIN", true), 2)
        compare([TextEntry.text, TextEntry.label, TextEntry.password, TextEntry.requestId], ["", "PIN", true, 2])
    }

    SignalSpy { id: closedSpy; target: TextEntry; signalName: "closedCountChanged" }

    function test_close_text_entry_sets_accepted_before_the_count() {
        TextEntry.openTextEntry("old", "Name", false)
        TextEntry.setText("typed")
        closeProbe.enabled = true
        closedSpy.clear()
        TextEntry.closeTextEntry(true)
        compare(closedSpy.count, 1)
        compare(TextEntry.open, false)
        compare(TextEntry.closedCount, 1)
        compare(TextEntry.text, "typed")
        compare(seenAccepted, true)
        closeProbe.enabled = false

        TextEntry.openTextEntry("x", "Name", false)
        TextEntry.closeTextEntry(false)
        compare([TextEntry.accepted, TextEntry.closedCount, TextEntry.text], [false, 2, "x"])
    }
    property var seenAccepted: null
    Connections {
        id: closeProbe
        target: TextEntry
        enabled: false
        function onClosedCountChanged() { seenAccepted = TextEntry.accepted }
    }

    function test_text_helpers_data() {
        return [
            { tag: "drop ascii", f: "withoutLastChar", arg: "abc", expected: "ab" },
            { tag: "drop emoji whole", f: "withoutLastChar", arg: "a\uD83D\uDE00", expected: "a" },
            { tag: "drop from empty", f: "withoutLastChar", arg: "", expected: "" },
            { tag: "mask counts scalars", f: "maskText", arg: "a\uD83D\uDE00é", expected: "\u2022\u2022\u2022" },
            { tag: "mask empty", f: "maskText", arg: "", expected: "" },
            { tag: "typed letter", f: "isTypedCharacter", arg: "a", expected: true },
            { tag: "typed emoji", f: "isTypedCharacter", arg: "\uD83D\uDE00", expected: true },
            { tag: "typed space", f: "isTypedCharacter", arg: " ", expected: true },
            { tag: "two letters", f: "isTypedCharacter", arg: "ab", expected: false },
            { tag: "empty", f: "isTypedCharacter", arg: "", expected: false },
            { tag: "return", f: "isTypedCharacter", arg: "\n", expected: false },
            { tag: "delete", f: "isTypedCharacter", arg: "\u007F", expected: false },
            { tag: "C1 control", f: "isTypedCharacter", arg: "\u009F", expected: false },
            { tag: "arrow key text", f: "isTypedCharacter", arg: "\uF700", expected: false },
            { tag: "after private use", f: "isTypedCharacter", arg: "\uF900", expected: true },
        ]
    }

    function test_text_helpers(row) {
        compare(TextEntry[row.f](row.arg), row.expected)
    }

    // A key on a physical keyboard, at a field not typed into yet: whether it starts typing.
    function test_typing_start_data() {
        return [
            { tag: "a letter types", key: Qt.Key_A, text: "a", modifiers: Qt.NoModifier, length: 0, expected: "type" },
            { tag: "a capital with Shift types", key: Qt.Key_A, text: "A", modifiers: Qt.ShiftModifier, length: 2,
              expected: "type" },
            { tag: "Backspace with text erases", key: Qt.Key_Backspace, text: "\b", modifiers: Qt.NoModifier, length: 3,
              expected: "erase" },
            { tag: "Backspace on nothing goes on", key: Qt.Key_Backspace, text: "\b", modifiers: Qt.NoModifier,
              length: 0, expected: "" },
            { tag: "Control held goes on", key: Qt.Key_C, text: "c", modifiers: Qt.ControlModifier, length: 0,
              expected: "" },
            { tag: "Alt held goes on", key: Qt.Key_Backspace, text: "\b", modifiers: Qt.AltModifier, length: 3,
              expected: "" },
            { tag: "an arrow goes on", key: Qt.Key_Down, text: "", modifiers: Qt.NoModifier, length: 3, expected: "" },
            { tag: "a remote key goes on", key: Qt.Key_Launch5, text: "", modifiers: Qt.NoModifier, length: 3,
              expected: "" },
        ]
    }

    function test_typing_start(row) {
        compare(TextEntry.typingStart(row.key, row.text, row.modifiers, row.length), row.expected)
    }

    SignalSpy { id: formSpy; target: PhoneInput; signalName: "openPhoneForm" }
    SignalSpy { id: closeSpy; target: PhoneInput; signalName: "closePhone" }

    function test_phone_globals() {
        compare(TextEntryPhone.fieldId, "keyboard")
        compare(PhoneInput.shown, false)
        compare(PhoneInput.submitCount, 0)
        compare(PhoneInput.status, "")
        compare(PhoneInput.title, "")
        compare(PhoneInput.address, "")
        compare(String(PhoneInput.qrCode), "")
        // No handler bound: nothing submitted.
        compare(PhoneInput.hasValue("keyboard"), false)
        compare(PhoneInput.valueOf("keyboard"), "")

        formSpy.clear()
        PhoneInput.openPhoneForm("Type", [{ id: "keyboard", label: "Text", value: "abc", secret: false }])
        compare(formSpy.count, 1)
        compare(formSpy.signalArguments[0][0], "Type")
        compare(formSpy.signalArguments[0][1][0].id, "keyboard")
        compare(formSpy.signalArguments[0][1][0].secret, false)
        closeSpy.clear()
        PhoneInput.closePhone()
        compare(closeSpy.count, 1)
    }

    function test_preview_area_defaults() {
        compare([PreviewArea.active, PreviewArea.x, PreviewArea.y, PreviewArea.width, PreviewArea.height],
                [false, 0, 0, 0, 0])
    }
}
