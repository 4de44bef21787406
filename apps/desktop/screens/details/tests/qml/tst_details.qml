import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "Details"
    when: windowShown
    visible: true
    width: 1280
    height: 720

    Component { id: viewComponent; DetailsView {} }
    Component {
        id: listModel
        ListModel {
            property var wanted: []
            function want(i) { wanted.push(i) }
        }
    }

    SignalSpy { id: backSpy; signalName: "goBack" }
    SignalSpy { id: playSpy; signalName: "playItem" }
    SignalSpy { id: librarySpy; signalName: "toggleLibrary" }
    SignalSpy { id: trailerSpy; signalName: "playTrailer" }
    SignalSpy { id: relatedSpy; signalName: "openRelated" }
    SignalSpy { id: wayOnSpy; signalName: "openWayOn" }

    function model(rows) {
        const m = createTemporaryObject(listModel, testCase)
        for (const row of rows)
            m.append(row)
        return m
    }
    function rows(n, make) {
        const out = []
        for (let i = 0; i < n; ++i)
            out.push(make(i))
        return out
    }
    function castRows(n) { return rows(n, i => ({ name: "Actor " + i, role: "Role " + i, photo: "", hasPhoto: false })) }
    function relatedRows(n) {
        return rows(n, i => ({ title: "Related " + i, subtitle: "Movie", image: "", hasImage: false, progress: 0,
                               badge: "", marker: "", nonTitle: false, hasMenu: false }))
    }

    // A movie's record with three cast members, one trailer and four related titles; `extra`
    // replaces fields (counts of the models by name: cast, trailers, related).
    function record(extra) {
        const counts = { cast: 3, trailers: 1, related: 4 }
        const r = {
            title: "The Long Night", meta: "Movie  ·  2021  ·  2h 4m", imdbRating: "7.8",
            genresText: "Drama, Thriller", overview: "A night watchman finds a door that was not there before.",
            castText: "Actor 0, Actor 1, Actor 2", playLabel: "Play", libraryWord: "not-saved",
            backdrop: "", logo: "", poster: "", backdropLoaded: false, logoLoaded: false, posterLoaded: false,
            isSeries: false, selectedSeason: 0
        }
        for (const key in extra) {
            if (key in counts) counts[key] = extra[key]
            else r[key] = extra[key]
        }
        r.cast = model(castRows(counts.cast))
        r.trailers = model(rows(counts.trailers, i => ({ name: "Trailer " + i })))
        r.related = model(relatedRows(counts.related))
        r.seasons = model([])
        r.episodes = model([])
        return r
    }

    function makeView(props) {
        const view = createTemporaryObject(viewComponent, testCase,
                                           Object.assign({ width: 1280, height: 720, details: record({}) }, props))
        verify(view !== null)
        waitForRendering(view)
        for (const spy of [backSpy, playSpy, librarySpy, trailerSpy, relatedSpy, wayOnSpy]) {
            spy.target = view
            spy.clear()
        }
        return view
    }

    function focusAt(group, index) {
        FocusState.zone = "details"
        FocusState.focusGroup = group
        FocusState.focusRow = 0
        FocusState.focusIndex = index
        FocusState.keyboardActive = true
    }

    function slot(view, name) { return findChild(view, name) }
    function button(view, name) {
        const found = findChild(view, name)
        return found && found.visible !== false ? found : null
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
    }

    // Exactly one of the three states shows; an error wins over loading, even an error of blanks.
    function test_state_choice_data() {
        return [
            { tag: "error while loading", errorText: "X", loading: true, state: "error" },
            { tag: "error", errorText: "Details for this title couldn't be found.", loading: false, state: "error" },
            { tag: "blank error", errorText: "   ", loading: false, state: "error" },
            { tag: "loading", errorText: "", loading: true, state: "loading" },
            { tag: "content", errorText: "", loading: false, state: "page" },
        ]
    }
    function test_state_choice(data) {
        const view = makeView({ errorText: data.errorText, detailsLoading: data.loading })
        compare(slot(view, "errorPanel").active, data.state === "error")
        compare(slot(view, "loadingIndicator").active, data.state === "loading")
        compare(view.page.visible, data.state === "page")
        if (data.state !== "error") return
        const card = slot(view, "errorPanel").item.card
        compare(card.title, "Couldn't open this title")
        compare(card.message, data.errorText)
        compare(card.button.text, "Back")
        mouseClick(card.button.pill)
        mouseClick(card.button.pill)
        compare(backSpy.count, 2, "each activation of Back goes back")
    }

    // A failure with a way on shows its button before "Back", the two side by side inside the card at
    // every size: the way on holds the keys with its ring when the panel shows, the focus position
    // moves the keys between them, and each raises its own request.
    function test_error_way_on_data() {
        return [
            { tag: "1280x720", width: 1280, height: 720 },
            { tag: "860x560 under the top bar", width: 860, height: 488 },
            { tag: "860x560 beside the sidebar", width: 764, height: 560 },
        ]
    }
    function test_error_way_on(data) {
        FocusState.keyboardActive = true
        const view = makeView({ width: data.width, height: data.height,
                                errorText: "None of your catalogue add-ons knows this title yet.",
                                wayOnLabel: "Open Add-ons" })
        const panel = slot(view, "errorPanel").item
        const card = panel.card
        const wayOn = panel.wayOnButton
        const back = panel.backButton
        verify(wayOn !== null && back !== null && wayOn !== back)
        compare(wayOn.text, "Open Add-ons")
        compare(back.text, "Back")
        tryVerify(() => wayOn.hasFocus, 1000, "the way on takes the keys")
        verify(wayOn.ringShown, "with its ring")
        verify(!back.ringShown)

        // Side by side on one line, 12 apart, centred together, inside the card's box.
        const box = card.box.mapToItem(view, 0, 0)
        const a = wayOn.pill.mapToItem(view, 0, 0)
        const b = back.pill.mapToItem(view, 0, 0)
        compare(a.y, b.y)
        compare(b.x - (a.x + wayOn.pill.width), 12)
        verify(a.x >= box.x + 36 && b.x + back.pill.width <= box.x + card.box.width - 36, "inside the card")
        fuzzyCompare((a.x + b.x + back.pill.width) / 2, box.x + card.box.width / 2, 0.5)
        verify(b.y + back.pill.height <= box.y + card.box.height, "inside the card's height")
        verify(box.y >= 0 && box.y + card.box.height <= data.height, "the card inside the page")

        focusAt(0, 1)
        tryVerify(() => back.hasFocus)
        verify(back.ringShown && !wayOn.ringShown)
        keyClick(Qt.Key_Return)
        compare(backSpy.count, 1)
        compare(wayOnSpy.count, 0)
        focusAt(0, 0)
        tryVerify(() => wayOn.hasFocus)
        keyClick(Qt.Key_Return)
        compare(wayOnSpy.count, 1, "OK on the way on asks for it")
        compare(backSpy.count, 1, "and does not go back")

        // Without a way on, Back alone fills the button line again.
        view.wayOnLabel = ""
        compare(panel.wayOnButton, null)
        compare(panel.backButton.text, "Back")
        verify(!card.secondButton)
    }

    function test_error_then_loading_then_page() {
        const view = makeView({ errorText: "X", detailsLoading: true })
        view.errorText = ""
        verify(slot(view, "loadingIndicator").active, "clearing the error while loading brings the spinner back")
        verify(!slot(view, "errorPanel").active)
        view.detailsLoading = false
        verify(!slot(view, "loadingIndicator").active)
        verify(view.page.visible)
    }

    function test_spinner_centred() {
        const view = makeView({ detailsLoading: true })
        const spinner = slot(view, "loadingIndicator").item.spinner
        const at = spinner.mapToItem(view, 0, 0)
        compare([at.x, at.y, spinner.width, spinner.height], [618, 338, 44, 44])
        view.width = 1000
        view.height = 600
        const moved = spinner.mapToItem(view, 0, 0)
        compare([moved.x, moved.y], [478, 278], "stays centred as the page is resized")
    }

    function test_header_and_info_geometry_data() {
        return [
            { tag: "tall", width: 1280, height: 1000, header: 820, info: 720 },
            { tag: "floor", width: 1280, height: 600, header: 520, info: 720 },
            { tag: "1920x1080", width: 1920, height: 1080, header: 885.6, info: 720 },
            { tag: "narrow", width: 700, height: 720, header: 590.4, info: 604 },
            { tag: "1200 wide", width: 1200, height: 720, header: 590.4, info: 720 },
        ]
    }
    function test_header_and_info_geometry(data) {
        const view = makeView({ width: data.width, height: data.height })
        fuzzyCompare(view.header.height, data.header, 0.001)
        const info = view.header.info
        compare(info.x, 48)
        compare(info.width, data.info)
        const actions = info.actionRow
        const bottom = actions.mapToItem(view.header, 0, actions.height).y
        fuzzyCompare(bottom, data.header - 52, 0.001, "the action row ends 52 above the header's bottom")
        compare(view.sections.y, view.header.height, "the sections start under the header")
        const back = findChild(view, "backButton")
        compare([back.x, back.y, back.width, back.height], [40, 28, 44, 44])
        compare(view.page.contentHeight, view.header.height + view.sections.height + 64)
    }

    // The logo's box is its natural width, at most 520 and at most the column, always 132 high;
    // the title text gives way to it.
    function test_logo_box_data() {
        return [
            { tag: "wide logo", w: 1000, h: 300, pageWidth: 1280, box: 520 },
            { tag: "small logo", w: 200, h: 80, pageWidth: 1280, box: 200 },
            { tag: "narrow page", w: 1000, h: 300, pageWidth: 500, box: 404 },
        ]
    }
    function test_logo_box(data) {
        const svg = "data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg' width='" + data.w
                    + "' height='" + data.h + "'><rect width='100%' height='100%' fill='white'/></svg>"
        const view = makeView({ width: data.pageWidth, details: record({ logo: svg, logoLoaded: true }) })
        const logo = findChild(view, "logo")
        verify(logo !== null)
        tryCompare(logo, "status", Image.Ready)
        compare(logo.width, data.box)
        compare(logo.height, 132)
        verify(!findChild(view, "titleText").visible, "the logo stands for the title")
        compare(logo.Accessible.name, "The Long Night")
        view.details = record({ logo: svg, logoLoaded: false })
        verify(findChild(view, "titleText").visible)
        verify(!slot(view, "logoSlot").active)
    }

    // On the smallest window (860 x 560 less the side bar) a long title keeps below the Back button
    // and every button stays inside the column, the last ones on a second line.
    function test_small_window_keeps_pieces_inside() {
        const longTitle = "An Unusually Long Title for a Film About Nothing in Particular at All"
        const view = makeView({ width: 612, height: 560,
                                details: record({ title: longTitle, playLabel: "Resume from 1:02:05", trailers: 3 }) })
        const title = findChild(view, "titleText")
        verify(title.truncated, "the title is cut with an ellipsis")
        verify(title.mapToItem(view.header, 0, 0).y >= 28 + 44 + 16, "below the Back button")
        const info = view.header.info
        const names = ["playButton", "libraryButton", "trailerButton0", "trailerButton1", "trailerButton2"]
        for (const name of names) {
            const b = button(view, name)
            const right = b.mapToItem(info, b.width, 0).x
            verify(right <= info.width, name + " ends inside the column: " + right)
        }
        verify(button(view, "trailerButton2").mapToItem(info, 0, 0).y > button(view, "playButton").mapToItem(info, 0, 0).y,
               "the last buttons go on to a second line")
        const actions = info.actionRow
        fuzzyCompare(actions.mapToItem(view.header, 0, actions.height).y, view.header.height - 52, 0.001)
        view.details = record({ title: "Short" })
        verify(!findChild(view, "titleText").truncated)
    }

    // Each trailer button is named by its row, not "Trailer" for all.
    function test_trailer_buttons_are_named_by_their_rows() {
        const view = makeView({ details: record({ trailers: 3 }) })
        for (let i = 0; i < 3; ++i)
            compare(button(view, "trailerButton" + i).label, "Trailer " + i, "button " + i)
    }

    // Which focus number each action button answers to: Play 0, the library button next when it
    // is a stop, then the trailers. A signed-out library button is no stop.
    function test_action_focus_numbers_data() {
        return [
            { tag: "play, library, 2 trailers", playLabel: "Play", libraryWord: "not-saved", trailers: 2,
              order: ["playButton", "libraryButton", "trailerButton0", "trailerButton1"] },
            { tag: "no play", playLabel: "", libraryWord: "saved", trailers: 1,
              order: ["libraryButton", "trailerButton0"] },
            { tag: "library unavailable", playLabel: "Resume from 12:34", libraryWord: "unavailable", trailers: 1,
              order: ["playButton", "trailerButton0"] },
            { tag: "signed out", playLabel: "Play", libraryWord: "signed-out", trailers: 2,
              order: ["playButton", "trailerButton0", "trailerButton1"] },
            { tag: "signed out, no play", playLabel: "", libraryWord: "signed-out", trailers: 1,
              order: ["trailerButton0"] },
            { tag: "empty library word", playLabel: "Play", libraryWord: "", trailers: 0,
              order: ["playButton", "libraryButton"] },
        ]
    }
    function test_action_focus_numbers(data) {
        const view = makeView({ details: record({ playLabel: data.playLabel, libraryWord: data.libraryWord,
                                                  trailers: data.trailers }) })
        for (let i = 0; i < data.order.length; ++i) {
            focusAt(0, i)
            const expected = button(view, data.order[i])
            verify(expected !== null, data.order[i])
            tryVerify(() => expected.activeFocus, 2000, data.order[i] + " at " + i)
            compare(FocusState.shownWidth, expected.width, "it reported its rectangle")
        }
        const library = button(view, "libraryButton")
        if (data.libraryWord === "unavailable") {
            compare(library, null)
        } else if (data.libraryWord === "signed-out") {
            compare(library.label, "Sign in to save")
            compare(library.opacity, 0.4)
            verify(!library.activeFocus)
        }
    }

    function test_library_button_faces_data() {
        return [
            { tag: "saved", word: "saved", label: "In Library", icon: "check", enabled: true },
            { tag: "not saved", word: "not-saved", label: "My Library", icon: "plus", enabled: true },
            { tag: "other", word: "whatever", label: "My Library", icon: "plus", enabled: true },
            { tag: "signed out", word: "signed-out", label: "Sign in to save", icon: "plus", enabled: false },
        ]
    }
    function test_library_button_faces(data) {
        const view = makeView({ details: record({ libraryWord: data.word }) })
        const library = button(view, "libraryButton")
        compare(library.label, data.label)
        compare(library.iconName, data.icon)
        compare(library.enabled, data.enabled)
        mouseClick(library.pill)
        compare(librarySpy.count, data.enabled ? 1 : 0, "a click toggles only an enabled button")
        library.Accessible.pressAction()
        compare(librarySpy.count, data.enabled ? 2 : 0)
    }

    // A held Return repeats with isAutoRepeat set: the button acts on the press only, so Play does
    // not start again and the library button does not flip the title back.
    function test_buttons_act_once_per_press_data() {
        return [
            { tag: "play", name: "playButton", index: 0, spy: "play" },
            { tag: "library", name: "libraryButton", index: 1, spy: "library" },
            { tag: "trailer", name: "trailerButton0", index: 2, spy: "trailer" },
        ]
    }
    function test_buttons_act_once_per_press(data) {
        const view = makeView({})
        const spy = data.spy === "play" ? playSpy : data.spy === "library" ? librarySpy : trailerSpy
        focusAt(0, data.index)
        const target = button(view, data.name)
        tryVerify(() => target.activeFocus)
        verify(target.keyPressed(Qt.Key_Return, false))
        verify(target.keyPressed(Qt.Key_Return, true), "repeats are taken, so they go no further")
        verify(target.keyPressed(Qt.Key_Return, true))
        compare(spy.count, 1)
        keyClick(Qt.Key_Space)
        compare(spy.count, 2, "a new press acts again")
        keyClick(Qt.Key_Enter)
        compare(spy.count, 3, "Enter counts as Return")
        verify(!target.keyPressed(Qt.Key_Left, false), "arrows go on to the window")
        if (data.spy === "trailer") compare(trailerSpy.signalArguments[0][0], 0)
    }

    // The white Play pill's ring is not white: the accent, parted from the pill by a dark gap.
    function test_primary_ring_stands_out_from_its_pill() {
        const view = makeView({})
        focusAt(0, 0)
        const play = button(view, "playButton")
        tryVerify(() => play.activeFocus)
        const ring = findChild(play, "focusRing")
        verify(ring.visible)
        compare(ring.border.color, Theme.accent)
        verify(!Qt.colorEqual(ring.border.color, play.pill.color), "the ring differs from the pill")
        verify(findChild(play, "focusGap").visible)
    }

    function test_click_hides_the_ring_and_acts() {
        const view = makeView({})
        focusAt(0, 0)
        const play = button(view, "playButton")
        tryVerify(() => play.activeFocus)
        verify(findChild(play, "focusRing").visible)
        mouseClick(play.pill)
        compare(playSpy.count, 1)
        verify(!FocusState.keyboardActive, "a click clears the keyboard highlight")
        verify(play.activeFocus)
        verify(!findChild(play, "focusRing").visible)
    }

    // A movie shows its cast, then "More like this"; a series Episodes, the cast, then "More like
    // this"; no related titles, no row.
    function test_section_order_data() {
        return [
            { tag: "movie", isSeries: false, related: 4, order: ["movieCast", "relatedSlot"] },
            { tag: "series", isSeries: true, related: 4, order: ["episodesSlot", "seriesCast", "relatedSlot"] },
            { tag: "movie without related", isSeries: false, related: 0, order: ["movieCast"] },
            { tag: "movie without cast", isSeries: false, related: 4, cast: 0, castText: "",
              order: ["movieCast", "relatedSlot"] },
        ]
    }
    function test_section_order(data) {
        const fields = { isSeries: data.isSeries, related: data.related }
        if (data.cast !== undefined) Object.assign(fields, { cast: data.cast, castText: data.castText })
        const view = makeView({ details: record(fields) })
        const all = ["movieCast", "episodesSlot", "seriesCast", "relatedSlot"]
        const shown = all.filter(name => slot(view, name).active)
        shown.sort((a, b) => slot(view, a).y - slot(view, b).y)
        compare(shown, data.order)
        for (let i = 1; i < shown.length; ++i) {
            const above = slot(view, shown[i - 1])
            compare(slot(view, shown[i]).y, above.y + above.height + 40, shown[i] + " 40 below")
        }
        for (const name of shown)
            compare([slot(view, name).x, slot(view, name).width], [48, 1232], name)
    }

    function test_related_row_appears_with_its_first_row() {
        const details = record({ related: 0 })
        const view = makeView({ details: details })
        verify(!slot(view, "relatedSlot").active)
        details.related.append(relatedRows(1)[0])
        verify(slot(view, "relatedSlot").active)
    }

    // "More like this" is the content row at ("details", 3, 0); activating a card opens it.
    function test_related_cards() {
        const view = makeView({})
        const row = slot(view, "relatedSlot").item
        compare(row.title, "More like this")
        compare([row.focusZone, row.focusGroup, row.focusRow], ["details", 3, 0])
        focusAt(3, 2)
        const card = row.strip.itemAtIndex(2)
        tryVerify(() => card.activeFocus)
        keyClick(Qt.Key_Return)
        compare(relatedSpy.count, 1)
        compare(relatedSpy.signalArguments[0][0], 2)
    }

    // The page follows the shown focus rectangle at once and returns to the top on the action row.
    function test_page_follows_the_focus() {
        const view = makeView({ width: 1280, height: 600 })
        focusAt(3, 0)
        const card = slot(view, "relatedSlot").item.strip.itemAtIndex(0)
        tryVerify(() => card.activeFocus)
        tryVerify(() => view.page.contentY > 0)
        const bottom = card.mapToItem(view, 0, card.height).y
        fuzzyCompare(bottom, view.height - 40, 0.5, "the card's bottom stands 40 above the view's bottom")
        verify(view.page.contentY <= view.page.contentHeight - view.page.height, "never past the page's end")
        focusAt(0, 0)
        compare(view.page.contentY, 0, "the action row shows the page's top")
        focusAt(3, 1)
        tryVerify(() => view.page.contentY > 0)
        FocusState.zone = "nav"
        compare(view.page.contentY, 0, "so does the navigation")
    }

    function test_cast_strip_and_line() {
        const view = makeView({ details: record({ cast: 1000 }) })
        const section = slot(view, "movieCast").item
        const strip = findChild(section, "castStrip")
        verify(strip !== null)
        compare(strip.height, 150)
        const first = strip.itemAtIndex(0)
        compare([first.x, first.width], [0, 100])
        compare(strip.itemAtIndex(1).x, 118)
        const wanted = view.details.cast.wanted
        verify(wanted.indexOf(0) >= 0, "a made card asks for its photo")
        verify(wanted.length < 40, "only the cards near the view are made: " + wanted.length)
        compare(findChild(first, "personIcon").visible, true)

        view.details = record({ cast: 0, castText: "Actor A, Actor B" })
        const line = findChild(view, "castLineText")
        verify(line !== null)
        compare(line.text, "Cast: Actor A, Actor B")
        verify(!findChild(view, "castSection").active, "no heading over the line")
        view.details = record({ cast: 0, castText: "" })
        compare(slot(view, "movieCast").height, 0, "nothing to show takes no height")
    }

    // Every text from outside (titles, overviews, names) is shown as plain text.
    function test_outside_text_is_plain() {
        const markup = "<b>Bold</b>"
        const details = record({ title: markup, meta: markup, imdbRating: markup, genresText: markup,
                                 overview: markup, playLabel: markup, cast: 0, castText: markup, related: 0 })
        details.cast.append({ name: markup, role: markup, photo: "", hasPhoto: false })
        details.related.append(relatedRows(1)[0])
        details.related.setProperty(0, "title", markup)
        const view = makeView({ details: details })
        const found = []
        const walk = (item) => {
            if (item.text !== undefined && item.textFormat !== undefined && String(item.text).indexOf("<b>") >= 0)
                found.push(item)
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                walk(children[i])
            if (item.contentItem && item.contentItem !== item)
                walk(item.contentItem)
        }
        walk(view)
        verify(found.length >= 7, "the texts were found: " + found.length)
        for (const text of found)
            compare(text.textFormat, Text.PlainText, text.objectName)
    }
}
