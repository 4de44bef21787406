import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "HeroBanner"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    // The page host as the banner sees it: its hero values and the two hero callbacks.
    Component {
        id: hostComponent
        Item {
            property bool firstIsHero: true
            property real heroHeight: 0
            property bool heroShown: false
            property int heroRow: -1
            property int heroColumn: -1
            property var heroItem: ({})
            signal openPlayerForRoute(int region)
            signal openMenuEntry(int region)
            width: 1280
            height: 800
        }
    }
    Component { id: bannerComponent; HeroBanner {} }
    Component { id: regionComponent; HeroRegion {} }

    SignalSpy { id: playSpy; signalName: "openPlayerForRoute" }
    SignalSpy { id: moreSpy; signalName: "openMenuEntry" }

    function hero(fields) {
        const h = { overview: "A family crosses the northern sea.", imdbRating: "7.8", meta: "Movie  ·  2024",
                    title: "Northbound", backdrop: "", logo: "", backdropLoaded: false, logoLoaded: false,
                    noBackdrop: false }
        for (const k in fields) h[k] = fields[k]
        return h
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase, props || {})
        playSpy.target = host
        moreSpy.target = host
        playSpy.clear()
        moreSpy.clear()
        return host
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = -1
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        PreviewArea.x = 0
        PreviewArea.y = 0
        PreviewArea.width = 0
        PreviewArea.height = 0
    }

    function test_buttons_send_the_region_index() {
        const host = makeHost({ firstIsHero: false })
        const region = createTemporaryObject(regionComponent, testCase,
                                             { host: host, regionIndex: 3, region: { kind: "hero", hero: hero({}) },
                                               width: 1000 })
        compare(region.implicitHeight, 600)
        const play = findChild(region, "playButton")
        const more = findChild(region, "moreInfoButton")
        mouseClick(play)
        compare(playSpy.count, 1)
        compare(playSpy.signalArguments[0][0], 3)
        compare(moreSpy.count, 0)
        mouseClick(more)
        compare(moreSpy.count, 1)
        compare(moreSpy.signalArguments[0][0], 3)
        compare(playSpy.count, 1)
        // Keys: Return on More info raises only More info; other keys go on.
        more.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(moreSpy.count, 2)
        compare(moreSpy.signalArguments[1][0], 3)
        compare(playSpy.count, 1)
        play.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(playSpy.count, 2)
        keyClick(Qt.Key_Right)
        compare(playSpy.count, 2)
        compare(moreSpy.count, 2)
    }

    function test_region_index_read_when_pressed() {
        const host = makeHost({ firstIsHero: false })
        const region = createTemporaryObject(regionComponent, testCase,
                                             { host: host, regionIndex: 3, region: { kind: "hero", hero: hero({}) },
                                               width: 1000 })
        region.regionIndex = 5
        mouseClick(findChild(region, "playButton"))
        compare(playSpy.signalArguments[0][0], 5)
    }

    function test_buttons_take_focus_at_their_positions() {
        const host = makeHost({ firstIsHero: false })
        const two = createTemporaryObject(regionComponent, testCase,
                                          { host: host, regionIndex: 2, region: { hero: hero({}) }, width: 1000 })
        const three = createTemporaryObject(regionComponent, testCase,
                                            { host: host, regionIndex: 3, region: { hero: hero({}) }, width: 1000, y: 600 })
        const serial = FocusState.focusSerial
        FocusState.keyboardActive = true
        FocusState.focusGroup = 3
        FocusState.focusRow = 0
        FocusState.focusIndex = 1
        const more = findChild(three, "moreInfoButton")
        tryVerify(() => more.activeFocus)
        verify(FocusState.focusSerial > serial)
        compare(FocusState.focusY, 600 + more.mapToItem(three, 0, 0).y)
        compare(FocusState.focusHeight, 42)
        compare(findChild(more, "focusRing").border.width, 2)
        verify(!findChild(two, "moreInfoButton").activeFocus)
        compare(findChild(findChild(two, "playButton"), "focusRing").border.width, 0)
        FocusState.focusIndex = 0
        tryVerify(() => findChild(three, "playButton").activeFocus)
        // A click hides the ring but keeps the focus.
        mouseClick(findChild(three, "playButton"))
        compare(FocusState.keyboardActive, false)
        verify(findChild(three, "playButton").activeFocus)
        compare(findChild(findChild(three, "playButton"), "focusRing").border.width, 0)
    }

    function test_a_banner_created_at_its_position_takes_focus() {
        FocusState.keyboardActive = true
        FocusState.focusGroup = 4
        FocusState.focusRow = 0
        FocusState.focusIndex = 1
        const region = createTemporaryObject(regionComponent, testCase,
                                             { host: makeHost({ firstIsHero: false }), regionIndex: 4,
                                               region: { hero: hero({}) }, width: 1000 })
        verify(findChild(region, "moreInfoButton").activeFocus)
    }

    function test_compact_forms_by_band_height_data() {
        return [
            { tag: "no band", band: 0, badge: true, title: 56, spacing: 14, logo: 120 },
            { tag: "420", band: 420, badge: true, title: 56, spacing: 14, logo: 120 },
            { tag: "419", band: 419, badge: false, title: 42, spacing: 10, logo: 84 },
            { tag: "290", band: 290, badge: false, title: 42, spacing: 10, logo: 84 },
            { tag: "289", band: 289, badge: false, title: 42, spacing: 8, logo: 64 },
        ]
    }
    function test_compact_forms_by_band_height(data) {
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { regionIndex: 1, region: { hero: hero({}) }, width: 1000,
                                               preferredHeight: 600, availableHeight: data.band })
        compare(findChild(banner, "kindBadge").visible, data.badge)
        compare(findChild(banner, "title").font.pixelSize, data.title)
        compare(findChild(banner, "content").spacing, data.spacing)
        compare(findChild(banner, "logo").boxHeight, data.logo)
        compare(banner.implicitHeight, data.band > 0 ? data.band : 600)
        // The content sits at the bottom of the band: the buttons end above the bottom padding.
        const buttons = findChild(banner, "buttons")
        const bottom = buttons.mapToItem(banner, 0, 0).y + buttons.height
        compare(bottom, (data.band > 0 ? data.band : 600) - (data.band > 0 ? 8 : 56))
    }

    function test_top_hero_takes_the_host_heights() {
        const host = makeHost({ firstIsHero: true, heroHeight: 407, height: 1080 })
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { host: host, regionIndex: 0, region: { hero: hero({}) }, width: 1672 })
        compare(banner.preferredHeight, 1080)
        compare(banner.availableHeight, 407)
        compare(banner.implicitHeight, 407)
        verify(!findChild(banner, "kindBadge").visible)
        // The fade is its own fill, or with OpenGL and no backdrop shown, a layer of the one mesh.
        const fade = findChild(banner, "bottomFade")
        const onePass = findChild(banner, "onePassFill")
        compare(!fade, onePass.visible)
        const shown = fade ? fade : onePass.overLayers[1]
        compare(shown.y, 287)
        compare(shown.height, 793)
        // While a card is shown the backdrop is cut to the band.
        host.heroShown = true
        compare(banner.preferredHeight, 407)
    }

    function test_previewed_card_replaces_the_region_hero() {
        const host = makeHost({ heroItem: hero({ title: "Previewed" }) })
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { host: host, regionIndex: 0, region: { hero: hero({ title: "Own" }) },
                                               width: 1000 })
        compare(findChild(banner, "title").text, "Own")
        host.heroShown = true
        compare(findChild(banner, "title").text, "Own") // shown, but no card
        host.heroRow = 1
        compare(findChild(banner, "title").text, "Previewed")
        host.heroShown = false
        compare(findChild(banner, "title").text, "Own")
        // A hero region further down keeps its own hero.
        host.heroShown = true
        const region = createTemporaryObject(regionComponent, testCase,
                                             { host: host, regionIndex: 3, region: { hero: hero({ title: "Lower" }) },
                                               width: 1000 })
        compare(findChild(region, "title").text, "Lower")
    }

    function test_kind_badge_and_live_item_data() {
        return [
            { tag: "live", noBackdrop: true, meta: "Live TV", badge: "\u25CF LIVE" },
            { tag: "see-through, other meta", noBackdrop: true, meta: "Series", badge: "FEATURED" },
            { tag: "Live TV with a backdrop", noBackdrop: false, meta: "Live TV", badge: "FEATURED" },
            { tag: "letter case", noBackdrop: true, meta: "live tv", badge: "FEATURED" },
        ]
    }
    function test_kind_badge_and_live_item(data) {
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { regionIndex: 1, width: 1000, y: -100,
                                               region: { hero: hero({ noBackdrop: data.noBackdrop, meta: data.meta,
                                                                      backdropLoaded: true }) } })
        compare(findChild(findChild(banner, "kindBadge"), "label").text, data.badge)
        compare(findChild(banner, "backdropLayer").opacity === 1, !data.noBackdrop)
        compare(findChild(banner, "background").brush === null, data.noBackdrop)
        if (data.noBackdrop) {
            // Scrolled 100 above the window: the video gets the visible 500.
            compare(PreviewArea.y, 0)
            compare(PreviewArea.height, 500)
            compare(PreviewArea.width, 1000)
        } else {
            compare(PreviewArea.height, 0)
        }
    }

    function test_live_rectangle_follows_scrolling() {
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { regionIndex: 1, width: 1000,
                                               region: { hero: hero({ noBackdrop: true, meta: "Live TV" }) } })
        compare(PreviewArea.y, 0)
        compare(PreviewArea.height, 600)
        banner.y = 150
        tryCompare(PreviewArea, "y", 150)
        compare(PreviewArea.height, 600)
        banner.y = -700
        tryCompare(PreviewArea, "height", 1)
        compare(PreviewArea.y, 0)
    }

    function test_logo_or_title_and_rating() {
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { regionIndex: 1, width: 1000, region: { hero: hero({}) } })
        verify(findChild(banner, "title").visible)
        verify(!findChild(banner, "logo").visible)
        verify(findChild(banner, "imdbBadge").visible)
        compare(findChild(findChild(banner, "imdbBadge"), "rating").text, "7.8")
        compare(findChild(banner, "imdbBadge").Accessible.name, "IMDb rating 7.8")
        // A logo flagged but empty: the logo piece is chosen and draws nothing; no title.
        banner.region = { hero: hero({ logoLoaded: true, imdbRating: "" }) }
        verify(findChild(banner, "logo").visible)
        compare(findChild(banner, "logo").width, 0)
        verify(!findChild(banner, "title").visible)
        // No rating: no badge, the meta line starts at the column's edge (x 48).
        verify(!findChild(banner, "imdbBadge").visible)
        const meta = findChild(banner, "meta")
        tryVerify(() => meta.mapToItem(banner, 0, 0).x === 48, 1000, "meta at " + meta.mapToItem(banner, 0, 0).x)
    }

    function test_overview_forms() {
        const longText = "The crossing takes three winters. ".repeat(20)
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { regionIndex: 1, width: 1000, preferredHeight: 600,
                                               availableHeight: 0, region: { hero: hero({ overview: longText }) } })
        const overview = findChild(banner, "overview")
        compare(overview.height, 66)
        compare(overview.width, 580)
        banner.availableHeight = 400
        compare(overview.height, 40)
        banner.region = { hero: hero({ overview: "" }) }
        compare(overview.height, 0)
        verify(!overview.visible)
        // A narrow banner narrows the text.
        banner.width = 600
        compare(findChild(banner, "title").width, 504)
    }

    function test_outside_text_shows_literally() {
        const markup = "<b>Bold</b> <img src=\"file:///nonexistent.png\"> &amp;"
        const banner = createTemporaryObject(bannerComponent, testCase,
                                             { regionIndex: 1, width: 1000,
                                               region: { hero: hero({ title: markup, overview: markup, meta: markup,
                                                                      imdbRating: markup }) } })
        for (const name of ["title", "meta", "overviewText"]) {
            const t = findChild(banner, name)
            compare(t.textFormat, Text.PlainText, name)
            compare(t.text, markup, name)
        }
        const rating = findChild(findChild(banner, "imdbBadge"), "rating")
        compare(rating.textFormat, Text.PlainText)
        // Shown literally: the markup takes the room of all its characters.
        const title = findChild(banner, "title")
        verify(title.implicitWidth > 20 * 20, "width " + title.implicitWidth)
    }
}
