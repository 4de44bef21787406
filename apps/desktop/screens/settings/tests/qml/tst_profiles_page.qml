import QtQuick
import QtTest
import Nortavine

// The Profiles page on a stand-in frame: the chips and what they select, their keys (Down to the
// field below), the PIN form of a profile waiting for its PIN, the set-PIN form, the new-profile
// bar (whose accepted text adds an ordinary profile), held keys acting once, the masked PIN fields
// and the phone form, chips and buttons wrapping in a narrow section, the Tab order and the focus
// reports.
TestCase {
    id: testCase
    name: "ProfilesPage"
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
        // The frame's part the page sees: its state, its width and its signals. Keys the page
        // leaves go on to it and are recorded.
        Item {
            id: fakeFrame
            property var settingsState: ({})
            property int chosenAccountIndex: -1
            readonly property real contentWidth: Math.min(width, 900)
            property var calls: []
            property var passedKeys: []
            readonly property alias page: page
            signal selectProfile(int row)
            signal unlockProfile(string pin)
            signal setProfilePin(string pin)
            signal createProfile(string name, bool kids)
            onSelectProfile: row => calls = calls.concat([["selectProfile", row]])
            onUnlockProfile: pin => calls = calls.concat([["unlockProfile", pin]])
            onSetProfilePin: pin => calls = calls.concat([["setProfilePin", pin]])
            onCreateProfile: (name, kids) => calls = calls.concat([["createProfile", name, kids]])
            width: testCase.width
            height: testCase.height
            Keys.onPressed: event => { passedKeys = passedKeys.concat([event.key]); event.accepted = true }
            ProfilesPage {
                id: page
                frame: fakeFrame
                width: fakeFrame.contentWidth
            }
        }
    }

    Component {
        id: phoneComponent
        // The phone panel's part a field reads: a message counter and the values sent by id.
        QtObject {
            property int submitCount: 0
            property var values: ({})
            function hasValue(id) { return values[id] !== undefined }
            function valueOf(id) { return values[id] !== undefined ? values[id] : "" }
        }
    }

    SignalSpy {
        id: phoneSpy
        target: PhoneInput
        signalName: "openPhoneForm"
    }

    function profiles(rows) {
        const model = createTemporaryObject(modelComponent, testCase)
        for (const row of rows) model.append(row)
        return model
    }

    readonly property var threeProfiles: [
        { label: "🙂 Sam", active: false, hasPin: false },
        { label: "🦊 Mia (Kids)", active: true, hasPin: true },
        { label: "<b>Lee</b>", active: false, hasPin: true },
    ]

    function makeFrame(state, keyboard) {
        FocusState.keyboardActive = !!keyboard
        const frame = createTemporaryObject(frameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = state
        frame.forceActiveFocus()
        // The chips and the bar are placed on the next frame.
        waitForRendering(frame)
        return frame
    }

    function stateWith(rows, pinIndex, defaultScope) {
        return { profiles: profiles(rows), pinProfileIndex: pinIndex, defaultScope: defaultScope }
    }

    function cleanup() {
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
        FocusState.holdRect = false
        PhoneInput.shown = false
        FocusState.keyboardActive = false
        phoneSpy.clear()
    }

    function part(item, name) { return findChild(item, name) }

    // The Text items under an item that show something.
    function textsIn(item) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.text !== undefined && child.textFormat !== undefined && child.text !== "") found.push(child)
            found = found.concat(textsIn(child))
        }
        return found
    }

    // ---- the chips

    function test_chips_follow_the_profiles_data() {
        return [
            { tag: "no profiles, account default", rows: [], defaultScope: true,
              labels: ["Account default"], active: [true] },
            { tag: "three profiles, Mia active", rows: testCase.threeProfiles, defaultScope: false,
              labels: ["Account default", "🙂 Sam", "🦊 Mia (Kids) (PIN)", "<b>Lee</b> (PIN)"],
              active: [false, false, true, false] },
            { tag: "the same rows as an array", rows: testCase.threeProfiles, array: true, defaultScope: false,
              labels: ["Account default", "🙂 Sam", "🦊 Mia (Kids) (PIN)", "<b>Lee</b> (PIN)"],
              active: [false, false, true, false] },
        ]
    }

    function test_chips_follow_the_profiles(data) {
        const state = stateWith(data.rows, -1, data.defaultScope)
        if (data.array) state.profiles = data.rows
        const frame = makeFrame(state)
        const page = frame.page
        compare(page.chips.count, data.rows.length)
        const labels = [page.accountDefaultChip.label]
        const active = [page.accountDefaultChip.selected]
        for (let i = 0; i < page.chips.count; ++i) {
            labels.push(page.chips.itemAt(i).label)
            active.push(page.chips.itemAt(i).selected)
        }
        compare(labels, data.labels)
        compare(active, data.active)
        // Names are shown as plain text: "<b>Lee</b>" is never markup.
        for (let i = 0; i < page.chips.count; ++i)
            for (const text of textsIn(page.chips.itemAt(i)))
                compare(text.textFormat, Text.PlainText, text.text)
        // The heading and the hint are there whatever the profiles.
        compare(part(page, "activeProfileHeading").text, "Active profile")
        compare(part(page, "kidsHint").text, "Kids profiles only show family and animation titles and have no Live TV.")
        compare(part(page, "kidsHint").textFormat, Text.PlainText)
    }

    // Choosing a profile brings a new state whose rows differ only in their marks: the chip
    // pressed stays the same item and keeps the keyboard focus.
    function test_a_new_state_keeps_the_chips_and_the_focus() {
        const rows = testCase.threeProfiles
        const frame = makeFrame(stateWith(rows, -1, false), true)
        const pressed = frame.page.chipAt(0)
        pressed.forceActiveFocus(Qt.TabFocusReason)
        const chosen = rows.map((row, i) => ({ label: row.label, active: i === 0, hasPin: row.hasPin }))
        frame.settingsState = { profiles: chosen, pinProfileIndex: -1, defaultScope: false }
        compare(frame.page.chipAt(0), pressed)
        verify(pressed.activeFocus)
        verify(pressed.selected)
        verify(!frame.page.chipAt(1).selected)
        // A profile gone removes its chip only.
        frame.settingsState = { profiles: chosen.slice(0, 2), pinProfileIndex: -1, defaultScope: false }
        compare(frame.page.chips.count, 2)
        compare(frame.page.chipAt(0), pressed)
    }

    function test_chip_keys_data() {
        return [
            { tag: "Return on Account default", chip: -1, key: Qt.Key_Return, calls: [["selectProfile", -1]], passed: [] },
            { tag: "Space on the second profile", chip: 1, key: Qt.Key_Space, calls: [["selectProfile", 1]], passed: [] },
            { tag: "Enter on the first profile", chip: 0, key: Qt.Key_Enter, calls: [["selectProfile", 0]], passed: [] },
            { tag: "held Return does nothing", chip: 2, key: Qt.Key_Return, repeat: true, calls: [], passed: [] },
            { tag: "Right travels on", chip: 0, key: Qt.Key_Right, calls: [], passed: [Qt.Key_Right] },
            { tag: "Right from Account default travels on", chip: -1, key: Qt.Key_Right, calls: [], passed: [Qt.Key_Right] },
            { tag: "Right on the last chip stays", chip: 2, key: Qt.Key_Right, calls: [], passed: [], stays: true },
            { tag: "Escape travels on", chip: -1, key: Qt.Key_Escape, calls: [], passed: [Qt.Key_Escape] },
            { tag: "a letter travels on", chip: 1, key: Qt.Key_A, calls: [], passed: [Qt.Key_A] },
        ]
    }

    function test_chip_keys(data) {
        const frame = makeFrame(stateWith(testCase.threeProfiles, -1, false), true)
        const chip = frame.page.chipAt(data.chip)
        chip.forceActiveFocus(Qt.TabFocusReason)
        verify(chip.activeFocus)
        if (data.repeat) testKeys.press(chip, data.key, true)
        else keyPress(data.key)
        compare(frame.calls, data.calls)
        compare(frame.passedKeys, data.passed)
        if (data.stays) verify(chip.activeFocus, "the keys stay on the last chip")
        // A chip acts also when it shows the active profile: the controller decides.
        keyRelease(data.key)
    }

    // Down from a chip reaches the field of the first form below, never "Unlock" or "Set PIN"
    // (with nothing typed they would act on an empty PIN).
    function test_down_from_a_chip_reaches_the_field_below_data() {
        return [
            { tag: "the PIN prompt under the chips", pin: 2, defaultScope: false, chip: 2, field: "unlockPinField" },
            { tag: "a PIN asked for from the account default", pin: 0, defaultScope: true, chip: -1, field: "unlockPinField" },
            { tag: "the active profile's PIN", pin: -1, defaultScope: false, chip: 1, field: "newPinField" },
            { tag: "from the last chip", pin: -1, defaultScope: false, chip: 2, field: "newPinField" },
            { tag: "the account default: the new name", pin: -1, defaultScope: true, chip: 0, field: "newProfileNameField" },
        ]
    }
    function test_down_from_a_chip_reaches_the_field_below(data) {
        const frame = makeFrame(stateWith(testCase.threeProfiles, data.pin, data.defaultScope), false)
        const chip = frame.page.chipAt(data.chip)
        chip.focusTarget.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        const field = part(frame.page, data.field)
        verify(field.focusScope.activeFocus, "the keys on " + data.field)
        verify(FocusState.keyboardActive, "keys in use: the ring shows")
        compare(frame.passedKeys, [])
        compare(frame.calls, [])
        // Up is not the page's: it goes on.
        chip.focusTarget.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Up)
        compare(frame.passedKeys, [Qt.Key_Up])
    }

    function test_a_click_on_a_chip_selects_it_and_leaves_keyboard_mode() {
        const frame = makeFrame(stateWith(testCase.threeProfiles, -1, false), true)
        const chip = frame.page.chipAt(1)
        mouseClick(chip)
        compare(frame.calls, [["selectProfile", 1]])
        verify(chip.activeFocus)
        verify(!FocusState.keyboardActive)
        verify(!chip.ringShown, "a click shows no focus ring")
        mouseClick(frame.page.accountDefaultChip)
        compare(frame.calls, [["selectProfile", 1], ["selectProfile", -1]])
    }

    function test_a_chip_gaining_focus_under_keys_reports_its_rectangle() {
        const frame = makeFrame(stateWith(testCase.threeProfiles, -1, false), true)
        const chip = frame.page.chipAt(2)
        const shown = FocusState.shownSerial
        chip.forceActiveFocus(Qt.TabFocusReason)
        verify(chip.ringShown)
        const at = chip.mapToItem(null, 0, 0)
        compare(FocusState.shownSerial, shown + 1)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight],
                [at.x, at.y, chip.width, 42])
    }

    // ---- the PIN of a profile waiting for it

    function test_the_pin_form_shows_while_a_profile_waits_for_its_pin() {
        const frame = makeFrame(stateWith(testCase.threeProfiles, -1, true), true)
        const page = frame.page
        verify(page.unlockForm === null)
        frame.settingsState = stateWith(testCase.threeProfiles, 2, true)
        verify(page.unlockForm !== null)
        compare(part(page.unlockForm, "heading").text, "Enter the profile's PIN")
        const field = page.unlockForm.field
        verify(field.secret, "the PIN is masked")
        // Unlock sends the text as it is and empties the field before any answer.
        field.text = "12a4"
        page.unlockForm.unlockButton.focusTarget.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(frame.calls, [["unlockProfile", "12a4"]])
        compare(field.text, "")
        // Return typed in the field, or a confirmed entry, unlocks at once; an empty one too.
        field.text = "4321"
        field.accepted()
        field.accepted()
        compare(frame.calls, [["unlockProfile", "12a4"], ["unlockProfile", "4321"], ["unlockProfile", ""]])
        // Another profile starting to wait drops what was typed for the first.
        field.text = "99"
        frame.settingsState = stateWith(testCase.threeProfiles, 1, true)
        compare(page.unlockForm.field.text, "")
        // The wait ends: the form goes, with its text.
        page.unlockForm.field.text = "55"
        frame.settingsState = stateWith(testCase.threeProfiles, -1, true)
        verify(page.unlockForm === null)
        frame.settingsState = stateWith(testCase.threeProfiles, 1, true)
        compare(page.unlockForm.field.text, "")
    }

    // In the real frame: the PIN typed on the on-screen keyboard, its Done. The wait ends and the
    // form goes with the keys on it: they go to the chip of the profile that asked, ring and all,
    // which then shows the profile entered; never to "Account default", which would leave it.
    Component {
        id: realFrameComponent
        SettingsFrame {
            width: testCase.width
            height: testCase.height
        }
    }
    SignalSpy { id: unlockSpy; signalName: "unlockProfile" }
    function test_after_the_right_pin_the_keys_are_on_the_profile_entered_data() {
        return [{ tag: "the frame recovers", askedAtOnce: false },
                { tag: "the application asks for the screen's focus first", askedAtOnce: true }]
    }
    function test_after_the_right_pin_the_keys_are_on_the_profile_entered(data) {
        const sections = [{ group: "Profile", icon: "users", id: "profiles", title: "Profiles" }]
        const rows = [{ label: "🙂 Sam", active: false, hasPin: false }, { label: "🦊 Mia (Kids)", active: false, hasPin: true }]
        const frame = createTemporaryObject(realFrameComponent, testCase)
        verify(frame !== null)
        unlockSpy.target = frame
        unlockSpy.clear()
        frame.settingsState = { sections: sections, profiles: rows, pinProfileIndex: 1, defaultScope: true }
        tryVerify(() => frame.page !== null && frame.page.unlockForm !== null)
        const page = frame.page
        FocusState.keyboardActive = true
        FocusState.holdRect = false
        page.unlockForm.field.focusField()
        tryVerify(() => page.unlockForm.field.focusScope.activeFocus)
        keyClick(Qt.Key_Return)
        verify(TextEntry.open, "the on-screen keyboard")
        TextEntry.setText("4321")
        TextEntry.closeTextEntry(true)
        compare(unlockSpy.count, 1)
        compare(unlockSpy.signalArguments[0][0], "4321")
        // The wait over: the form goes at once; the profile is entered a moment later. The
        // keyboard's closing asks for the screen's focus at once (before the frame's own recovery).
        frame.settingsState = { sections: sections, profiles: rows, pinProfileIndex: -1, defaultScope: true }
        verify(page.unlockForm === null)
        if (data.askedAtOnce) {
            FocusState.zone = "other"
            FocusState.tick = FocusState.tick + 1
        }
        const mia = page.chipAt(1)
        tryVerify(() => mia.hasFocus, 2000, "the keys on Mia's chip")
        verify(!page.accountDefaultChip.hasFocus)
        verify(mia.ringShown)
        frame.settingsState = { sections: sections, defaultScope: false,
                                profiles: [rows[0], { label: "🦊 Mia (Kids)", active: true, hasPin: true }] }
        tryVerify(() => mia.selected, 2000, "Mia's chip shows her profile entered")
        verify(mia.hasFocus)
        verify(page.setPinForm !== null, "and her PIN can be changed below")
    }

    // ---- the PIN of the active profile

    function test_the_set_pin_form_shows_while_a_profile_is_active() {
        const frame = makeFrame(stateWith(testCase.threeProfiles, -1, true))
        const page = frame.page
        verify(page.setPinForm === null)
        verify(!part(page, "addDivider").visible)
        frame.settingsState = stateWith(testCase.threeProfiles, -1, false)
        waitForRendering(frame)
        verify(page.setPinForm !== null)
        verify(part(page, "addDivider").visible)
        compare(part(page.setPinForm, "heading").text, "PIN for this profile")
        compare(part(page.setPinForm, "hint").text, "4 to 12 digits. Leave it empty to remove the PIN.")
        const field = page.setPinForm.field
        verify(field.secret, "the new PIN is masked")
        compare(field.phoneFieldId, "profile-pin")
        // Return in the field and a confirmed entry only fill it: nothing is saved.
        field.text = "2468"
        field.accepted()
        compare(frame.calls, [])
        compare(field.text, "2468")
        mouseClick(page.setPinForm.setButton)
        compare(frame.calls, [["setProfilePin", "2468"]])
        compare(field.text, "")
        // An empty field asks for the PIN to be removed.
        mouseClick(page.setPinForm.setButton)
        compare(frame.calls, [["setProfilePin", "2468"], ["setProfilePin", ""]])
        // The account default active again: the form goes with what was typed.
        field.text = "1357"
        frame.settingsState = stateWith(testCase.threeProfiles, -1, true)
        verify(page.setPinForm === null)
    }

    // ---- held keys on the forms' buttons

    function test_a_held_return_acts_once_data() {
        return [
            { tag: "Set PIN", button: "setPinButton", fill: "newPinField", text: "1234",
              calls: [["setProfilePin", "1234"]] },
            { tag: "Unlock", button: "unlockButton", fill: "unlockPinField", text: "1234",
              calls: [["unlockProfile", "1234"]] },
            { tag: "Add", button: "addProfileButton", fill: "newProfileNameField", text: "Mia",
              calls: [["createProfile", "Mia", false]] },
            { tag: "Add kids profile", button: "addKidsProfileButton", fill: "newProfileNameField", text: "Kim",
              calls: [["createProfile", "Kim", true]] },
            { tag: "a Return held from before does nothing", button: "setPinButton", fill: "newPinField",
              text: "1234", heldOnly: true, calls: [] },
        ]
    }

    function test_a_held_return_acts_once(data) {
        const frame = makeFrame(stateWith(testCase.threeProfiles, 0, false), true)
        part(frame.page, data.fill).text = data.text
        const button = part(frame.page, data.button)
        button.focusTarget.forceActiveFocus(Qt.TabFocusReason)
        if (!data.heldOnly) testKeys.press(button.focusTarget, Qt.Key_Return, false)
        for (let i = 0; i < 3; ++i) testKeys.press(button.focusTarget, Qt.Key_Return, true)
        compare(frame.calls, data.calls)
        compare(frame.passedKeys, [], "a held Return falls into nothing else")
    }

    // ---- the new-profile bar

    function test_the_new_profile_bar_adds_an_ordinary_profile_on_return_or_done() {
        const frame = makeFrame(stateWith([], -1, true))
        const bar = frame.page.newProfileBar
        const field = bar.nameField
        verify(!field.secret)
        compare(field.phoneFieldId, "profile-name")
        compare(field.placeholder, "New profile name")
        compare(part(frame.page, "addProfileHeading").text, "Add a profile")
        // Return typed in the field (or the keyboard's Done) adds an ordinary profile, as "Add"
        // does, and empties the field.
        field.text = "Kim"
        field.accepted()
        compare(frame.calls, [["createProfile", "Kim", false]])
        compare(field.text, "")
        field.text = "Lou"
        mouseClick(bar.addKidsButton)
        compare(frame.calls, [["createProfile", "Kim", false], ["createProfile", "Lou", true]])
        compare(field.text, "")
        // An empty name goes out as it is: the controller answers with its notice.
        mouseClick(bar.addButton)
        compare(frame.calls, [["createProfile", "Kim", false], ["createProfile", "Lou", true], ["createProfile", "", false]])
        verify(!FocusState.keyboardActive)
        verify(bar.addButton.hasFocus, "a click focuses the button")
        // A name sent from the phone lands in the field and adds nothing.
        const phone = createTemporaryObject(phoneComponent, testCase)
        field.phone = phone
        phone.values = { "profile-name": "Zoe" }
        phone.submitCount += 1
        compare(field.text, "Zoe")
        compare(frame.calls.length, 3)
    }

    // The on-screen keyboard: each field opens its own request, masked for a PIN; a confirmed
    // entry unlocks at once and adds the new profile at once (the field then empties), but only
    // fills the new PIN; the keyboard keeps no copy of a PIN.
    function test_a_confirmed_on_screen_entry_data() {
        return [
            { tag: "unlock PIN", field: "unlockPinField", label: "PIN", masked: true, typed: "1234",
              calls: [["unlockProfile", "1234"]], left: "" },
            { tag: "new PIN", field: "newPinField", label: "New PIN", masked: true, typed: "2468",
              calls: [], left: "2468" },
            { tag: "new profile name", field: "newProfileNameField", label: "New profile name", masked: false,
              typed: "Mia", calls: [["createProfile", "Mia", false]], left: "" },
        ]
    }

    function test_a_confirmed_on_screen_entry(data) {
        const frame = makeFrame(stateWith(testCase.threeProfiles, 1, false), true)
        const field = part(frame.page, data.field)
        field.focusField()
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, data.label)
        compare(TextEntry.password, data.masked)
        TextEntry.setText(data.typed)
        TextEntry.closeTextEntry(true)
        compare(frame.calls, data.calls)
        compare(field.text, data.left)
        if (data.masked) compare(TextEntry.text, "", "the keyboard keeps no copy of a PIN")
        verify(field.activeFocus, "the focus is back on the field")
        // A cancelled entry changes nothing.
        keyClick(Qt.Key_Return)
        TextEntry.setText("0000")
        TextEntry.closeTextEntry(false)
        compare(frame.calls, data.calls)
        compare(field.text, data.left)
    }

    function test_the_phone_form_offers_the_pin_empty_and_the_name_as_typed_data() {
        return [
            { tag: "a profile active", defaultScope: false,
              ids: ["profile-pin", "profile-name"], secrets: [true, false], values: ["", "Ann"] },
            { tag: "the account default", defaultScope: true,
              ids: ["profile-name"], secrets: [false], values: ["Ann"] },
        ]
    }

    function test_the_phone_form_offers_the_pin_empty_and_the_name_as_typed(data) {
        const frame = makeFrame(stateWith(testCase.threeProfiles, -1, data.defaultScope), true)
        const bar = frame.page.newProfileBar
        bar.nameField.text = "Ann"
        if (frame.page.setPinForm) frame.page.setPinForm.field.text = "8642"
        bar.qrButton.focusTarget.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        compare(phoneSpy.count, 1)
        compare(phoneSpy.signalArguments[0][0], "Profiles")
        const fields = phoneSpy.signalArguments[0][1]
        compare(fields.map(f => f.id), data.ids)
        compare(fields.map(f => f.secret), data.secrets)
        compare(fields.map(f => f.value), data.values)
        // The panel closing puts the focus back on "QR code".
        PhoneInput.shown = true
        frame.page.accountDefaultChip.forceActiveFocus()
        PhoneInput.shown = false
        verify(bar.qrButton.hasFocus)
        // A panel opened elsewhere moves nothing here.
        frame.page.accountDefaultChip.forceActiveFocus()
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(frame.page.accountDefaultChip.activeFocus)
    }

    // ---- layout

    function manyProfiles(n) {
        const rows = []
        for (let i = 0; i < n; ++i) rows.push({ label: "🐼 Profile number " + i, active: false, hasPin: i % 2 === 0 })
        return rows
    }

    function test_chips_and_buttons_wrap_inside_a_narrow_section_data() {
        return [
            { tag: "860 x 560 window", width: 860 - 272 - 96 - 32 },
            // The sidebar skin takes its 248 pixels from the window first.
            { tag: "860 x 560 window, sidebar", width: 860 - 248 - 272 - 96 - 32 },
            { tag: "1920 x 1080 window", width: 900 },
        ]
    }

    function test_chips_and_buttons_wrap_inside_a_narrow_section(data) {
        const frame = makeFrame(stateWith(manyProfiles(8), 3, false))
        frame.width = data.width
        waitForRendering(frame)
        const page = frame.page
        compare(page.width, data.width)
        const row = part(page, "chipRow")
        compare(row.width, data.width - 40)
        verify(row.height > 42, "eight profiles take more than one line")
        const items = [page.accountDefaultChip]
        for (let i = 0; i < page.chips.count; ++i) items.push(page.chips.itemAt(i))
        for (const chip of items) {
            verify(chip.x >= 0 && chip.x + chip.width <= row.width, chip.label + " stays in sight")
            compare(chip.height, 42)
        }
        const bar = page.newProfileBar
        for (const item of [bar.nameField, bar.addButton, bar.addKidsButton, bar.qrButton])
            verify(item.x + item.width <= bar.width, item.objectName + " stays in sight")
        // Every field and button lies inside its card, clear of the card's rounded edge.
        const profilesCard = part(page, "profilesCard")
        const manageCard = part(page, "manageCard")
        const placed = [[page.unlockForm.field, profilesCard], [page.unlockForm.unlockButton, profilesCard],
                        [page.setPinForm.field, manageCard], [page.setPinForm.setButton, manageCard],
                        [bar.nameField, manageCard], [bar.addButton, manageCard],
                        [bar.addKidsButton, manageCard], [bar.qrButton, manageCard]]
        for (const [item, card] of placed) {
            const at = item.mapToItem(card, 0, 0)
            verify(at.x >= 20 && at.x + item.width <= card.width - 20,
                   item.objectName + " lies inside its card: " + at.x + " + " + item.width + " of " + card.width)
        }
        // The page is as tall as what it holds, forms included.
        verify(page.implicitHeight > 0)
        const manage = part(page, "manageCard")
        compare(manage.mapToItem(page, 0, 0).y + manage.height, page.implicitHeight)
    }

    function test_tab_visits_the_page_in_order() {
        const frame = makeFrame(stateWith(testCase.threeProfiles.slice(0, 2), 1, false), true)
        const page = frame.page
        page.accountDefaultChip.forceActiveFocus(Qt.TabFocusReason)
        const wanted = ["accountDefaultChip", "profileChip0", "profileChip1", "unlockPinField", "unlockButton",
                        "newPinField", "setPinButton", "newProfileNameField", "addProfileButton",
                        "addKidsProfileButton", "qrButton"]
        const seen = []
        for (let i = 0; i < 30 && seen.length < wanted.length; ++i) {
            // A focused piece of ours or its nearest named owner.
            let item = testCase.Window.activeFocusItem
            while (item && wanted.indexOf(item.objectName) < 0 && item !== page) item = item.parent
            if (item && item !== page && seen[seen.length - 1] !== item.objectName) seen.push(item.objectName)
            keyClick(Qt.Key_Tab)
        }
        compare(seen, wanted)
    }
}
