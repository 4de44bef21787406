import QtQuick

// A named line icon drawn as vector outlines on a 24 x 24 grid, in one colour, at any size. The
// outline keeps its width whatever the size; "play", "pause" and "star" are filled instead.
// Decoration only: the embedding element carries any accessible label.
Item {
    id: glyph

    property string name: ""
    property color color: "#FFFFFFFF"
    property real size: 20
    property real strokeWidth: 1.8

    readonly property string commands: Object.prototype.hasOwnProperty.call(paths, name) ? paths[name] : ""
    readonly property bool filled: name === "play" || name === "pause" || name === "star"

    // The grid is scaled onto a square of side size - strokeWidth, inset by half the stroke, so
    // outlines on the grid's edge stay inside the element.
    readonly property real gridSide: Math.max(size - strokeWidth, 0)

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    // The outline is drawn as a small SVG picture: smooth on every renderer, one shared texture
    // per name, size and colour, and no off-screen layer per icon. The grid is inset by half the
    // stroke, in grid units, so the outline keeps its width in pixels at any size.
    readonly property real inset: gridSide > 0 ? strokeWidth / 2 * 24 / gridSide : 0
    readonly property string svg: {
        if (commands === "" || gridSide <= 0) return ""
        const paint = "rgb(" + Math.round(color.r * 255) + "," + Math.round(color.g * 255) + ","
                      + Math.round(color.b * 255) + ")"
        const look = filled
            ? "fill='" + paint + "' fill-opacity='" + color.a + "' stroke='none'"
            : "fill='none' stroke='" + paint + "' stroke-opacity='" + color.a + "' stroke-width='"
              + (strokeWidth * 24 / gridSide) + "' stroke-linecap='butt' stroke-linejoin='miter' stroke-miterlimit='4'"
        return "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "' height='" + size
               + "' viewBox='" + (-inset) + " " + (-inset) + " " + (24 + 2 * inset) + " " + (24 + 2 * inset)
               + "'><path fill-rule='nonzero' " + look + " d='" + commands + "'/></svg>"
    }

    readonly property var paths: ({
        "home": "M3 11 L12 3.5 L21 11 M5.5 9 V20.5 H10 V14.5 H14 V20.5 H18.5 V9",
        "search": "M10.5 4 A6.5 6.5 0 1 1 10.49 4 Z M15.5 15.5 L20.5 20.5",
        "discover": "M12 3 A9 9 0 1 1 11.99 3 Z M15.6 8.4 L13.4 13.4 L8.4 15.6 L10.6 10.6 Z",
        "library": "M6.5 3.5 H17.5 V20.5 L12 16.5 L6.5 20.5 Z",
        "calendar": "M4 6 H20 V20 H4 Z M4 10.5 H20 M8.5 3.5 V7.5 M15.5 3.5 V7.5 M8 14 H9.5 M11.25 14 H12.75 M14.5 14 H16 M8 17 H9.5 M11.25 17 H12.75",
        "live": "M3.5 7 H20.5 V19 H3.5 Z M8 3 L12 7 L16 3",
        "gamepad": "M7 8 H17 C20 8 21 11 21 16 C21 19 18 19 16 15 H8 C6 19 3 19 3 16 C3 11 4 8 7 8 Z M6 11 V15 M4 13 H8 M16 11 H16.1 M19 13 H19.1",
        "desktop": "M3 4 H21 V17 H3 Z M12 17 V21 M7 21 H17 M3 13.5 H21",
        "settings": "M12 9 A3 3 0 1 1 11.99 9 Z M12 2.5 V5.5 M12 18.5 V21.5 M2.5 12 H5.5 M18.5 12 H21.5 M5.3 5.3 L7.4 7.4 M16.6 16.6 L18.7 18.7 M5.3 18.7 L7.4 16.6 M16.6 7.4 L18.7 5.3",
        "user": "M12 4 A4 4 0 1 1 11.99 4 Z M4.5 20.5 C4.5 16.5 8 14.5 12 14.5 C16 14.5 19.5 16.5 19.5 20.5",
        "play": "M7.5 4.5 L19.5 12 L7.5 19.5 Z",
        "pause": "M6.5 4.5 H10 V19.5 H6.5 Z M14 4.5 H17.5 V19.5 H14 Z",
        "plus": "M12 5 V19 M5 12 H19",
        "check": "M5 12.5 L10 17.5 L19 7",
        "back": "M15 5 L8 12 L15 19",
        "forward": "M9 5 L16 12 L9 19",
        "rewind": "M11 6.5 L5 12 L11 17.5 M18 6.5 L12 12 L18 17.5",
        "skip": "M6 6.5 L12 12 L6 17.5 M13 6.5 L19 12 L13 17.5",
        "fullscreen": "M4 9 V4 H9 M15 4 H20 V9 M20 15 V20 H15 M9 20 H4 V15",
        "volume": "M4 9.5 H8 L13 5.5 V18.5 L8 14.5 H4 Z M16.5 9 C18 10.5 18 13.5 16.5 15",
        "subtitles": "M3.5 5.5 H20.5 V18.5 H3.5 Z M7 12.5 H11 M13 12.5 H17 M7 15.5 H14",
        "audio": "M9 18 A2.5 2.5 0 1 1 8.99 18 Z M11.5 18 V5.5 L19.5 3.5 V15.5 M19.5 15.5 A2.5 2.5 0 1 1 19.49 15.5",
        "download": "M12 4 V15 M7 10.5 L12 15.5 L17 10.5 M5 20 H19",
        "star": "M12 3.5 L14.6 9 L20.5 9.6 L16 13.6 L17.3 19.5 L12 16.5 L6.7 19.5 L8 13.6 L3.5 9.6 L9.4 9 Z",
        "close": "M6 6 L18 18 M18 6 L6 18",
        "info": "M12 3 A9 9 0 1 1 11.99 3 Z M12 11 V16.5 M12 7.5 V8",
        "power": "M12 3.5 V11.5 M7 6.5 A7.5 7.5 0 1 0 17 6.5",
        "bug": "M8 11 A4 4 0 0 1 16 11 V15 A4 4 0 0 1 8 15 Z M10 7.6 A2.2 2.2 0 0 1 14 7.6 M12 11 V19 M8 12 H4.5 M8 15.5 H5 M16 12 H19.5 M16 15.5 H19 M9.8 6.5 L7.5 4 M14.2 6.5 L16.5 4",
        "users": "M9 5 A3.5 3.5 0 1 1 8.99 5 Z M2.5 19.5 C2.5 16 5.5 14 9 14 C12.5 14 15.5 16 15.5 19.5 M15.5 5.2 A3.2 3.2 0 0 1 15.5 11.6 M17.5 14.3 C20 15 21.5 16.8 21.5 19.5",
        "grid": "M4 4 H10.5 V10.5 H4 Z M13.5 4 H20 V10.5 H13.5 Z M4 13.5 H10.5 V20 H4 Z M13.5 13.5 H20 V20 H13.5 Z",
        "link": "M10 14 L14 10 M8.5 11.5 L6.5 13.5 A3.6 3.6 0 0 0 11.5 18.5 L13.5 16.5 M10.5 7.5 L12.5 5.5 A3.6 3.6 0 0 1 17.5 10.5 L15.5 12.5",
        "qr": "M4 4 H10 V10 H4 Z M14 4 H20 V10 H14 Z M4 14 H10 V20 H4 Z M14 14 H16 M18 14 H20 V16 M14 18 V20 H16 M18 18 H20 V20 M16 16 H18 V18",
        "palette": "M12 3.5 A8.5 8.5 0 1 0 12 20.5 C13.5 20.5 13.8 19.2 13 18.2 C12.2 17.2 12.8 15.5 14.5 15.5 H16.5 A4 4 0 0 0 20.5 11.5 C20.5 7 16.7 3.5 12 3.5 Z M7.5 11.5 H8.5 M10 7.5 H11 M14.5 7.5 H15.5"
    })

    // True once the outline is on screen (or there is none to draw): the picture is read apart
    // from the scene and may arrive a moment after the icon.
    readonly property bool ready: svg === "" || picture.status === Image.Ready

    Image {
        id: picture
        anchors.fill: parent
        visible: glyph.svg !== ""
        smooth: true
        sourceSize: Qt.size(Math.ceil(glyph.size * Screen.devicePixelRatio), Math.ceil(glyph.size * Screen.devicePixelRatio))
        source: glyph.svg === "" ? "" : "data:image/svg+xml;utf8," + encodeURIComponent(glyph.svg)
    }
}
