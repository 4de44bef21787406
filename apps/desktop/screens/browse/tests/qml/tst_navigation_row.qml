import QtQuick
import QtTest
import Nortavine

// The browse pages' navigation row: a "navigation" region is a section of the page's list that
// shows its tabs as tiles, sized to share the page's width, 300 high even with no tiles; tile i is
// focused at ("content", region, 0, i) while keys are in use, and activating it asks the page host
// for activateCard(region, i), once per press.
TestCase {
    id: testCase
    name: "NavigationRow"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    Component {
        id: regionsComponent
        ListModel {}
    }

    Component {
        id: hostComponent
        // The window's key area around the page: the keys no piece takes reach it.
        FocusScope {
            id: catcher
            property alias host: pageHost
            property var keys: []
            property var activations: []
            width: 1672
            height: 1080
            Keys.onPressed: (event) => { catcher.keys.push(event.key); event.accepted = true }
            PageHost {
                id: pageHost
                width: catcher.width
                height: catcher.height
                onActivateCard: (row, column) => catcher.activations.push([row, column])
            }
        }
    }

    Component {
        id: stripComponent
        BrowseTileStrip {}
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = -1
        FocusState.holdRect = false
    }

    function cleanup() { init() }

    // Tabs as the page's model gives them: label, target, image, hasImage.
    function tabsOf(labels) {
        return labels.map(label => ({ label: label, target: label.toLowerCase(), image: "", hasImage: false }))
    }

    // A regions model: "navigation:A,B,C" is a navigation region with those tabs, "row:3" a
    // row of three cards.
    function regionsOf(kinds) {
        const model = createTemporaryObject(regionsComponent, testCase)
        for (const spec of kinds) {
            const parts = spec.split(":")
            const cards = []
            if (parts[0] === "row")
                for (let i = 0; i < Number(parts[1]); ++i)
                    cards.push({ title: "Title " + i, subtitle: "2024", image: "", hasImage: false, progress: 0, badge: "",
                                 marker: "", nonTitle: false, hasMenu: false })
            const labels = parts[0] === "navigation" && parts[1] ? parts[1].split(",") : []
            model.append({ kind: parts[0], title: "", hasMore: false, wideCards: false, regionId: "", cards: cards,
                           tabs: tabsOf(labels) })
        }
        return model
    }

    function makeHost(kinds, width) {
        const catcher = createTemporaryObject(hostComponent, testCase, { width: width || 1672 })
        verify(catcher)
        catcher.host.pageRegions = regionsOf(kinds)
        waitForRendering(catcher)
        return catcher
    }

    // The tiles shown under `root`, in order (a section the list keeps for reuse is hidden).
    function tilesOf(root) {
        const found = []
        const visit = (item) => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (String(child.objectName || "").startsWith("tile") && child.itemIndex !== undefined && child.visible)
                    found.push(child)
                visit(child)
            }
        }
        visit(root)
        return found.sort((a, b) => a.itemIndex - b.itemIndex)
    }

    function sectionOf(host, kind) {
        for (let i = 0; i < 8; ++i) {
            const section = findChild(host, "section" + i)
            if (section && section.sectionKind === kind)
                return section
        }
        return null
    }

    // ---- sizes

    function test_tiles_share_the_width_data() {
        return [
            { tag: "one tile in 1200 is 420, centred", width: 1200, labels: ["Discover"], tile: 420, left: 390 },
            { tag: "three in 1000 are 285.33", width: 1000, labels: ["Discover", "Library", "Search"], tile: 856 / 3, left: 48 },
            { tag: "four in 1280 are 278", width: 1280, labels: ["A", "B", "C", "D"], tile: 278, left: 48 },
            { tag: "two in 1920 are capped at 420", width: 1920, labels: ["A", "B"], tile: 420, left: 528 },
        ]
    }
    function test_tiles_share_the_width(data) {
        const strip = createTemporaryObject(stripComponent, testCase, { width: data.width })
        strip.tiles = tabsOf(data.labels)
        waitForRendering(strip)
        const tiles = tilesOf(strip)
        compare(tiles.length, data.labels.length)
        for (let i = 0; i < tiles.length; ++i) {
            fuzzyCompare(tiles[i].width, data.tile, 0.001)
            compare(tiles[i].height, 280)
            const x = tiles[i].mapToItem(strip, 0, 0)
            fuzzyCompare(x.x, data.left + i * (data.tile + 24), 0.001)
            compare(x.y, 0)
        }
        // The group is centred: as much room after the last tile as before the first.
        const last = tiles[tiles.length - 1]
        fuzzyCompare(strip.width - last.mapToItem(strip, last.width, 0).x, data.left, 0.001)
        compare(strip.height, 300)
    }

    function test_a_region_without_tabs_is_still_300_high() {
        const catcher = makeHost(["navigation", "row:2"])
        const section = sectionOf(catcher.host, "navigation")
        verify(section)
        compare(section.height, 300)
        compare(tilesOf(section).length, 0)
        // The row after it starts 36 below the strip.
        const row = sectionOf(catcher.host, "row")
        verify(row)
        compare(row.y, section.y + 300)
        compare(row.gap, 36)
    }

    // ---- what a tile shows

    function test_texts_icons_and_pictures() {
        // The runner has no artwork provider: the picture's address is refused (once).
        ignoreWarning(/Invalid image provider: image:\/\/artwork\/7/)
        const strip = createTemporaryObject(stripComponent, testCase, { width: 1000 })
        strip.tiles = [
            { label: "<b>Discover</b>", target: "discover?genre=Drama", image: "", hasImage: false },
            { label: "Somewhere else", target: "elsewhere", image: "", hasImage: false },
            { label: "Live TV", target: "live-tv", image: "image://artwork/7", hasImage: true },
        ]
        waitForRendering(strip)
        const tiles = tilesOf(strip)
        const title = findChild(tiles[0], "title")
        compare(title.text, "<b>Discover</b>")
        compare(title.textFormat, Text.PlainText)
        compare(title.font.pixelSize, 28)
        compare(findChild(tiles[0], "body").Accessible.name, "<b>Discover</b>")
        compare(findChild(tiles[0], "icon").name, "discover")
        compare(findChild(tiles[0], "icon").size, 72)
        compare(findChild(tiles[0], "icon").strokeWidth, 1.3)
        compare(findChild(tiles[1], "icon").name, "grid")
        verify(!findChild(tiles[0], "description").visible)
        // A picture takes the icon's place.
        verify(!findChild(tiles[2], "icon").visible)
        verify(findChild(tiles[2], "picture").visible)
        tryCompare(findChild(tiles[2], "picture"), "status", Image.Error)
        verify(!findChild(tiles[0], "picture").visible)
        // The icon sits centred in the tile.
        const icon = findChild(tiles[1], "icon")
        fuzzyCompare(icon.mapToItem(tiles[1], 0, 0).x + 36, tiles[1].width / 2, 0.001)
    }

    function test_a_narrow_tile_shrinks_its_title() {
        const strip = createTemporaryObject(stripComponent, testCase, { width: 900 })
        strip.tiles = tabsOf(["A", "B", "C", "D"])
        waitForRendering(strip)
        const tile = tilesOf(strip)[0]
        // (900 - 96 - 72) / 4 = 183 wide: (183 - 56) / 8 = 15.9, drawn at 16.
        compare(tile.width, 183)
        compare(findChild(tile, "title").font.pixelSize, 16)
    }

    // ---- focus

    function test_focus_follows_the_position_while_keys_are_in_use() {
        const catcher = makeHost(["row:2", "navigation:Discover,Library,Search"])
        const tiles = tilesOf(catcher.host)
        compare(tiles.length, 3)
        compare(tiles[1].focusGroup, 1)
        FocusState.focusGroup = 1
        FocusState.focusRow = 0
        FocusState.focusIndex = 1
        verify(!tiles[1].activeFocus, "no keys in use")
        const serial = FocusState.shownSerial
        FocusState.keyboardActive = true
        verify(tiles[1].activeFocus)
        compare(findChild(tiles[1], "body").border.width, 3)
        compare(findChild(tiles[1], "body").border.color, Theme.accent)
        compare(findChild(tiles[0], "body").border.width, 1)
        verify(FocusState.shownSerial > serial)
        const p = tiles[1].mapToItem(null, 0, 0)
        compare(FocusState.focusX, p.x)
        compare(FocusState.focusY, p.y)
        compare(FocusState.focusHeight, 280)
        FocusState.focusIndex = 2
        verify(tiles[2].activeFocus)
        // The region's own row only: region 0 (the cards' row) at column 0 is not a tile.
        FocusState.focusGroup = 0
        FocusState.focusIndex = 0
        verify(!tiles[0].activeFocus)
    }

    function test_a_tile_made_at_the_position_takes_the_focus() {
        FocusState.keyboardActive = true
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 2
        const catcher = makeHost(["navigation:A,B,C"])
        const tile = tilesOf(catcher.host)[2]
        tryVerify(() => tile.activeFocus)
        compare(findChild(tile, "body").border.width, 3)
    }

    // ---- activation

    function test_activation_reports_region_and_tile_once_per_press_data() {
        return [
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Enter", key: Qt.Key_Enter },
        ]
    }
    function test_activation_reports_region_and_tile_once_per_press(data) {
        const catcher = makeHost(["row:2", "navigation:Discover,Library,Search"])
        const tiles = tilesOf(catcher.host)
        FocusState.keyboardActive = true
        FocusState.focusGroup = 1
        FocusState.focusRow = 0
        FocusState.focusIndex = 2
        verify(tiles[2].activeFocus)
        testKeys.press(tiles[2], data.key, true)
        compare(catcher.activations, [])
        compare(catcher.keys, [], "a held key's repeats are taken")
        keyClick(data.key)
        compare(catcher.activations, [[1, 2]])
        // Arrows and Escape pass on to the window's key area.
        for (const k of [Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down, Qt.Key_Escape])
            keyClick(k)
        compare(catcher.keys, [Qt.Key_Left, Qt.Key_Right, Qt.Key_Up, Qt.Key_Down, Qt.Key_Escape])
        compare(catcher.activations, [[1, 2]])
    }

    function test_a_click_activates_and_leaves_keyboard_mode() {
        const catcher = makeHost(["navigation:Discover,Library"])
        FocusState.keyboardActive = true
        const tile = tilesOf(catcher.host)[1]
        mouseClick(tile)
        compare(catcher.activations, [[0, 1]])
        verify(!FocusState.keyboardActive)
        verify(tile.activeFocus)
        // Focus shows the accent border however it came.
        compare(findChild(tile, "body").border.width, 3)
        findChild(tile, "body").Accessible.pressAction()
        compare(catcher.activations, [[0, 1], [0, 1]])
    }

    function test_a_region_moved_in_place_reports_its_new_index() {
        const catcher = makeHost(["row:2", "navigation:A,B,C"])
        const regions = catcher.host.pageRegions
        regions.remove(0)
        waitForRendering(catcher)
        const tiles = tilesOf(catcher.host)
        compare(tiles.length, 3)
        compare(tiles[2].focusGroup, 0)
        tiles[2].press()
        compare(catcher.activations, [[0, 2]])
    }
}
