import QtQuick
import QtTest
import Nortavine

// The connected services page and the card list both settings pages share: which cards each page
// shows and the index in the full list their requests carry, the cards stacked 28 apart, the text
// without a card, a fresh list laid over the cards in place (the same cards again keep every
// delegate, a changed card is rewritten where it stands, a gone one is dropped), and the focus
// after the focused control or its whole card went away, through the real frame.
TestCase {
    id: testCase
    name: "ServicesPage"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    Component {
        id: modelComponent
        ListModel {}
    }

    Component {
        id: frameComponent
        // The frame's part the page sees: its state, its width and the card requests, recorded.
        Item {
            id: fakeFrame
            property var settingsState: ({})
            readonly property real contentWidth: Math.min(width, 900)
            property var calls: []
            readonly property alias page: page
            readonly property alias addonCards: addonCards
            signal connectionAction(int card, string actionId)
            signal setConnectionField(string key, int card, string value)
            signal saveConnection(int card)
            signal openInBrowser(string address)
            onConnectionAction: (card, actionId) => calls = calls.concat([["connectionAction", card, actionId]])
            onSetConnectionField: (key, card, value) => calls = calls.concat([["setConnectionField", key, card, value]])
            onSaveConnection: card => calls = calls.concat([["saveConnection", card]])
            onOpenInBrowser: address => calls = calls.concat([["openInBrowser", address]])
            width: testCase.width
            height: testCase.height
            Column {
                ServicesSectionPage {
                    id: page
                    frame: fakeFrame
                    width: fakeFrame.contentWidth
                }
                ServiceCardList {
                    id: addonCards
                    frame: fakeFrame
                    section: "addons"
                    width: fakeFrame.contentWidth
                }
            }
        }
    }

    // The real frame on the services section, for the focus flow.
    Component {
        id: realFrameComponent
        SettingsFrame {
            width: testCase.width
            height: testCase.height
        }
    }

    function card(service, extra) {
        const row = {
            service: service, qrCode: "", signInAddress: "", signInCode: "",
            title: service.replace(/^Connection/, "").replace(/@1$/, ""),
            description: "What " + service + " does.", status: "Not connected", section: "services",
            connected: false,
            formRows: [{ id: "key", label: "API key", placeholder: "Paste your key", value: "", secret: true }],
            phoneRows: [],
            actionRows: [{ id: "disconnect", label: "Disconnect", main: false }]
        }
        for (const name in extra || {}) row[name] = extra[name]
        return row
    }

    // Jellyfin, the website account (an add-ons card), MDBList, Trakt.
    function fourCards() {
        return [card("ConnectionJellyfin@1"), card("ConnectionNortaAccount@1", { section: "addons" }),
                card("ConnectionMdblist@1"), card("ConnectionTrakt@1")]
    }

    function asModel(rows) {
        const model = createTemporaryObject(modelComponent, testCase)
        for (const row of rows) model.append(row)
        return model
    }

    function makeFrame(cards) {
        const frame = createTemporaryObject(frameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = { serviceCards: cards, signedIn: true }
        waitForRendering(frame)
        return frame
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.holdRect = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
    }

    function shown(list) {
        const out = []
        for (let i = 0; i < list.count; ++i) {
            const c = list.cardAt(i)
            out.push([c.service.service, c.cardIndex])
        }
        return out
    }

    // The control under an item whose caption is `label` (a card's action button).
    function labelled(item, label) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.label === label) return child
            const found = labelled(child, label)
            if (found) return found
        }
        return null
    }

    function delegates(list) {
        const out = []
        for (let i = 0; i < list.count; ++i) out.push(list.cardAt(i))
        return out
    }

    // ---- which page, which index

    function test_each_page_shows_its_cards_with_full_list_indexes_data() {
        return [
            { tag: "an add-ons card between two services cards", sections: ["services", "addons", "services"],
              services: [["A@1", 0], ["C@1", 2]], addons: [["B@1", 1]] },
            { tag: "only the exact text goes to the add-ons page", sections: ["Addons", "addons ", "", "addons"],
              services: [["A@1", 0], ["B@1", 1], ["C@1", 2]], addons: [["D@1", 3]] },
            { tag: "the add-ons card first", sections: ["addons", "services"],
              services: [["B@1", 1]], addons: [["A@1", 0]] },
            { tag: "as a list model", sections: ["services", "addons", "services"], model: true,
              services: [["A@1", 0], ["C@1", 2]], addons: [["B@1", 1]] },
        ]
    }

    function test_each_page_shows_its_cards_with_full_list_indexes(data) {
        const names = ["A@1", "B@1", "C@1", "D@1"]
        const rows = data.sections.map((section, i) => card(names[i], { section: section }))
        const frame = makeFrame(data.model ? asModel(rows) : rows)
        compare(shown(frame.page.cards), data.services)
        compare(shown(frame.addonCards), data.addons)
        // The card gets its row whole, lists as arrays whichever way they came.
        const first = frame.page.cards.cardAt(0)
        compare(first.service.title, rows[data.services[0][1]].title)
        compare(first.service.formRows.length, 1)
        compare(first.service.formRows[0].placeholder, "Paste your key")
        verify(Array.isArray(first.service.actionRows))
        compare(first.width, frame.contentWidth)
    }

    function test_cards_stand_28_apart_in_list_order() {
        const frame = makeFrame(fourCards())
        const list = frame.page.cards
        compare(list.count, 3)
        // A stand-in card of no height gets one, or the column would not place it at all.
        for (let i = 0; i < list.count; ++i)
            if (list.cardAt(i).height === 0) list.cardAt(i).implicitHeight = 40 + 10 * i
        waitForRendering(frame)
        let bottom = -28
        for (let i = 0; i < list.count; ++i) {
            const c = list.cardAt(i)
            compare(c.y, bottom + 28, "card " + i)
            compare(c.x, 0)
            bottom = c.y + c.height
        }
        // No gap is left where the add-ons card would stand, none above the first or below the last.
        compare(frame.page.implicitHeight, bottom)
        compare(frame.addonCards.spacing, 0)
    }

    function test_without_a_card_the_page_says_so_data() {
        return [
            { tag: "no card at all", state: { serviceCards: [] }, empty: true },
            { tag: "only the add-ons card", state: { serviceCards: [card("ConnectionNortaAccount@1", { section: "addons" })] }, empty: true },
            { tag: "not gathered yet", state: {}, empty: false },
            { tag: "one card", state: { serviceCards: [card("ConnectionTrakt@1")] }, empty: false },
        ]
    }

    function test_without_a_card_the_page_says_so(data) {
        const frame = makeFrame([])
        frame.settingsState = data.state
        const text = findChild(frame.page, "servicesEmptyText")
        compare(text.visible, data.empty)
        compare(text.text, "No services to connect are installed.")
        compare(text.textFormat, Text.PlainText)
        if (data.empty) {
            compare(frame.page.implicitHeight, text.implicitHeight)
            verify(text.implicitHeight > 0)
        } else if (!data.state.serviceCards) {
            compare(frame.page.implicitHeight, 0)
        }
    }

    // ---- laid over in place

    function test_the_same_cards_again_keep_every_delegate() {
        const frame = makeFrame(fourCards())
        const list = frame.page.cards
        const before = delegates(list)
        const rows = before.map(c => c.service)
        const made = list.cardsMade
        compare(made, 3)
        // A new state with new arrays of the same content (a change elsewhere in the settings).
        frame.settingsState = { serviceCards: fourCards(), signedIn: true, addonSyncBusy: true }
        compare(delegates(list), before)
        for (let i = 0; i < before.length; ++i) verify(list.cardAt(i).service === rows[i], "row " + i + " kept")
        compare(list.cardsMade, made)
        // The same content as a list model.
        frame.settingsState = { serviceCards: asModel(fourCards()) }
        compare(delegates(list), before)
        compare(list.cardsMade, made)
    }

    function test_a_changed_card_is_rewritten_where_it_stands() {
        const frame = makeFrame(fourCards())
        const list = frame.page.cards
        const before = delegates(list)
        const rows = before.map(c => c.service)
        const next = fourCards()
        next[2].status = "Connected as ada"
        next[2].connected = true
        frame.settingsState = { serviceCards: next }
        compare(delegates(list), before)
        compare(list.cardsMade, 3)
        verify(list.cardAt(0).service === rows[0], "Jellyfin untouched")
        verify(list.cardAt(2).service === rows[2], "Trakt untouched")
        compare(list.cardAt(1).service.status, "Connected as ada")
        compare(list.cardAt(1).service.connected, true)
        compare(list.cardAt(1).cardIndex, 2)
    }

    function test_cards_that_come_and_go_move_the_indexes() {
        const frame = makeFrame(fourCards())
        const list = frame.page.cards
        const [jellyfin, mdblist, trakt] = delegates(list)
        // Jellyfin went: the others keep their delegates, one place up in the full list.
        let next = fourCards().slice(1)
        frame.settingsState = { serviceCards: next }
        compare(shown(list), [["ConnectionMdblist@1", 1], ["ConnectionTrakt@1", 2]])
        compare(delegates(list), [mdblist, trakt])
        // A new card comes between them: one delegate made, the others kept.
        next = [next[0], next[1], card("ConnectionPlex@1"), next[2]]
        frame.settingsState = { serviceCards: next }
        compare(shown(list), [["ConnectionMdblist@1", 1], ["ConnectionPlex@1", 2], ["ConnectionTrakt@1", 3]])
        compare(list.cardAt(0), mdblist)
        compare(list.cardAt(2), trakt)
        compare(list.cardsMade, 4)
        // A card moving to the add-ons page leaves this one.
        next = next.slice()
        next[2] = card("ConnectionPlex@1", { section: "addons" })
        frame.settingsState = { serviceCards: next }
        compare(shown(list), [["ConnectionMdblist@1", 1], ["ConnectionTrakt@1", 3]])
        compare(shown(frame.addonCards), [["ConnectionNortaAccount@1", 0], ["ConnectionPlex@1", 2]])
    }

    // ---- requests carry the full list's index

    function test_a_cards_requests_carry_its_full_list_index() {
        const frame = makeFrame(fourCards())
        const trakt = frame.page.cards.cardAt(2)
        compare(trakt.cardIndex, 3)
        const account = frame.addonCards.cardAt(0)
        compare(account.cardIndex, 1)
        if (!trakt.focusFirst()) skip("the card has no controls yet")
        const button = labelled(trakt, "Disconnect")
        verify(button !== null)
        mouseClick(button)
        compare(frame.calls[frame.calls.length - 1], ["connectionAction", 3, "disconnect"])
    }

    // ---- the focus after a card or its control went away, through the frame

    function servicesFrame(cards) {
        const frame = createTemporaryObject(realFrameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = { sections: [{ group: "", icon: "link", id: "services", title: "Connected services" }],
                                serviceCards: cards, signedIn: true }
        waitForRendering(frame)
        verify(frame.page !== null)
        compare(frame.page.objectName, "servicesSectionPage")
        return frame
    }

    // The downloads section shows the downloads' card alone, with its index in the full list, and
    // the services page no longer shows it.
    function test_the_downloads_section_shows_the_downloads_card_alone() {
        const cards = [card("ConnectionJellyfin@1"),
                       card("ConnectionDownloads@1", { section: "downloads", title: "Downloads", formRows: [],
                                                       status: "Heat: ready offline",
                                                       actionRows: [{ id: "open:1", label: "Open Heat", main: false },
                                                                    { id: "delete:1", label: "Delete Heat", main: false }] }),
                       card("ConnectionTrakt@1")]
        const frame = createTemporaryObject(realFrameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = { sections: [{ group: "Profile", icon: "download", id: "downloads", title: "Downloads" },
                                           { group: "Sources", icon: "link", id: "services", title: "Services" }],
                                serviceCards: cards, signedIn: true }
        waitForRendering(frame)
        verify(frame.page !== null)
        compare(frame.page.objectName, "downloadsSectionPage")
        compare(frame.descriptionText.text, "What this account saved to watch offline, and what is still on its way.")
        compare(shown(frame.page.cards), [["ConnectionDownloads@1", 1]])
        verify(!frame.page.showsEmptyText)
        const downloads = frame.page.cards.cardAt(0)
        compare(downloads.cardIndex, 1)
        const open = labelled(downloads, "Open Heat")
        verify(open !== null)
        const asked = signalSpyOf(frame, "connectionAction")
        mouseClick(open)
        compare(asked.count, 1)
        compare(asked.signalArguments[0][0], 1)
        compare(asked.signalArguments[0][1], "open:1")

        frame.requestedSectionIndex = 1
        tryVerify(() => frame.page !== null && frame.page.objectName === "servicesSectionPage")
        compare(shown(frame.page.cards), [["ConnectionJellyfin@1", 0], ["ConnectionTrakt@1", 2]])
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
    function signalSpyOf(target, name) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: name })
    }

    Component {
        id: standInControl
        // A focus stop put into a card that has none of its own (the stand-in card), reporting
        // its place as the kit's controls do.
        Item {
            width: 10
            height: 10
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) {
                const at = mapToItem(null, 0, 0)
                FocusState.reportFocusRect(at.x, at.y, width, height)
            }
        }
    }

    // Cards without a control of their own get two stand-in ones.
    function standIns(list) {
        for (let i = 0; i < list.count; ++i) {
            const c = list.cardAt(i)
            if (holdsItem(c, c.nextItemInFocusChain(true))) continue
            standInControl.createObject(c)
            standInControl.createObject(c)
        }
    }

    // Focuses the card's first control.
    function focusIn(card) {
        if (card.focusFirst()) return true
        const first = card.nextItemInFocusChain(true)
        if (!holdsItem(card, first)) return false
        first.forceActiveFocus(Qt.TabFocusReason)
        return first.activeFocus
    }

    // A control a user acts on: the item or one that holds it takes Tab (as the frame judges it).
    function isControl(item) {
        for (let p = item; p; p = p.parent)
            if (p.activeFocusOnTab) return true
        return false
    }

    function holdsItem(outer, item) {
        for (let p = item; p; p = p.parent)
            if (p === outer) return true
        return false
    }

    function focusedCard(list) {
        for (let i = 0; i < list.count; ++i)
            if (list.cardAt(i).activeFocus) return i
        return -1
    }

    function test_a_gone_card_hands_the_focus_to_its_neighbour_data() {
        return [
            { tag: "the middle card went: the one now in its place", focus: 1, remove: "ConnectionMdblist@1",
              expect: "ConnectionTrakt@1" },
            { tag: "the last card went: the one above", focus: 2, remove: "ConnectionTrakt@1",
              expect: "ConnectionMdblist@1" },
            { tag: "the first card went", focus: 0, remove: "ConnectionJellyfin@1", expect: "ConnectionMdblist@1" },
        ]
    }

    function test_a_gone_card_hands_the_focus_to_its_neighbour(data) {
        const frame = servicesFrame(fourCards())
        const list = frame.page.cards
        FocusState.keyboardActive = true
        standIns(list)
        verify(focusIn(list.cardAt(data.focus)))
        compare(focusedCard(list), data.focus)
        const serial = FocusState.focusSerial
        frame.settingsState = { sections: frame.settingsState.sections, signedIn: true,
                                serviceCards: fourCards().filter(c => c.service !== data.remove) }
        tryVerify(() => focusedCard(list) >= 0)
        compare(list.cardAt(focusedCard(list)).service.service, data.expect)
        // The control that took it is a real one, in the page, and reported where it is.
        const focused = frame.Window.window.activeFocusItem
        verify(isControl(focused), String(focused))
        verify(FocusState.focusSerial > serial)
    }

    function test_a_replaced_control_leaves_the_focus_in_its_card() {
        const frame = servicesFrame(fourCards())
        const list = frame.page.cards
        FocusState.keyboardActive = true
        const mdblist = list.cardAt(1)
        const window = frame.Window.window
        let gone = null
        const button = labelled(mdblist, "Disconnect")
        if (button) {
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.activeFocus)
            // The action ran: the card now offers another button in its place.
            const next = fourCards()
            next[2].actionRows = [{ id: "connect", label: "Connect", main: true }]
            frame.settingsState = { sections: frame.settingsState.sections, signedIn: true, serviceCards: next }
        } else {
            // The stand-in card: its focused control is taken away.
            standIns(list)
            verify(focusIn(mdblist))
            gone = window.activeFocusItem
            gone.destroy()
        }
        // Once the old control is gone, a control of the same card has the focus.
        tryVerify(() => window.activeFocusItem && window.activeFocusItem !== gone && !holdsItem(button, window.activeFocusItem)
                        && isControl(window.activeFocusItem))
        verify(list.cardAt(focusedCard(list)) === mdblist, "the focus stays in its card")
    }

    // A device sign-in that ends (the code confirmed on the phone) takes its panel, and the focus
    // on its "Open sign-in page", away: the card's remaining control takes the keys, ring and all.
    function test_a_finished_sign_in_hands_the_focus_to_the_cards_control() {
        const signingIn = fourCards()
        signingIn[3] = card("ConnectionTrakt@1", { signInAddress: "http://127.0.0.1/activate", signInCode: "AB12",
                                                   formRows: [], actionRows: [{ id: "cancel", label: "Cancel", main: false }] })
        const frame = servicesFrame(signingIn)
        const list = frame.page.cards
        const trakt = list.cardAt(2)
        const window = frame.Window.window
        FocusState.keyboardActive = true
        const open = labelled(trakt, "Open sign-in page")
        verify(open !== null)
        open.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => focusedCard(list) === 2)
        const done = fourCards()
        done[3] = card("ConnectionTrakt@1", { status: "Connected as household", connected: true, formRows: [],
                                              actionRows: [{ id: "disconnect", label: "Disconnect", main: false }] })
        frame.settingsState = { sections: frame.settingsState.sections, signedIn: true, serviceCards: done }
        const disconnect = labelled(trakt, "Disconnect")
        verify(disconnect !== null)
        tryVerify(() => holdsItem(disconnect, window.activeFocusItem), 1000, "the card's remaining button has the keys")
    }

    // Trakt's client secret typed on the on-screen keyboard, its Done: the card is saved, and
    // comes back with "Connect" (what its notice asks for) and "Remove app keys" in place of its
    // fields. The keys are on "Connect", its ring shows, and the page followed it into its view;
    // nothing below it (the About card's "Check for updates") took them.
    SignalSpy { id: saveSpy; signalName: "saveConnection" }
    function test_after_a_saved_card_the_focus_shows_on_what_its_notice_asks_for() {
        const keys = [{ id: "client_id", label: "Client ID", placeholder: "From your Trakt app", value: "", secret: false },
                      { id: "client_secret", label: "Client secret", placeholder: "From your Trakt app", value: "", secret: true }]
        const about = card("ConnectionAbout@1", { formRows: [], actionRows: [{ id: "check", label: "Check for updates", main: false }] })
        const before = fourCards().filter(c => c.section === "services")
        before[2] = card("ConnectionTrakt@1", { status: "Not set up", formRows: keys, actionRows: [] })
        const frame = servicesFrame(before.concat([about]))
        frame.height = 560
        saveSpy.target = frame
        saveSpy.clear()
        const list = frame.page.cards
        const trakt = list.cardAt(2)
        const window = frame.Window.window
        FocusState.keyboardActive = true
        FocusState.holdRect = false
        const secret = trakt.fieldRepeater.itemAt(1)
        secret.focusField()
        tryVerify(() => secret.field.focusScope.activeFocus)
        keyClick(Qt.Key_Return)
        verify(TextEntry.open, "the on-screen keyboard")
        TextEntry.setText("try-secret")
        TextEntry.closeTextEntry(true)
        compare(saveSpy.count, 1)
        compare(saveSpy.signalArguments[0][0], 2)
        const saved = fourCards().filter(c => c.section === "services")
        saved[2] = card("ConnectionTrakt@1", { formRows: [],
                                               actionRows: [{ id: "connect", label: "Connect", main: true },
                                                            { id: "forget-app", label: "Remove app keys", main: false }] })
        frame.settingsState = { sections: frame.settingsState.sections, signedIn: true, serviceCards: saved.concat([about]) }
        const connect = labelled(trakt, "Connect")
        verify(connect !== null)
        tryVerify(() => holdsItem(connect, window.activeFocusItem), 2000, "Connect has the keys")
        verify(connect.ringShown)
        const view = frame.scroller.mapToItem(null, 0, 0)
        tryVerify(() => {
            const at = connect.mapToItem(null, 0, 0)
            return at.y >= view.y && at.y + connect.height <= view.y + frame.scroller.height
        }, 5000, "the page followed Connect into its view")
        verify(!holdsItem(labelled(list.cardAt(3), "Check for updates"), window.activeFocusItem))
    }

    // Up and Down at a card's edge go to the next card's first row or the previous card's last
    // one, skipping the cards of the other page; past the last card the key travels on.
    function test_up_and_down_walk_from_card_to_card() {
        const frame = servicesFrame(fourCards())
        const list = frame.page.cards
        const window = frame.Window.window
        FocusState.keyboardActive = true
        verify(list.cardAt(0).focusFirst())
        const visits = [focusedCard(list)]
        for (let i = 0; i < 4; ++i) {
            keyClick(Qt.Key_Down)
            visits.push(focusedCard(list))
        }
        // Jellyfin: its key field, its buttons; MDBList: the same; then Trakt.
        compare(visits, [0, 0, 1, 1, 2])
        keyClick(Qt.Key_Up)
        compare(focusedCard(list), 1)
        verify(holdsItem(labelled(list.cardAt(1), "Save"), window.activeFocusItem), "Up lands on the card's last row, at its first button")
    }

    function test_focus_elsewhere_is_not_taken() {
        const frame = makeFrame(fourCards())
        // Nothing of the cards had the focus: the list places nothing.
        frame.forceActiveFocus()
        compare(frame.page.recoverFocus(), false)
        frame.settingsState = { serviceCards: [] }
        compare(frame.page.cards.recoverFocus(), false)
        compare(frame.page.focusFirst(), false)
    }
}
