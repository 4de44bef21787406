import QtQuick
import QtTest
import Nortavine

// The screens' brushes: what each is built of with the default skin, how a skin change reaches
// them, and what BrushFill paints for them (pixels read back from the offscreen window).
TestCase {
    id: testCase
    name: "Brushes"
    when: windowShown
    visible: true
    width: 400
    height: 300

    // The default skin's colours, put back after every test (the globals live once per process).
    function cleanup() {
        Theme.bg = "#FF0B0C10"
        Theme.surface = "#FF121419"
        Theme.surfaceRaised = "#FF1B1E26"
        Theme.accent = "#FF7C6CFF"
    }

    Component {
        id: sceneComponent
        // The fill over opaque black: a pixel shows the brush's colour premultiplied by its alpha.
        Rectangle {
            property alias fill: fill
            width: 200
            height: 100
            color: "#FF000000"
            BrushFill { id: fill; anchors.fill: parent }
        }
    }

    function render(brush) {
        const scene = createTemporaryObject(sceneComponent, testCase, { "fill.brush": brush })
        verify(scene)
        waitForRendering(scene)
        return grabImage(scene)
    }

    // The colour as it shows over black, as 0-255 channels.
    function overBlack(color) {
        const c = typeof color === "string" ? Qt.color(color) : color
        return [c.r * c.a * 255, c.g * c.a * 255, c.b * c.a * 255]
    }

    function expectPixel(image, x, y, color, tolerance, what) {
        const p = image.pixel(x, y)
        const got = [p.r * 255, p.g * 255, p.b * 255]
        const want = overBlack(color)
        for (let i = 0; i < 3; ++i)
            verify(Math.abs(got[i] - want[i]) <= tolerance,
                   `${what} at ${x},${y}: got ${got.map(Math.round)}, want ${want.map(Math.round)}`)
    }

    // ---- builders

    function test_builders_keep_the_stops_as_given() {
        const a = Brushes.stop("#FFFF0000", 0.8), b = Brushes.stop("#FF00FF00", 0.2), c = Brushes.stop("#FF0000FF", 1.5)
        const three = Brushes.linearGradient3(45, a, b, c)
        compare(three.shape, "linear")
        compare(three.angle, 45)
        compare(three.stops.map(s => s.position), [0.8, 0.2, 1.5])
        verify(Qt.colorEqual(three.stops[1].color, "#FF00FF00"))
        compare(Brushes.linearGradient2(0, a, b).stops.length, 2)
        compare(Brushes.linearGradient4(0, a, b, c, a).stops.map(s => s.position), [0.8, 0.2, 1.5, 0.8])
        const radial = Brushes.radialGradient2(b, a)
        compare(radial.shape, "radial")
        compare(radial.stops.map(s => s.position), [0.2, 0.8])
    }

    // ---- every brush of the screens, as painted

    function test_brush_values() {
        const side = Brushes.heroSideScrim
        compare(side.shape, "linear")
        compare(side.angle, 90)
        compare(side.stops.map(s => s.position), [0, 0.45, 0.75])
        verify(Qt.colorEqual(side.stops[0].color, "#F20B0C10"), String(side.stops[0].color))
        verify(Qt.colorEqual(side.stops[2].color, "#000B0C10"), String(side.stops[2].color))
        compare(Brushes.heroGlow.shape, "radial")
        verify(Qt.colorEqual(Brushes.rootAccent, "#FF7C6CFF"))
        const badge = Brushes.accentBadge(Brushes.rootAccent)
        compare(badge.angle, 135)
        verify(Qt.colorEqual(badge.stops[0].color, "#FF8F7CFF"), String(badge.stops[0].color))
        verify(Qt.colorEqual(badge.stops[1].color, "#FF6356CC"), String(badge.stops[1].color))
        verify(Qt.colorEqual(Brushes.playerControlFill(1).stops[0].color, "#17FFFFFF"))
        verify(Qt.colorEqual(Brushes.playerControlFill(2).stops[0].color, "#0F000000"))
        verify(Qt.colorEqual(Brushes.pickerBadge(true).stops[1].color, "#FFC8962E"))
        verify(Qt.colorEqual(Brushes.withAlpha("#FF7C6CFF", 0.35), "#597C6CFF"))
        verify(Qt.colorEqual(Brushes.brighten("#FF7C6CFF", 0.15), "#FF8F7CFF"))
        verify(Qt.colorEqual(Brushes.darken("#FF7C6CFF", 0.25), "#FF6356CC"))
    }

    function test_painted_data() {
        return [
            { tag: "heroGlow", brush: Brushes.heroGlow }, { tag: "heroSideScrim", brush: Brushes.heroSideScrim },
            { tag: "heroBottomScrim", brush: Brushes.heroBottomScrim },
            { tag: "heroOverviewScrim", brush: Brushes.heroOverviewScrim },
            { tag: "detailsTopScrim", brush: Brushes.detailsTopScrim }, { tag: "detailsGlow", brush: Brushes.detailsGlow },
            { tag: "detailsSideScrim", brush: Brushes.detailsSideScrim },
            { tag: "detailsBottomScrim", brush: Brushes.detailsBottomScrim },
            { tag: "cardFill", brush: Brushes.cardFill }, { tag: "pageBackground", brush: Brushes.pageBackground },
            { tag: "chromeShade", brush: Brushes.chromeShade }, { tag: "chromePanel", brush: Brushes.chromePanel },
            { tag: "playerTopScrim", brush: Brushes.playerTopScrim },
            { tag: "playerBottomScrim", brush: Brushes.playerBottomScrim },
            { tag: "playerControlFill(0)", brush: Brushes.playerControlFill(0) },
            { tag: "playerControlFill(2)", brush: Brushes.playerControlFill(2) },
            { tag: "pickerPanel", brush: Brushes.pickerPanel }, { tag: "pickerGlow", brush: Brushes.pickerGlow },
            { tag: "pickerBadge(gold)", brush: Brushes.pickerBadge(true) },
            { tag: "pickerBadge(plain)", brush: Brushes.pickerBadge(false) },
            { tag: "accentBadge", brush: Brushes.accentBadge(Brushes.rootAccent) },
        ]
    }

    // The pixel at the start of the gradient shows the first stop, the pixel at its end (or past
    // the last stop) the last one.
    function test_painted(data) {
        const image = render(data.brush)
        const ends = {
            "0": [[100, 99], [100, 0]], "90": [[0, 50], [199, 50]], "180": [[100, 0], [100, 99]],
            "135": [[0, 0], [199, 99]], "160": [[0, 0], [199, 99]],
        }
        const [start, end] = data.brush.shape === "radial" ? [[100, 50], [0, 0]] : ends[String(data.brush.angle)]
        const stops = data.brush.stops
        expectPixel(image, start[0], start[1], stops[0].color, 5, "first stop")
        expectPixel(image, end[0], end[1], stops[stops.length - 1].color, 5, "last stop")
    }

    // ---- geometry as painted

    function test_linear_runs_along_the_angle() {
        const red = Brushes.stop("#FFFF0000", 0), blue = Brushes.stop("#FF0000FF", 1)
        let image = render(Brushes.linearGradient2(90, red, blue))
        expectPixel(image, 100, 10, "#FF800080", 4, "90: halfway across")
        expectPixel(image, 100, 90, "#FF800080", 4, "90: the same down the column")
        image = render(Brushes.linearGradient2(0, red, blue))
        expectPixel(image, 10, 75, "#FFC0003F", 4, "0: a quarter up")
        image = render(Brushes.linearGradient2(180, red, blue))
        expectPixel(image, 190, 75, "#FF3F00C0", 4, "180: three quarters down")

        // 135 on 200 x 100: the line runs from (25, -25) to (175, 125), so the bottom-left
        // corner sits a third of the way along it.
        const black = Brushes.stop("#FF000000", 0), white = Brushes.stop("#FFFFFFFF", 1)
        image = render(Brushes.linearGradient2(135, black, white))
        expectPixel(image, 0, 99, "#FF555555", 3, "135: bottom-left corner")
        expectPixel(image, 199, 0, "#FFAAAAAA", 3, "135: top-right corner")
    }

    function test_past_the_last_stop_keeps_its_colour() {
        const image = render(Brushes.linearGradient3(90, Brushes.stop("#FFFF0000", 0), Brushes.stop("#FF00FF00", 0.45),
                                                     Brushes.stop("#FF0000FF", 0.75)))
        expectPixel(image, 160, 50, "#FF0000FF", 3, "just past 0.75")
        expectPixel(image, 199, 50, "#FF0000FF", 3, "the right edge")
        expectPixel(image, 45, 50, "#FF7E8100", 4, "halfway to the second stop")
    }

    function test_radial_is_a_circle_through_the_corners() {
        const image = render(Brushes.radialGradient2(Brushes.stop("#FFFFFFFF", 0), Brushes.stop("#FF000000", 1)))
        expectPixel(image, 100, 50, "#FFFFFFFF", 4, "centre")
        // The corners are 111.8 from the centre; (100.5, 0.5) lies 49.5 from it (44% of the way out),
        // (0.5, 50.5) 99.5 (89%).
        expectPixel(image, 100, 0, "#FF8E8E8E", 4, "top edge")
        expectPixel(image, 0, 50, "#FF1C1C1C", 4, "left edge")
    }

    function test_a_rounded_fill_leaves_its_corners_clear() {
        const scene = createTemporaryObject(sceneComponent, testCase,
                                            { "fill.brush": Brushes.pickerBadge(true), "fill.radius": 30 })
        waitForRendering(scene)
        const image = grabImage(scene)
        expectPixel(image, 1, 1, "#FF000000", 3, "outside the rounded corner")
        expectPixel(image, 100, 50, "#FFE0B751", 6, "the middle")
    }

    // A straight brush is a plain rectangle's gradient (no shape made); a slanted or circular one
    // is a shape, or for a circular one with OpenGL a mesh. All paint the same ends, a brush
    // running up or left included.
    function test_straight_brushes_are_plain_gradients_data() {
        const red = Brushes.stop("#FFFF0000", 0), blue = Brushes.stop("#FF0000FF", 1)
        return [
            { tag: "down", brush: Brushes.linearGradient2(180, red, blue), plain: true, start: [100, 0], end: [100, 99] },
            { tag: "up", brush: Brushes.linearGradient2(0, red, blue), plain: true, start: [100, 99], end: [100, 0] },
            { tag: "left", brush: Brushes.linearGradient2(270, red, blue), plain: true, start: [199, 50], end: [0, 50] },
            { tag: "slanted", brush: Brushes.linearGradient2(135, red, blue), plain: false, start: [0, 0], end: [199, 99] },
            { tag: "radial", brush: Brushes.radialGradient2(red, blue), plain: false, start: [100, 50], end: [0, 0] },
        ]
    }
    function test_straight_brushes_are_plain_gradients(data) {
        const scene = createTemporaryObject(sceneComponent, testCase, { "fill.brush": data.brush })
        waitForRendering(scene)
        compare(findChild(scene.fill, "plainFill").visible, data.plain)
        // A circular one is coloured vertices where the renderer draws them (OpenGL).
        const meshed = data.tag === "radial" && GraphicsInfo.api === GraphicsInfo.OpenGL
        compare(findChild(scene.fill, "meshFill").active, meshed)
        compare(findChild(scene.fill, "shapeFill").active, !data.plain && !meshed)
        const image = grabImage(scene)
        expectPixel(image, data.start[0], data.start[1], "#FFFF0000", 6, "first stop")
        expectPixel(image, data.end[0], data.end[1], "#FF0000FF", 6, "last stop")
    }

    // A square-cornered scrim covers only where it paints: the side scrim's rectangle stops at
    // three quarters of the width, the bottom one starts 55 % down; nothing past them changes.
    function test_a_scrim_covers_only_where_it_paints() {
        let scene = createTemporaryObject(sceneComponent, testCase, { "fill.brush": Brushes.heroSideScrim })
        waitForRendering(scene)
        let plain = findChild(scene.fill, "plainFill")
        compare(plain.x, 0)
        compare(plain.width, 150)
        compare(plain.height, 100)
        let image = grabImage(scene)
        expectPixel(image, 170, 50, "#FF000000", 0, "past three quarters")
        expectPixel(image, 0, 50, Brushes.heroSideScrim.stops[0].color, 4, "the left edge")
        expectPixel(image, 90, 50, Brushes.heroSideScrim.stops[1].color, 4, "at 0.45")

        scene = createTemporaryObject(sceneComponent, testCase, { "fill.brush": Brushes.heroBottomScrim })
        waitForRendering(scene)
        plain = findChild(scene.fill, "plainFill")
        compare(plain.y, 55)
        compare(plain.height, 45)
        image = grabImage(scene)
        expectPixel(image, 100, 40, "#FF000000", 0, "above 0.45 from the bottom")
        expectPixel(image, 100, 99, Brushes.heroBottomScrim.stops[0].color, 4, "the bottom edge")

        // Rounded, the whole shape stays.
        scene = createTemporaryObject(sceneComponent, testCase, { "fill.brush": Brushes.heroSideScrim, "fill.radius": 8 })
        waitForRendering(scene)
        compare(findChild(scene.fill, "plainFill").width, 200)
    }

    Component {
        id: layeredComponent
        // The glow with the hero's side scrim and a band's scrim over it: on the left as one mesh,
        // on the right painted one by one.
        Rectangle {
            width: 400
            height: 150
            color: "#FF000000"
            readonly property var layers: [
                { brush: Brushes.heroSideScrim, x: 0, y: 0, width: 200, height: 150 },
                { brush: Brushes.heroOverviewScrim, x: 0, y: 40, width: 200, height: 70 }
            ]
            RadialBrushFill { width: 200; height: 150; brush: Brushes.heroGlow; overLayers: parent.layers }
            Item {
                x: 200
                width: 200
                height: 150
                BrushFill { width: 200; height: 150; brush: Brushes.heroGlow }
                BrushFill { width: 200; height: 150; brush: Brushes.heroSideScrim }
                BrushFill { y: 40; width: 200; height: 70; brush: Brushes.heroOverviewScrim }
            }
        }
    }

    function test_a_glow_and_its_scrims_as_one_mesh_paint_as_the_three_do() {
        if (GraphicsInfo.api !== GraphicsInfo.OpenGL)
            skip("coloured vertices are drawn by the OpenGL renderer only")
        Theme.accent = "#FFFF8040"
        const scene = createTemporaryObject(layeredComponent, testCase)
        waitForRendering(scene)
        const image = grabImage(scene)
        // The band's sharp lower edge (y 110) included.
        for (let y = 2; y < 150; y += 9) {
            for (let x = 2; x < 200; x += 11) {
                const one = image.pixel(x, y), apart = image.pixel(x + 200, y)
                const gap = Math.max(Math.abs(one.r - apart.r), Math.abs(one.g - apart.g), Math.abs(one.b - apart.b)) * 255
                verify(gap <= 3, `at ${x},${y}: ${one} against ${apart}`)
            }
        }
    }

    Component {
        id: underComponent
        // The glow and its scrims as one mesh: on the left said to lie over an opaque blue (on red),
        // on the right blended over that blue.
        Rectangle {
            width: 400
            height: 150
            color: "#FFFF0000"
            readonly property var layers: [
                { brush: Brushes.heroSideScrim, x: 0, y: 0, width: 200, height: 150 },
                { brush: Brushes.heroOverviewScrim, x: 0, y: 40, width: 200, height: 70 }
            ]
            RadialBrushFill { width: 200; height: 150; brush: Brushes.heroGlow; overLayers: parent.layers; underColour: "#FF202840" }
            Rectangle {
                x: 200
                width: 200
                height: 150
                color: "#FF202840"
                RadialBrushFill { width: 200; height: 150; brush: Brushes.heroGlow; overLayers: parent.parent.layers }
            }
        }
    }

    // Said to lie over an opaque colour, the one mesh paints that colour under its brushes itself:
    // what the item really lies on no longer shows through.
    function test_one_mesh_over_an_opaque_colour_paints_it_under_the_brushes() {
        if (GraphicsInfo.api !== GraphicsInfo.OpenGL)
            skip("coloured vertices are drawn by the OpenGL renderer only")
        Theme.accent = "#FFFF8040"
        const scene = createTemporaryObject(underComponent, testCase)
        waitForRendering(scene)
        const image = grabImage(scene)
        for (let y = 2; y < 150; y += 9) {
            for (let x = 2; x < 200; x += 11) {
                const one = image.pixel(x, y), apart = image.pixel(x + 200, y)
                const gap = Math.max(Math.abs(one.r - apart.r), Math.abs(one.g - apart.g), Math.abs(one.b - apart.b)) * 255
                verify(gap <= 2, `at ${x},${y}: ${one} against ${apart}`)
            }
        }
    }

    Component {
        id: glowComponent
        Rectangle {
            width: 200
            height: 150
            color: "#FF000000"
            RadialBrushFill { width: 200; height: 150; brush: Brushes.heroGlow }
        }
    }

    // The meshes made are kept by what they were made of: a fill given another brush paints that
    // one, and given the first again paints it as before.
    function test_a_fill_follows_its_brush_through_the_kept_meshes() {
        if (GraphicsInfo.api !== GraphicsInfo.OpenGL)
            skip("coloured vertices are drawn by the OpenGL renderer only")
        let scene = null
        const centre = () => {
            waitForRendering(scene)
            return grabImage(scene).pixel(100, 75)
        }
        Theme.accent = "#FFFF8040"
        scene = createTemporaryObject(glowComponent, testCase)
        const orange = centre()
        Theme.accent = "#FF4080FF"
        const blue = centre()
        verify(blue.b > orange.b && blue.r < orange.r, `${orange} then ${blue}`)
        Theme.accent = "#FFFF8040"
        compare(String(centre()), String(orange))
    }

    function test_no_brush_paints_nothing() {
        const image = render(null)
        expectPixel(image, 100, 50, "#FF000000", 0, "the black behind")
        expectPixel(image, 0, 0, "#FF000000", 0, "the black behind")
    }

    // ---- skins

    function test_a_skin_change_reaches_the_token_brushes_only() {
        const fixed = Brushes.detailsTopScrim
        Theme.bg = "#FF3060C0"
        Theme.accent = "#FF20A040"
        verify(Qt.colorEqual(Brushes.pageBackground.stops[0].color, "#FF3060C0"))
        verify(Qt.colorEqual(Brushes.heroSideScrim.stops[1].color, "#8C3060C0"))
        verify(Qt.colorEqual(Brushes.heroGlow.stops[0].color, "#5920A040"))
        verify(Qt.colorEqual(Brushes.detailsTopScrim.stops[0].color, fixed.stops[0].color))
        verify(Qt.colorEqual(Brushes.accentBadge(Brushes.rootAccent).stops[0].color, "#FF8F7CFF"))

        // A fill bound to a brush repaints with the new colours.
        const scene = createTemporaryObject(sceneComponent, testCase)
        scene.fill.brush = Qt.binding(() => Brushes.pageBackground)
        waitForRendering(scene)
        expectPixel(grabImage(scene), 100, 99, "#FF3060C0", 5, "new bg at the bottom")
        Theme.bg = "#FFC03020"
        waitForRendering(scene)
        expectPixel(grabImage(scene), 100, 99, "#FFC03020", 5, "bg again")
    }
}
