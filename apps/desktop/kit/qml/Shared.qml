pragma Singleton
import QtQuick
import Nortavine

// Small pieces of behaviour that many screens share: colour arithmetic, state tints, centring
// rules, the activation keys, focus reports of 42-pixel rows, fixed button widths, the two standard
// animations and counters. Screens call these instead of repeating them.
QtObject {
    // ---- colours

    // White tints on dark surfaces: at rest and while a flag of the widget is set.
    readonly property color tintRest: Theme.tint8
    readonly property color tintActive: Theme.tint14
    // A resting card's title: the text colour at alpha 0.92.
    readonly property color restingCaption: withAlpha(Theme.text, 0.92)
    // The danger colour darkened by 0.5, for pressed or outlined danger buttons.
    readonly property color dangerDark: Theme.darken(Theme.danger, 0.5)

    // The colour with its alpha set to a (0 to 1, clamped): a x 255 rounded half up; RGB kept.
    function withAlpha(color, a) {
        const c = Qt.color(color)
        const clamped = Math.min(Math.max(Number(a), 0), 1)
        return Qt.rgba(c.r, c.g, c.b, Math.floor(clamped * 255 + 0.5) / 255)
    }

    // HSV value times 1 + f (capped at 1), or divided by 1 + f; hue, saturation and alpha kept.
    function brighten(color, f) { return Theme.brighten(color, f) }
    function darken(color, f) { return Theme.darken(color, f) }

    // #24FFFFFF while the flag is set, else #14FFFFFF.
    function tintBy(flag) { return flag ? Theme.tint14 : Theme.tint8 }

    // ---- lengths and opacities

    // Offset that centres a child h high in a row `size` high (0 when it does not fit).
    function centreIn(size, h) { return h < size ? (size - h) / 2 : 0 }
    // The larger of a and b; a when b is not a number.
    function largerOf(a, b) { return isNaN(b) ? a : Math.max(a, b) }
    // Content never wider than 900.
    function cappedWidth(available) { return Math.min(available, 900) }
    function hiddenBy(flag) { return flag ? 0 : 1 }
    function shownBy(flag) { return flag ? 18 : 0 }

    // Buttons of fixed height: at least their label plus the side paddings, never stretched.
    readonly property real buttonHeight34: 34
    readonly property real buttonHeight42: 42
    function buttonWidth34(labelWidth) { return labelWidth + 28 }
    function buttonWidth42(labelWidth) { return labelWidth + 40 }
    // The slot of a full-page notice (error page, details page, overlay notice).
    readonly property real pageSlotWidth: 460

    // ---- animations

    // cubic-bezier(0, 0, 0.58, 1) as Qt's easing.bezierCurve.
    readonly property var easeOutCurve: [0, 0, 0.58, 1, 1, 1]
    readonly property int easeOut150: 150
    readonly property int linear150: 150

    // ---- keys

    function isReturn(event) { return event.key === Qt.Key_Return || event.key === Qt.Key_Enter }
    function isActivation(event) { return isReturn(event) || event.key === Qt.Key_Space }

    // The key handler of activatable widgets: Return or Space raise `activate` (when given) and are
    // taken; any other key travels on to the enclosing handlers. Modifiers and repeats are not
    // looked at.
    function handleActivationKey(event, activate) {
        if (isActivation(event)) {
            if (activate)
                activate()
            event.accepted = true
        } else {
            event.accepted = false
        }
    }

    // ---- focus

    // A focusable row 42 high reports its window rectangle when it gains focus under keys.
    function reportRow42(item) {
        if (!FocusState.keyboardActive)
            return
        const p = item.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(p.x, p.y, item.width, 42)
    }

    // Writes the reported focus rectangle without moving the shown one (no page scrolls).
    function writeFocusRect(item, width, height) {
        const p = item.mapToItem(null, 0, 0)
        FocusState.focusX = p.x
        FocusState.focusY = p.y
        FocusState.focusWidth = width
        FocusState.focusHeight = height
        FocusState.focusSerial = nextCount(FocusState.focusSerial)
    }

    // ---- counters

    readonly property int countMax: 2147483647
    // A value clamped to the signed 32-bit range; not a number gives 0.
    function saturate(value) {
        const n = Number(value)
        if (isNaN(n))
            return 0
        return Math.trunc(Math.min(Math.max(n, -2147483648), countMax))
    }
    function nextCount(value) { return saturate(Number(value) + 1) }
}
