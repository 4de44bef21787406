import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "MessageCard"
    when: windowShown
    visible: true
    width: 1000
    height: 800

    Component {
        id: cardComponent
        // The page around the card: it counts the keys that travel on past the button.
        Item {
            id: host
            property alias card: card
            property int keysReachingPage: 0
            property int actions: 0
            width: 1000
            height: 800
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Shift)
                    host.keysReachingPage += 1
                event.accepted = true
            }
            MessageCard {
                id: card
                width: host.width
                height: host.height
                onAction: host.actions += 1
            }
        }
    }

    function makeCard(props) {
        const host = createTemporaryObject(cardComponent, testCase)
        verify(host !== null)
        for (const key in props)
            host.card[key] = props[key]
        return host
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.focusSerial = 0
        FocusState.shownSerial = 0
        Theme.accent = "#FF7C6CFF"
    }

    function part(card, name) { return findChild(card, name) }

    // Title, message and the detail line wrap at 388; the cells follow one another 14 apart.
    function expectedHeight(card) {
        let h = 36 + 56 + 14 + part(card, "title").height + 14 + part(card, "message").height
        if (card.detail !== "")
            h += 14 + card.detailLine.height
        if (card.actionLabel !== "")
            h += 14 + 48
        return h + 36
    }

    function test_card_is_460_wide_and_centred() {
        const host = makeCard({ title: "Something went wrong", message: "The server did not answer.",
                                detail: "Check your connection, then try again.", actionLabel: "Retry" })
        const card = host.card
        const box = part(card, "box")
        compare(box.width, 460)
        compare(card.cardLeft, 270)
        compare(box.mapToItem(card, 0, 0).x, 270)
        compare(card.columnHeight, expectedHeight(card))
        compare(box.height, card.columnHeight)
        compare(box.mapToItem(card, 0, 0).y, (800 - card.columnHeight) / 2)

        // Cells at x 36 and 388 wide; the badge circle centred in its row.
        const title = part(card, "title")
        compare(title.mapToItem(box, 0, 0).x, 36)
        compare(title.width, 388)
        compare(part(card, "badgeRow").mapToItem(box, 0, 0).y, 36)
        compare(title.mapToItem(box, 0, 0).y, 36 + 56 + 14)
        const badge = part(card, "badge")
        compare([badge.mapToItem(box, 0, 0).x, badge.width, badge.height, badge.radius], [36 + 166, 56, 56, 28])
        const button = part(card, "actionButton")
        compare(button.mapToItem(box, 0, 0).y, card.columnHeight - 36 - 48)
        compare([button.width, button.height], [388, 48])
    }

    function test_badge_colours_follow_the_accent() {
        const host = makeCard({})
        const badge = part(host.card, "badge")
        verify(Qt.colorEqual(badge.color, "#297C6CFF"), String(badge.color))
        const icon = part(host.card, "badgeIcon")
        compare(icon.name, "info")
        compare(icon.size, 26)
        compare([icon.x, icon.y], [15, 15])
        Theme.accent = "#FF402010"
        verify(Qt.colorEqual(badge.color, "#29402010"), String(badge.color))
        fuzzyCompare(icon.color.hsvValue, 0x40 / 255 * 1.3, 0.005)
    }

    function test_optional_cells_data() {
        return [
            { tag: "neither", detail: "", action: "", cells: 3 },
            { tag: "detail only", detail: "More", action: "", cells: 4 },
            { tag: "action only", detail: "", action: "Back", cells: 4 },
            { tag: "both", detail: "More", action: "Retry", cells: 5 },
        ]
    }

    function test_optional_cells(row) {
        const host = makeCard({ title: "T", message: "M", detail: row.detail, actionLabel: row.action })
        const card = host.card
        compare(card.detailLine !== null, row.detail !== "")
        compare(card.button !== null, row.action !== "")
        compare(card.columnHeight, expectedHeight(card))
        // Removing them shrinks the card back to its three cells.
        card.detail = ""
        card.actionLabel = ""
        compare(card.detailLine, null)
        compare(card.button, null)
        compare(card.columnHeight, 36 + 56 + 14 + part(card, "title").height + 14 + part(card, "message").height + 36)
    }

    function test_small_area_keeps_the_card_whole() {
        const host = makeCard({ title: "Couldn't open this title", message: "x", actionLabel: "Back" })
        host.width = 300
        host.height = 100
        const card = host.card
        const box = part(card, "box")
        compare(card.cardLeft, 0)
        compare(card.cardTop, 0)
        compare(box.width, 460)
        compare(box.height, card.columnHeight)
        verify(card.columnHeight > 100)
    }

    function test_long_texts_wrap_and_grow_the_card() {
        const host = makeCard({ title: "T", message: "short" })
        const oneLine = host.card.columnHeight
        host.card.message = "word ".repeat(200)
        const message = part(host.card, "message")
        compare(message.width, 388)
        verify(message.lineCount > 3)
        verify(host.card.columnHeight > oneLine)
        compare(message.truncated, false)
    }

    function test_accessible_label() {
        const host = makeCard({ title: "Something went wrong" })
        compare(host.card.Accessible.name, "Something went wrong. ")
        compare(host.card.Accessible.role, Accessible.StaticText)
        host.card.message = "No answer"
        compare(host.card.Accessible.name, "Something went wrong. No answer")
    }

    function test_unknown_icon_leaves_the_badge_empty() {
        const host = makeCard({ icon: "Play" })
        const icon = part(host.card, "badgeIcon")
        compare(icon.commands, "")
        compare([icon.width, icon.height], [26, 26])
    }

    // ---- the button

    function test_button_pill_is_centred_around_its_label() {
        const host = makeCard({ actionLabel: "Retry" })
        const button = part(host.card, "actionButton")
        const label = part(button, "label")
        compare(button.pillWidth, label.implicitWidth + 40)
        const pill = button.pill
        compare(pill.mapToItem(button, 0, 0).x, (388 - button.pillWidth) / 2)
        compare(pill.mapToItem(button, 0, 0).y, 6)
        compare(pill.height, 42)
        compare(label.mapToItem(pill, 0, 0).x, 20)
        compare(label.textFormat, Text.PlainText)
        compare(pill.Accessible.role, Accessible.Button)
        compare(pill.Accessible.name, "Retry")
    }

    function test_wide_label_starts_the_pill_at_the_left_edge() {
        const host = makeCard({ actionLabel: "A very long action label that certainly needs more than 348 pixels" })
        const button = part(host.card, "actionButton")
        verify(button.pillWidth > 388)
        compare(button.pill.mapToItem(button, 0, 0).x, 0)
        compare(part(button, "label").truncated, false)
        compare(part(button, "label").lineCount, 1)
    }

    function test_return_and_space_activate_only_while_focused() {
        const host = makeCard({ actionLabel: "Retry" })
        const button = part(host.card, "actionButton")
        host.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.actions, 0)
        compare(host.keysReachingPage, 1)

        button.focusTarget.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        keyClick(Qt.Key_Space, Qt.ShiftModifier)
        compare(host.actions, 3)
        compare(host.keysReachingPage, 1)
        // Arrows and other keys travel on to the page.
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_A)
        compare(host.actions, 3)
        compare(host.keysReachingPage, 3)
    }

    function test_focus_reports_the_rectangle_without_moving_the_shown_one() {
        const host = makeCard({ actionLabel: "Retry" })
        const button = part(host.card, "actionButton")
        FocusState.keyboardActive = true
        FocusState.focusSerial = 4
        FocusState.shownSerial = 9
        button.focusTarget.forceActiveFocus()
        const corner = button.pill.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [corner.x, corner.y, button.pillWidth, 42])
        compare(FocusState.focusSerial, 5)
        compare(FocusState.shownSerial, 9)
        // Keys in use: the ring shows 3 outside the pill.
        const ring = part(button, "ring")
        compare(ring.border.width, 2)
        compare([ring.x, ring.y, ring.width, ring.height], [-3, -3, button.pillWidth + 6, 48])
        FocusState.keyboardActive = false
        compare(ring.border.width, 0)
    }

    function test_click_clears_keys_focuses_and_activates() {
        const host = makeCard({ actionLabel: "Retry" })
        const button = part(host.card, "actionButton")
        FocusState.keyboardActive = true
        FocusState.focusSerial = 0
        mouseClick(button.pill)
        compare(host.actions, 1)
        compare(FocusState.keyboardActive, false)
        verify(button.hasFocus)
        compare(FocusState.focusSerial, 1)
        compare(part(button, "ring").border.width, 0)
        // The ring shows as soon as keys are used again while the button keeps focus.
        FocusState.keyboardActive = true
        compare(part(button, "ring").border.width, 2)
    }

    function test_accessibility_action_activates() {
        const host = makeCard({ actionLabel: "Back" })
        part(host.card, "actionButton").pill.Accessible.pressAction()
        compare(host.actions, 1)
    }

    function test_hover_glows() {
        const host = makeCard({ actionLabel: "Retry" })
        const button = part(host.card, "actionButton")
        const glow = part(button, "glow")
        compare(glow.glowRadius, 0)
        mouseMove(button.pill, 10, 10)
        verify(button.hovered)
        tryCompare(glow, "glowRadius", 9)
        verify(Qt.colorEqual(glow.color, "#737C6CFF"), String(glow.color))
        mouseMove(host, 1, 1)
        tryCompare(glow, "glowRadius", 0)
    }

    function test_label_again_makes_a_fresh_button_without_focus() {
        const host = makeCard({ actionLabel: "Retry" })
        part(host.card, "actionButton").focusTarget.forceActiveFocus()
        host.card.actionLabel = ""
        compare(host.card.button, null)
        host.card.actionLabel = "Retry"
        const fresh = host.card.button
        verify(fresh !== null)
        compare(fresh.hasFocus, false)
    }
}
