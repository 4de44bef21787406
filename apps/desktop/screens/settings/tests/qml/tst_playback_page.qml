import QtQuick
import QtTest
import Nortavine

// The playback page inside the settings frame: its texts, which choice shows as current, what
// each choice sends (and that the current one sends nothing), a double activation and a held
// Return sending once, the sixteen focus stops in Tab order, focus reports, arrow keys passing
// on, the language fields (following the settings until edited, saved as typed, the phone form
// and the focus coming back to "QR code"), and a narrow page.
TestCase {
    id: testCase
    name: "PlaybackPage"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    readonly property var sections: [
        { group: "PLAYBACK", icon: "play", id: "playback", title: "Playback" },
        { group: "", icon: "subtitles", id: "subtitles", title: "Subtitles" },
    ]
    function state(props) {
        const base = { sections: sections, signedIn: true, accountName: "Ada", autoplay: false, bestMatchMb: "2048",
                       englishStreamsFirst: true, animeDubFirst: false, audioLanguages: "en,eng",
                       subtitleLanguages: "en", subtitleSize: "medium", subtitleBackground: false }
        for (const key in props) base[key] = props[key]
        return base
    }

    Component {
        id: hostComponent
        Item {
            id: host
            property alias frame: frame
            property var sent: []
            property int keysReachingHost: 0
            // The application flips `autoplay` before toggleAutoplay returns.
            property bool answersAtOnce: false
            width: 1672
            height: 900
            Keys.onPressed: event => { host.keysReachingHost += 1; event.accepted = true }
            SettingsFrame {
                id: frame
                width: host.width
                height: host.height
                onToggleAutoplay: {
                    host.sent = host.sent.concat([["toggleAutoplay"]])
                    if (host.answersAtOnce)
                        frame.settingsState = Object.assign({}, frame.settingsState, { autoplay: !frame.settingsState.autoplay })
                }
                onSettingsChanged: (key, value) => host.sent = host.sent.concat([["settingsChanged", key, value]])
                onSaveLanguagePreferences: (audio, subtitles) => host.sent = host.sent.concat([["saveLanguages", audio, subtitles]])
            }
        }
    }

    // A stand-in for the phone panel's values.
    Component {
        id: phoneComponent
        QtObject {
            property int submitCount: 0
            property var values: ({})
            function hasValue(id) { return values[id] !== undefined }
            function valueOf(id) { return values[id] !== undefined ? values[id] : "" }
        }
    }

    SignalSpy { id: phoneSpy; target: PhoneInput; signalName: "openPhoneForm" }

    function makeHost(settings, width) {
        const host = createTemporaryObject(hostComponent, testCase, width ? { width: width } : {})
        verify(host !== null)
        host.frame.settingsState = settings || state({})
        host.frame.requestedSectionIndex = 0
        tryVerify(() => host.frame.page !== null && host.frame.page.chooseEachTime !== undefined)
        waitForRendering(host)
        return host
    }
    function cleanup() {
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        FocusState.keyboardActive = false
        FocusState.holdRect = false
        PhoneInput.shown = false
        phoneSpy.clear()
    }
    function page(host) { return host.frame.page }
    function chip(host, name) {
        const found = findChild(page(host), name)
        verify(found !== null, name)
        return found
    }
    // Every focus stop of the page, in the order Tab must walk them.
    function stops(host) {
        const p = page(host)
        const list = [p.chooseEachTime, p.playAutomatically]
        for (const size of ["5120", "4096", "3072", "2048", "1024", "500"]) list.push(chip(host, "bestSize" + size))
        list.push(p.englishFirst, p.anyLanguage, p.dubsFirst, p.noPreference)
        list.push(p.audioField, p.subtitleField, p.saveButton, p.qrButton)
        return list
    }
    function hasKeys(control) {
        return control.focusScope !== undefined ? control.focusScope.activeFocus : control.hasFocus
    }

    // ---- texts

    function test_texts() {
        const host = makeHost()
        const p = page(host)
        const block = name => findChild(p, name)
        compare(block("playBlock").titleText.text, "When you press Play")
        compare(block("playBlock").explanationText.text,
                "Start the top source right away (your own downloads and servers first, then the best match), or choose from the list.")
        compare(block("bestMatchBlock").titleText.text, "Largest file for the best match")
        compare(block("bestMatchBlock").explanationText.text,
                "Sources bigger than this are never marked Best match or played automatically. They stay in the list, so you can still pick them.")
        compare(block("streamLanguageBlock").titleText.text, "Show English streams first")
        compare(block("streamLanguageBlock").explanationText.text,
                "List sources in English (or with several languages, or unlabelled) before sources in other languages.")
        compare(block("animeDubBlock").titleText.text, "English dubs for anime")
        compare(block("animeDubBlock").explanationText.text,
                "For anime, list English-dubbed sources first, then sources with several audio tracks, and play them automatically.")
        verify(block("streamLanguageBlock").showDivider, "only the stream-language group has a hairline")
        verify(!block("animeDubBlock").showDivider)
        verify(!block("playBlock").showDivider)

        const headings = []
        for (const name of ["bestMatchSection", "streamLanguageSection", "languagesSection"])
            headings.push(findChild(p, name).children[0].text)
        compare(headings, ["BEST MATCH", "STREAM LANGUAGE", "LANGUAGES"])

        compare([p.chooseEachTime.label, p.playAutomatically.label, p.englishFirst.label, p.anyLanguage.label,
                 p.dubsFirst.label, p.noPreference.label], ["Choose each time", "Play automatically", "English first",
                 "Any language", "Dubs first", "No preference"])
        const sizes = []
        for (let i = 0; i < p.sizeRepeater.count; ++i) sizes.push(p.sizeRepeater.itemAt(i).label)
        compare(sizes, ["5 GB", "4 GB", "3 GB", "2 GB", "1 GB", "500 MB"])

        compare(p.languagesCard.audioRow.title, "Audio")
        compare(p.languagesCard.subtitleRow.title, "Subtitles")
        compare(p.saveButton.label, "Save languages")
        compare(p.qrButton.label, "QR code")
        compare(findChild(p, "languagesHint").text, "Language codes separated by commas, in order of preference, e.g. en,eng.")
        compare(p.audioField.accessibleName, "Preferred audio languages")
        compare(p.subtitleField.accessibleName, "Preferred subtitle languages")
        compare(p.audioField.placeholder, "e.g. en,eng")
        compare(p.audioField.label, "Preferred audio languages", "the on-screen entry's heading names the field")
        compare(p.subtitleField.label, "Preferred subtitle languages")
    }

    // ---- which choice is current

    function test_current_choices_follow_the_settings_data() {
        return [
            { tag: "defaults", props: {}, on: ["chooseEachTime", "bestSize2048", "englishFirst", "noPreference"] },
            { tag: "all the other way", props: { autoplay: true, bestMatchMb: "500", englishStreamsFirst: false, animeDubFirst: true },
              on: ["playAutomatically", "bestSize500", "anyLanguage", "dubsFirst"] },
            { tag: "a size none of the six", props: { bestMatchMb: "8192" }, on: ["chooseEachTime", "englishFirst", "noPreference"] },
            { tag: "a size written otherwise", props: { bestMatchMb: "2048.0" }, on: ["chooseEachTime", "englishFirst", "noPreference"] },
            { tag: "no record at all", record: {}, on: ["chooseEachTime", "anyLanguage", "noPreference"] },
        ]
    }
    function test_current_choices_follow_the_settings(data) {
        const host = makeHost(data.record !== undefined ? Object.assign({ sections: sections }, data.record) : state(data.props))
        const all = ["chooseEachTime", "playAutomatically", "bestSize5120", "bestSize4096", "bestSize3072", "bestSize2048",
                     "bestSize1024", "bestSize500", "englishFirst", "anyLanguage", "dubsFirst", "noPreference"]
        for (const name of all) compare(chip(host, name).selected, data.on.indexOf(name) >= 0, name)
        // A new record moves the marks without rebuilding the page.
        const before = page(host)
        host.frame.settingsState = state({ autoplay: true, animeDubFirst: true })
        verify(page(host) === before)
        verify(chip(host, "playAutomatically").selected)
        verify(chip(host, "dubsFirst").selected)
    }

    // ---- what a choice sends

    function test_a_choice_sends_its_value_data() {
        return [
            { tag: "play automatically", name: "playAutomatically", sent: [["toggleAutoplay"]] },
            { tag: "choose each time while autoplay", props: { autoplay: true }, name: "chooseEachTime", sent: [["toggleAutoplay"]] },
            { tag: "5 GB", name: "bestSize5120", sent: [["settingsChanged", "best-size", "5120"]] },
            { tag: "500 MB sends the list text", name: "bestSize500", sent: [["settingsChanged", "best-size", "500"]] },
            { tag: "a size while none of the six is stored", props: { bestMatchMb: "" }, name: "bestSize2048",
              sent: [["settingsChanged", "best-size", "2048"]] },
            { tag: "any language", name: "anyLanguage", sent: [["settingsChanged", "stream-language", "any"]] },
            { tag: "english first", props: { englishStreamsFirst: false }, name: "englishFirst",
              sent: [["settingsChanged", "stream-language", "en"]] },
            { tag: "dubs first", name: "dubsFirst", sent: [["settingsChanged", "anime-dub", "on"]] },
            { tag: "no preference sends off", props: { animeDubFirst: true }, name: "noPreference",
              sent: [["settingsChanged", "anime-dub", "off"]] },
            // The current choice sends nothing, whichever way it is activated.
            { tag: "current: choose each time", name: "chooseEachTime", sent: [] },
            { tag: "current: play automatically", props: { autoplay: true }, name: "playAutomatically", sent: [] },
            { tag: "current: 2 GB", name: "bestSize2048", sent: [] },
            { tag: "current: english first", name: "englishFirst", sent: [] },
            { tag: "current: no preference", name: "noPreference", sent: [] },
        ]
    }
    function test_a_choice_sends_its_value(data) {
        for (const how of ["return", "space", "click"]) {
            const host = makeHost(state(data.props || {}))
            const target = chip(host, data.name)
            FocusState.keyboardActive = true
            if (how === "click") {
                mouseClick(target)
                verify(!FocusState.keyboardActive, "a click leaves keyboard mode")
                verify(target.hasFocus, "a click gives the choice the keys")
            } else {
                target.forceActiveFocus(Qt.TabFocusReason)
                keyClick(how === "return" ? Qt.Key_Return : Qt.Key_Space)
                verify(FocusState.keyboardActive, "a key leaves keyboard mode as it is")
            }
            compare(host.sent, data.sent, how)
            compare(host.keysReachingHost, 0, "Return and Space are taken")
        }
    }

    // The Play choice is a toggle: a second activation before the settings answer would undo
    // the first. Nothing of that setting goes out again until they do.
    function test_a_double_activation_sends_once() {
        const host = makeHost()
        const p = page(host)
        FocusState.keyboardActive = true
        p.playAutomatically.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Return)
        mouseClick(p.playAutomatically)
        mouseClick(p.chooseEachTime) // still shown as current, and the toggle is on its way
        compare(host.sent, [["toggleAutoplay"]])
        // Another setting is not held up.
        mouseClick(chip(host, "bestSize5120"))
        mouseClick(chip(host, "bestSize5120"))
        mouseClick(chip(host, "bestSize4096"))
        compare(host.sent, [["toggleAutoplay"], ["settingsChanged", "best-size", "5120"]])
        // A record that changed something else leaves the wait as it is.
        host.frame.settingsState = state({ accountName: "Bea" })
        mouseClick(p.playAutomatically)
        compare(host.sent.length, 2)
        // The answer: the other choice acts again, the current one still does not.
        host.frame.settingsState = state({ autoplay: true, bestMatchMb: "5120" })
        mouseClick(p.playAutomatically)
        mouseClick(chip(host, "bestSize5120"))
        compare(host.sent.length, 2)
        mouseClick(p.chooseEachTime)
        mouseClick(chip(host, "bestSize1024"))
        compare(host.sent.slice(2), [["toggleAutoplay"], ["settingsChanged", "best-size", "1024"]])
    }

    // An application that answers before the toggle returns: each press on the other choice
    // toggles once, a press on the one just chosen nothing.
    function test_an_answer_at_once_frees_the_other_choice() {
        const host = makeHost()
        host.answersAtOnce = true
        const p = page(host)
        mouseClick(p.playAutomatically)
        verify(p.playAutomatically.selected)
        verify(!p.gate.waiting("autoplay"))
        mouseClick(p.playAutomatically)
        mouseClick(p.chooseEachTime)
        verify(p.chooseEachTime.selected)
        mouseClick(p.chooseEachTime)
        compare(host.sent, [["toggleAutoplay"], ["toggleAutoplay"]])
    }

    // A write that failed leaves the settings as they were: after the wait the choice acts again.
    function test_an_unanswered_send_can_be_made_again() {
        const host = makeHost()
        const p = page(host)
        p.gate.answerWaitMs = 60
        mouseClick(p.anyLanguage)
        mouseClick(p.anyLanguage)
        compare(host.sent, [["settingsChanged", "stream-language", "any"]])
        tryVerify(() => !p.gate.waiting("stream-language"), 1000)
        mouseClick(p.anyLanguage)
        compare(host.sent.length, 2)
    }

    function test_a_held_return_acts_once() {
        const host = makeHost()
        const p = page(host)
        FocusState.keyboardActive = true
        for (const target of [p.playAutomatically, chip(host, "bestSize3072"), p.saveButton]) {
            target.forceActiveFocus(Qt.TabFocusReason)
            testKeys.press(target, Qt.Key_Return, false)
            testKeys.press(target, Qt.Key_Return, true)
            testKeys.press(target, Qt.Key_Return, true)
        }
        compare(host.sent, [["toggleAutoplay"], ["settingsChanged", "best-size", "3072"], ["saveLanguages", "en,eng", "en"]])
        compare(host.keysReachingHost, 0, "the repeats are taken too")
    }

    // ---- focus

    function test_sixteen_stops_in_tab_order() {
        const host = makeHost()
        FocusState.keyboardActive = true
        host.frame.enterSection()
        const list = stops(host)
        compare(list.length, 16)
        tryVerify(() => hasKeys(list[0]), 2000, "entering the page focuses its first stop")
        for (let i = 1; i < list.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(hasKeys(list[i]), "stop " + (i + 1))
        }
        keyClick(Qt.Key_Tab) // onto the frame's end anchor, which hands it back
        tryVerify(() => hasKeys(list[15]))
        for (let i = 14; i >= 0; --i) {
            keyClick(Qt.Key_Backtab)
            verify(hasKeys(list[i]), "back to stop " + (i + 1))
        }
        compare(host.sent, [], "walking sends nothing")
    }

    function test_focus_reports_data() {
        return [
            { tag: "a choice under keys", name: "anyLanguage", keys: true, shown: true, height: 42 },
            { tag: "a choice after a click", name: "anyLanguage", keys: false, shown: false, height: 42 },
            { tag: "a size under keys", name: "bestSize1024", keys: true, shown: true, height: 42 },
            { tag: "a field always shows", name: "subtitleField", keys: false, shown: true, height: 42, width: 280 },
            { tag: "save under keys", name: "saveLanguages", keys: true, shown: true, height: 42 },
            { tag: "QR code under keys", name: "qrCode", keys: true, shown: true, height: 34 },
        ]
    }
    function test_focus_reports(data) {
        const host = makeHost()
        const target = chip(host, data.name)
        FocusState.keyboardActive = data.keys
        const written = FocusState.focusSerial
        const shown = FocusState.shownSerial
        target.forceActiveFocus(Qt.TabFocusReason)
        verify(hasKeys(target))
        // Where it stands once it took the keys: a page the frame scrolled to bring it into view
        // reports it again there.
        const at = (target.box !== undefined ? target.box : target).mapToItem(null, 0, 0)
        const width = data.width !== undefined ? data.width : target.width
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight], [at.x, at.y, width, data.height])
        verify(FocusState.focusSerial > written)
        compare(FocusState.shownSerial > shown, data.shown)
        if (data.shown)
            compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight], [at.x, at.y, width, data.height])
        if (target.ringShown !== undefined) compare(target.ringShown, data.keys)
    }

    function test_arrow_keys_go_on_to_the_frame() {
        const host = makeHost()
        FocusState.keyboardActive = true
        const target = page(host).englishFirst
        target.forceActiveFocus(Qt.TabFocusReason)
        for (const key of [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Escape, Qt.Key_A])
            keyClick(key)
        compare(host.keysReachingHost, 6)
        verify(target.hasFocus)
        compare(host.sent, [])
    }

    // ---- the languages

    function test_fields_follow_the_settings_until_edited() {
        const host = makeHost(state({ audioLanguages: "", subtitleLanguages: "de" }))
        const p = page(host)
        compare(p.audioField.text, "")
        verify(findChild(p.audioField, "placeholder").visible, "an empty field shows its placeholder")
        compare(p.subtitleField.text, "de")
        verify(!findChild(p.subtitleField, "placeholder").visible)
        host.frame.settingsState = state({ audioLanguages: "fr", subtitleLanguages: "it" })
        compare([p.audioField.text, p.subtitleField.text], ["fr", "it"])
        // Typed into: the field keeps its text from then on.
        mouseClick(p.audioField)
        verify(p.audioField.typing)
        keyClick(",")
        keyClick("j")
        compare(p.audioField.text, "fr,j")
        host.frame.settingsState = state({ audioLanguages: "nl", subtitleLanguages: "pt" })
        compare([p.audioField.text, p.subtitleField.text], ["fr,j", "pt"])
        keyClick(Qt.Key_Escape)
        verify(p.audioField.focusScope.activeFocus, "Escape hands the keys back to the field")
        compare(host.sent, [], "typing stores nothing")
    }

    function test_save_sends_both_fields_as_they_stand_data() {
        return [
            { tag: "untouched", audio: null, subtitles: null, sent: ["en,eng", "en"] },
            { tag: "an emptied subtitle field", audio: null, subtitles: "", sent: ["en,eng", ""] },
            { tag: "blanks and case kept", audio: " EN, de ", subtitles: "es,,", sent: [" EN, de ", "es,,"] },
        ]
    }
    function test_save_sends_both_fields_as_they_stand(data) {
        const host = makeHost()
        const p = page(host)
        if (data.audio !== null) p.audioField.text = data.audio
        if (data.subtitles !== null) p.subtitleField.text = data.subtitles
        FocusState.keyboardActive = true
        p.saveButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(host.sent, [["saveLanguages"].concat(data.sent)])
        compare(findChild(p.subtitleField, "placeholder").visible, p.subtitleField.text === "")
    }

    function test_the_on_screen_entry_fills_its_own_field() {
        const host = makeHost()
        const p = page(host)
        FocusState.keyboardActive = true
        p.audioField.focusField()
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.text, "en,eng")
        compare(TextEntry.label, "Preferred audio languages")
        TextEntry.setText("en,de")
        TextEntry.closeTextEntry(true)
        compare(p.audioField.text, "en,de")
        compare(p.subtitleField.text, "en", "only the field that opened the entry takes it")
        verify(p.audioField.focusScope.activeFocus)
        // A cancelled entry from the other field keeps its text.
        p.subtitleField.focusField()
        keyClick(Qt.Key_Space)
        TextEntry.setText("zz")
        TextEntry.closeTextEntry(false)
        compare(p.subtitleField.text, "en")
        compare(host.sent, [])
    }

    function test_the_phone_fills_both_fields_and_gives_the_keys_back_to_qr_code() {
        const host = makeHost()
        const p = page(host)
        const phone = createTemporaryObject(phoneComponent, testCase)
        p.languagesCard.phone = phone
        FocusState.keyboardActive = true
        p.qrButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(phoneSpy.count, 1)
        compare(phoneSpy.signalArguments[0][0], "Languages")
        const rows = phoneSpy.signalArguments[0][1]
        compare(rows.length, 2)
        compare([rows[0].id, rows[0].label, rows[0].value, rows[0].secret],
                ["audio-languages", "Audio languages (e.g. en,eng)", "en,eng", false])
        compare([rows[1].id, rows[1].label, rows[1].value, rows[1].secret],
                ["subtitle-languages", "Subtitle languages (e.g. en,eng)", "en", false])
        PhoneInput.shown = true
        p.audioField.focusField() // the user wandered off meanwhile
        phone.values = { "audio-languages": "ja", "subtitle-languages": "en,ja" }
        phone.submitCount += 1
        compare([p.audioField.text, p.subtitleField.text], ["ja", "en,ja"])
        compare(host.sent, [], "nothing is saved until Save languages")
        PhoneInput.shown = false
        verify(p.qrButton.hasFocus, "the keys come back to QR code")
        // A phone panel opened elsewhere closing does not pull the keys here.
        p.audioField.focusField()
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(p.audioField.focusScope.activeFocus)
    }

    // ---- a narrow page

    function test_a_narrow_page_wraps_and_grows() {
        const wide = makeHost(state({}), 1672)
        const wideHeight = page(wide).implicitHeight
        compare(page(wide).width, 900)
        // Beside the sidebar in a small window the frame's list of icons leaves the page 468.
        compare(page(makeHost(state({}), 612)).width, 468)
        const narrow = makeHost(state({}), 356) // a narrower frame still: a 212 column
        const p = page(narrow)
        compare(p.width, 212)
        verify(p.implicitHeight > wideHeight)
        waitForRendering(narrow)
        // Nothing runs out of its card (a choice wider than the row may take some of the card's
        // 20 px margin): every stop, its ring included, lies inside the card.
        for (const control of stops(narrow)) {
            const at = control.mapToItem(p, 0, 0)
            verify(at.x >= 20 && at.x + control.width + 3 <= p.width,
                   control.objectName + " at " + at.x + " + " + control.width)
        }
        verify(p.languagesCard.audioRow.stacked, "the field goes under its label")
        verify(!page(wide).languagesCard.audioRow.stacked)
        compare(page(wide).audioField.width, 280)
        const wideRow = page(wide).languagesCard.audioRow
        compare(page(wide).audioField.mapToItem(wideRow, 0, 0).x, wideRow.width - 20 - 280)
        compare(wideRow.height, 70)
    }
}
