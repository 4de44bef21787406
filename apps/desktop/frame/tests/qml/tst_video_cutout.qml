import QtQuick
import QtTest
import Nortavine

// The four panels that paint the window's background around a preview playing inside a page:
// where they sit for a given preview rectangle, what paints nothing, and when they exist.
TestCase {
    id: testCase
    name: "VideoCutout"

    Component {
        id: shellComponent
        Shell {}
    }

    readonly property var panelNames: ["cutoutAbove", "cutoutBelow", "cutoutLeft", "cutoutRight"]

    function cleanup() {
        PreviewArea.active = false
        PreviewArea.x = 0
        PreviewArea.y = 0
        PreviewArea.width = 0
        PreviewArea.height = 0
    }

    function slot(shell) { return findChild(shell.contentItem, "cutoutSlot") }

    // Each panel as [x, y, width, height] in window coordinates.
    function panelsOf(shell) {
        const panels = slot(shell).item
        verify(panels !== null, "the panels exist")
        const out = {}
        for (const name of panelNames) {
            const panel = findChild(panels, name)
            verify(panel !== null, name)
            compare(panel.color, Theme.bg, name + " colour")
            const at = panel.mapToItem(shell.contentItem, 0, 0)
            out[name] = [at.x, at.y, panel.width, panel.height]
        }
        return out
    }

    function showPreview(rect) {
        PreviewArea.x = rect[0]
        PreviewArea.y = rect[1]
        PreviewArea.width = rect[2]
        PreviewArea.height = rect[3]
        PreviewArea.active = true
    }

    function test_panels_around_the_preview_data() {
        return [
            { tag: "inside the window", rect: [100, 150, 420, 236],
              panels: { cutoutAbove: [0, 0, 1280, 150], cutoutBelow: [0, 386, 1280, 414],
                        cutoutLeft: [0, 150, 100, 236], cutoutRight: [520, 150, 760, 236] } },
            // Scrolled partly above the window: nothing above it; the side panels start above the
            // window's top edge.
            { tag: "partly above the window", rect: [100, -80, 420, 236],
              panels: { cutoutAbove: [0, 0, 1280, 0], cutoutBelow: [0, 156, 1280, 644],
                        cutoutLeft: [0, -80, 100, 236], cutoutRight: [520, -80, 760, 236] } },
            { tag: "touching the right edge", rect: [860, 150, 420, 236],
              panels: { cutoutAbove: [0, 0, 1280, 150], cutoutBelow: [0, 386, 1280, 414],
                        cutoutLeft: [0, 150, 860, 236], cutoutRight: [1280, 150, 0, 236] } },
            // Never written: no hole at all, the bottom panel covers the whole window.
            { tag: "never written", rect: [0, 0, 0, 0],
              panels: { cutoutAbove: [0, 0, 1280, 0], cutoutBelow: [0, 0, 1280, 800],
                        cutoutLeft: [0, 0, 0, 0], cutoutRight: [0, 0, 1280, 0] } },
        ]
    }

    function test_panels_around_the_preview(data) {
        const shell = createTemporaryObject(shellComponent, null)
        compare(slot(shell).item, null)
        showPreview(data.rect)
        verify(shell.videoCutout)
        compare(shell.color, "#00000000")
        const panels = panelsOf(shell)
        for (const name of panelNames)
            compare(panels[name], data.panels[name], name)
        // What paints has a size; what does not, none (never a negative one).
        for (const name of panelNames)
            verify(panels[name][2] >= 0 && panels[name][3] >= 0, name)
    }

    // The panels follow the rectangle and the window size as they change.
    function test_panels_follow_the_preview_and_the_window() {
        const shell = createTemporaryObject(shellComponent, null)
        showPreview([100, 150, 420, 236])
        PreviewArea.y = 200
        shell.width = 1000
        const panels = panelsOf(shell)
        compare(panels.cutoutAbove, [0, 0, 1000, 200])
        compare(panels.cutoutBelow, [0, 436, 1000, 364])
        compare(panels.cutoutRight, [520, 200, 480, 236])
    }

    // The panels are there only while a preview plays in a page: another view removes them at
    // once, though the preview still plays, and the page brings them back.
    function test_panels_only_while_a_page_shows_the_preview_data() {
        return [
            { tag: "details", view: "details" },
            { tag: "player", view: "player" },
            { tag: "unavailable", view: "unavailable" },
            { tag: "settings", view: "settings" },
        ]
    }

    function test_panels_only_while_a_page_shows_the_preview(data) {
        const shell = createTemporaryObject(shellComponent, null)
        showPreview([100, 150, 420, 236])
        verify(slot(shell).item !== null)
        shell.view = data.view
        compare(slot(shell).item, null)
        verify(!shell.videoCutout)
        compare(shell.color, data.view === "player" ? "#00000000" : Theme.bg)
        shell.view = "page"
        verify(slot(shell).item !== null)
        PreviewArea.active = false
        compare(slot(shell).item, null)
        compare(shell.color, Theme.bg)
    }
}
