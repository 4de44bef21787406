import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "Episodes"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    // The details page as the section and its pieces see it: its callbacks.
    Component {
        id: viewComponent
        Item {
            signal selectSeason(int index)
            signal playEpisode(int position)
            signal openEpisodeMenu(int position)
        }
    }

    Component {
        id: sectionComponent
        EpisodesSection {}
    }

    Component {
        id: listModel
        ListModel {
            property var wanted: []
            function want(i) { wanted.push(i) }
        }
    }

    SignalSpy { id: playSpy; signalName: "playEpisode" }
    SignalSpy { id: menuSpy; signalName: "openEpisodeMenu" }
    SignalSpy { id: seasonSpy; signalName: "selectSeason" }

    function episode(i, extra) {
        const row = { rating: "", label: "E" + (i + 1), title: "Episode " + (i + 1), subtitle: "", overview: "",
                      released: "2024-01-0" + (i % 9 + 1), still: "", hasStill: false, progress: 0, watched: false,
                      selected: false }
        for (const key in extra)
            row[key] = extra[key]
        return row
    }

    function makeEpisodes(count, extras) {
        const model = createTemporaryObject(listModel, testCase)
        for (let i = 0; i < count; ++i)
            model.append(episode(i, extras ? extras[i] : {}))
        return model
    }

    function makeSeasons(labels) {
        const model = createTemporaryObject(listModel, testCase)
        for (let i = 0; i < labels.length; ++i)
            model.append({ label: labels[i], number: i + 1 })
        return model
    }

    // A section as the page places it: x 48, as wide as the page less 48.
    function makeSection(episodes, options) {
        const opts = options || {}
        const view = createTemporaryObject(viewComponent, testCase)
        for (const spy of [playSpy, menuSpy, seasonSpy]) {
            spy.target = view
            spy.clear()
        }
        const details = { seasons: opts.seasons || makeSeasons(["Season 1", "Season 2", "Specials"]),
                          episodes: episodes,
                          selectedSeason: opts.selectedSeason !== undefined ? opts.selectedSeason : 0 }
        const section = createTemporaryObject(sectionComponent, testCase,
                                              { view: view, details: details, x: 48, y: 20,
                                                width: (opts.pageWidth || testCase.width) - 48 })
        verify(section !== null)
        section.height = section.implicitHeight
        waitForRendering(section)
        return section
    }

    function cardAt(section, i) { return section.episodeStrip.itemAtIndex(i) }
    function chipAt(section, i) { return section.seasonStrip.itemAtIndex(i) }
    function args(spy, i) { return Array.prototype.slice.call(spy.signalArguments[i]) }
    // A card's x inside its strip, as the viewer sees it.
    function shownX(section, card) { return card.mapToItem(section.episodeStrip, 0, 0).x }

    function focusAt(group, index) {
        FocusState.zone = "details"
        FocusState.focusGroup = group
        FocusState.focusRow = 0
        FocusState.focusIndex = index
        FocusState.keyboardActive = true
    }

    function focusCard(section, i) {
        focusAt(2, i)
        tryVerify(() => cardAt(section, i) !== null && cardAt(section, i).activeFocus)
        return cardAt(section, i)
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
    }

    function cleanup() { init() }

    // ---- layout

    function test_section_and_strip_geometry() {
        const section = makeSection(makeEpisodes(12))
        const header = section.header
        compare(section.implicitHeight, header.height + 16 + 44 + 16 + 334)
        verify(header.height > 0)
        compare(header.width, testCase.width - 96)
        compare(section.seasonStrip.y, header.height + 16)
        compare(section.episodeStrip.y, header.height + 16 + 44 + 16)
        compare(section.episodeStrip.height, 334)
        compare(section.episodeStrip.width, testCase.width - 96, "a long row is limited to the section less 48")
        for (let i = 0; i < 3; ++i) {
            const card = cardAt(section, i)
            compare(shownX(section, card), 6 + 318 * i, "card " + i)
            compare(shownX(section, card), DetailsLayout.episodeCardX(i))
            compare([card.y, card.width, card.height], [6, 300, 310])
        }
        // A short row: the strip shrinks to its cards and their 6 px ends.
        const shortRow = makeSection(makeEpisodes(2))
        compare(shortRow.episodeStrip.width, 2 * 300 + 18 + 12)
        const empty = makeSection(makeEpisodes(0))
        compare(empty.episodeStrip.height, 334)
        compare(empty.implicitHeight, section.implicitHeight, "the section keeps its height without episodes")
    }

    // 1,200 episodes make only the cards near the view, each asking for its still once.
    function test_a_long_season_makes_only_a_screenful() {
        const episodes = makeEpisodes(1200)
        const section = makeSection(episodes)
        verify(cardAt(section, 0) !== null)
        compare(cardAt(section, 40), null)
        // In view: 1184 / 318, under four cards; made ahead: two beyond the edge.
        verify(episodes.wanted.length <= 8, "stills asked for: " + episodes.wanted.length)
        verify(episodes.wanted.indexOf(0) >= 0)
        compare(episodes.wanted.indexOf(600), -1)

        // The focus named far along (the page came back to it): the card is made there and
        // stands 6 px inside the strip's right edge.
        const last = focusCard(section, 1199)
        tryCompare(FocusState, "shownWidth", 300)
        tryVerify(() => shownX(section, last) + 300 === section.episodeStrip.width - 6, 5000, "6 inside the right edge")
        verify(episodes.wanted.indexOf(1199) >= 0)
        verify(episodes.wanted.length <= 24, "a jump asks for the cards around it only: " + episodes.wanted.length)
    }

    // ---- the strip follows the focus

    function test_strip_follows_the_focused_card() {
        const section = makeSection(makeEpisodes(12))
        const strip = section.episodeStrip
        focusCard(section, 0)
        compare(section.episodeOffset(), 0)
        for (let i = 1; i < 12; ++i) {
            const card = focusCard(section, i)
            tryVerify(() => shownX(section, card) + 300 <= strip.width - 6 + 0.001, 5000, "card " + i + " in view")
            verify(shownX(section, card) >= 6 - 0.001)
        }
        const last = cardAt(section, 11)
        compare(shownX(section, last) + 300, strip.width - 6, "the last card 6 inside the right edge")
        compare(section.episodeOffset(), DetailsLayout.episodeRowWidth(12) - strip.width, "never past the end")

        // Back to the first card in one jump: the offset returns to 0.
        focusCard(section, 0)
        tryVerify(() => section.episodeOffset() === 0)
        compare(shownX(section, cardAt(section, 0)), 6)
    }

    function test_other_groups_and_zones_leave_the_strip_alone() {
        const section = makeSection(makeEpisodes(12))
        const corner = section.episodeStrip.mapToItem(null, 0, 0)
        const farRight = corner.x + 2000
        const cases = [
            { zone: "details", group: 0 },
            { zone: "details", group: 1 },
            { zone: "details", group: 3 },
            { zone: "content", group: 2 },
            { zone: "nav", group: 2 },
        ]
        for (const c of cases) {
            FocusState.zone = c.zone
            FocusState.focusGroup = c.group
            FocusState.reportFocusRect(farRight, corner.y, 300, 310)
            compare(section.episodeOffset(), 0, c.zone + " group " + c.group)
        }
        // The same rectangle in the episode group moves it.
        FocusState.zone = "details"
        FocusState.focusGroup = 2
        FocusState.reportFocusRect(farRight, corner.y, 300, 310)
        verify(section.episodeOffset() > 0)
    }

    // ---- the card's press rules, through real keys and pointer

    function test_return_plays_on_the_release() {
        const section = makeSection(makeEpisodes(12))
        const card = focusCard(section, 2)
        keyPress(Qt.Key_Return)
        compare(playSpy.count, 0, "nothing on the press")
        keyRelease(Qt.Key_Return)
        compare(playSpy.count, 1)
        compare(args(playSpy, 0), [2])
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Enter)
        compare(playSpy.count, 3, "Space and Enter too")
        compare(menuSpy.count, 0)
        verify(FocusState.keyboardActive, "keys keep the focus ring")
        verify(card.activeFocus)
    }

    function test_a_held_return_opens_the_menu_once() {
        const section = makeSection(makeEpisodes(12))
        const card = focusCard(section, 1)
        keyPress(Qt.Key_Return)
        // The key's repeats before and after the hold fires.
        testKeys.press(card, Qt.Key_Return, true)
        compare(menuSpy.count, 0)
        tryCompare(menuSpy, "count", 1, 3000)
        compare(args(menuSpy, 0), [1])
        for (let i = 0; i < 3; ++i)
            testKeys.press(card, Qt.Key_Return, true)
        wait(EpisodePress.holdMs + 200)
        compare(menuSpy.count, 1, "holding on, with repeats, opens it once")
        keyRelease(Qt.Key_Return)
        compare(playSpy.count, 0, "the release after the menu does nothing")
        keyClick(Qt.Key_Return)
        compare(playSpy.count, 1, "a fresh short press plays")
    }

    function test_repeats_before_the_hold_play_once() {
        const section = makeSection(makeEpisodes(12))
        const card = focusCard(section, 0)
        keyPress(Qt.Key_Space)
        testKeys.press(card, Qt.Key_Space, true)
        testKeys.press(card, Qt.Key_Space, true)
        keyRelease(Qt.Key_Space)
        compare(playSpy.count, 1)
        compare(menuSpy.count, 0)
    }

    function test_menu_key_and_lost_focus() {
        const section = makeSection(makeEpisodes(12))
        const card = focusCard(section, 3)
        keyClick(Qt.Key_Menu)
        compare(menuSpy.count, 1)
        compare(args(menuSpy, 0), [3])
        testKeys.press(card, Qt.Key_Menu, true)
        compare(menuSpy.count, 1, "a held Menu key's repeats ask nothing more")
        // Focus moves on while Return is held: no menu, and the release plays nothing.
        keyPress(Qt.Key_Return)
        focusCard(section, 4)
        wait(EpisodePress.holdMs + 200)
        keyRelease(Qt.Key_Return)
        compare(menuSpy.count, 1)
        compare(playSpy.count, 0)
    }

    function test_pointer_click_hold_right_click_and_drag() {
        const section = makeSection(makeEpisodes(12))
        const card = focusCard(section, 1)
        const face = card.face

        mouseClick(face, 150, 100)
        compare(playSpy.count, 1)
        compare(args(playSpy, 0), [1])
        verify(!FocusState.keyboardActive, "the pointer hides the focus ring")
        verify(card.activeFocus)
        compare(face.border.width, 0)

        // A 600 ms hold opens the menu once; its release does not play.
        mousePress(face, 150, 100)
        tryCompare(menuSpy, "count", 1, 3000)
        wait(EpisodePress.holdMs + 200)
        mouseRelease(face, 150, 100)
        compare(menuSpy.count, 1)
        compare(playSpy.count, 1)

        // A hand that trembles a little still holds.
        mousePress(face, 150, 100)
        mouseMove(face, 153, 103)
        tryCompare(menuSpy, "count", 2, 3000)
        mouseRelease(face, 153, 103)
        compare(playSpy.count, 1)

        // A right click opens the menu and takes the focus, rings hidden.
        FocusState.keyboardActive = true
        const other = cardAt(section, 2)
        mouseClick(other.face, 150, 100, Qt.RightButton)
        compare(menuSpy.count, 3)
        compare(args(menuSpy, 2), [2])
        verify(other.activeFocus)
        verify(!FocusState.keyboardActive)

        // A drag neither plays nor opens the menu.
        mousePress(face, 150, 100)
        mouseMove(face, 170, 100)
        mouseMove(face, 200, 100)
        wait(EpisodePress.holdMs + 200)
        mouseRelease(face, 200, 100)
        compare(playSpy.count, 1)
        compare(menuSpy.count, 3)
    }

    // ---- season chips

    function test_chips_selection_and_focus_numbering() {
        const section = makeSection(makeEpisodes(3), { selectedSeason: 1 })
        const chips = [chipAt(section, 0), chipAt(section, 1), chipAt(section, 2)]
        compare(chips.map(c => c.label), ["Season 1", "Season 2", "Specials"])
        compare(chips.map(c => c.selected), [false, true, false])
        const selectedPill = findChild(chips[1], "pill")
        // The chosen season wears the chosen look, never the focus ring's white.
        verify(Qt.colorEqual(selectedPill.color, Brushes.buttonLooks.chosen.fill))
        verify(!Qt.colorEqual(selectedPill.color, Theme.text))
        compare(selectedPill.border.width, 0)
        verify(Qt.colorEqual(findChild(chips[1], "label").color, Brushes.buttonLooks.chosen.caption))
        compare(findChild(chips[0], "pill").border.width, 1)
        compare(chips[0].height, 34)
        compare(chips[0].y, 4)
        compare(chips[0].width, findChild(chips[0], "label").implicitWidth + 28)
        compare(chips[0].mapToItem(section.seasonStrip, 0, 0).x, 4)
        compare(chips[1].mapToItem(section.seasonStrip, 0, 0).x, 4 + chips[0].width + 8)
        compare(section.seasonStrip.width, chips[0].width + chips[1].width + chips[2].width + 2 * 8 + 8,
                "a short strip shrinks to its chips")

        focusAt(1, 2)
        tryVerify(() => chips[2].activeFocus)
        const corner = chips[2].mapToItem(null, 0, 0)
        tryCompare(FocusState, "shownHeight", 34)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth], [corner.x, corner.y, chips[2].width])
        compare(findChild(chips[2], "focusRing").border.width, 2)

        keyPress(Qt.Key_Return)
        testKeys.press(chips[2], Qt.Key_Return, true)
        testKeys.press(chips[2], Qt.Key_Return, true)
        keyRelease(Qt.Key_Return)
        compare(seasonSpy.count, 1, "once per press: a held key's repeats do nothing")
        compare(args(seasonSpy, 0), [2])
        keyClick(Qt.Key_Space)
        compare(seasonSpy.count, 2)

        mouseClick(chips[1])
        compare(seasonSpy.count, 3, "the selected chip still asks")
        compare(args(seasonSpy, 2), [1])
        verify(!FocusState.keyboardActive)
        verify(chips[1].activeFocus)
        compare(findChild(chips[1], "focusRing").border.width, 0)

        section.details = { seasons: section.details.seasons, episodes: section.details.episodes, selectedSeason: -1 }
        compare(chips.map(c => c.selected), [false, false, false], "no row matches: none selected")
    }

    function test_many_seasons_scroll_by_pointer_only() {
        const labels = []
        for (let i = 0; i < 30; ++i)
            labels.push("Season " + (i + 1))
        const section = makeSection(makeEpisodes(3), { seasons: makeSeasons(labels), pageWidth: 860 })
        compare(section.seasonStrip.width, 860 - 96)
        focusAt(1, 29)
        tryVerify(() => chipAt(section, 29) !== null && chipAt(section, 29).activeFocus)
        wait(50)
        compare(section.seasonStrip.contentX, -4, "keys do not scroll the chips")
    }

    // ---- the card's content

    function test_rating_landing_keeps_the_focus() {
        const episodes = makeEpisodes(12)
        const section = makeSection(episodes)
        const card = focusCard(section, 3)
        compare(findChild(card, "rating").item, null)
        episodes.setProperty(3, "rating", "8.4")
        episodes.setProperty(4, "rating", "7.9")
        compare(cardAt(section, 3), card, "the same card")
        verify(card.activeFocus)
        const badge = findChild(card, "rating").item
        verify(badge !== null)
        verify(badge.compact)
        compare(badge.Accessible.name, "IMDb rating 8.4")
        episodes.setProperty(3, "hasStill", true)
        verify(card.activeFocus)
        // A changed text elsewhere on the page: a new record with the same models in it.
        section.details = { seasons: section.details.seasons, episodes: episodes, selectedSeason: 0, title: "Renamed" }
        compare(cardAt(section, 3), card, "the cards stay")
        verify(card.activeFocus)
        verify(findChild(card, "still").item !== null)
        keyClick(Qt.Key_Return)
        compare(args(playSpy, 0), [3])
    }

    function test_card_pieces() {
        const longTitle = "A title far too long for one line of an episode card, it goes on and on"
        const longOverview = "Word after word of an overview. ".repeat(20)
        const section = makeSection(makeEpisodes(4, [
            { title: "Pilot", progress: 0.5, watched: true },
            { rating: "8.1", watched: true, title: longTitle, overview: longOverview },
            { progress: 1, subtitle: "Part one" },
            {},
        ]))
        const first = cardAt(section, 0)
        compare(first.Accessible.name, "Play E1, Pilot")
        compare(findChild(first, "fill").width, 138)
        compare(findChild(first, "track").y, 151)
        compare(findChild(first, "still").item, null, "no still: the bare frame")
        compare(findChild(first, "rating").item, null)
        const watched = findChild(first, "watched")
        compare(watched.x, findChild(first, "code").width + 10, "the mark follows the code directly")
        compare(findChild(watched.item, "label").color, "#48d597")
        compare(findChild(first, "subtitle").text, "2024-01-01", "the release text when there is no subtitle")

        const second = cardAt(section, 1)
        const rating = findChild(second, "rating")
        verify(rating.x < findChild(second, "watched").x, "code, rating, then the mark")
        verify(findChild(second, "title").truncated)
        compare(findChild(second, "title").lineCount, 1)
        const overview = findChild(second, "overview")
        verify(overview.truncated)
        verify(overview.height <= 36)
        compare(findChild(second, "progressBar").item, null)

        const third = cardAt(section, 2)
        compare(findChild(third, "fill").width, 276)
        compare(findChild(third, "subtitle").text, "Part one")
        compare(findChild(third, "watched").item, null)

        // The play hint while highlighted by keys.
        compare(findChild(third, "playHint").item, null)
        focusCard(section, 2)
        verify(findChild(third, "playHint").item !== null)
        compare(third.face.border.width, 2)
        compare(third.face.border.color, Theme.accent)
    }
}
