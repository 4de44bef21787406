import QtQuick
import Nortavine

// The preview picture of a settings group: a 384 x 216 tile with corners rounded by 18, the
// picture filling it (cropped, never letterboxed) over the surface colour. In a column narrower
// than 384 (`availableWidth`) the tile shrinks to it, keeping 16:9, rather than being cut off.
// Decoration only: no focus, no keys, no pointer.
Item {
    id: tile

    property url image: ""
    property string title: ""
    property real availableWidth: 384

    readonly property string accessibleLabel: "Preview of " + title
    readonly property alias picture: picture

    readonly property real tileWidth: Math.max(Math.min(384, availableWidth), 0)
    readonly property real tileHeight: tileWidth * 9 / 16
    // The rounded mask needs a shader; the software renderer shows the picture with square corners.
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    width: tileWidth
    height: tileHeight
    implicitWidth: tileWidth
    implicitHeight: tileHeight

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        radius: 18
        color: Theme.surface
    }

    Image {
        id: picture
        objectName: "picture"
        width: tile.tileWidth
        height: tile.tileHeight
        source: tile.image
        sourceSize.width: 384
        sourceSize.height: 216
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: !tile.masked
        Accessible.role: Accessible.Graphic
        Accessible.name: tile.accessibleLabel
    }

    Rectangle {
        id: mask
        width: tile.tileWidth
        height: tile.tileHeight
        radius: 18
        visible: false
    }

    // The rounded picture (PreviewTileMask.qml), made with the tile where it is drawn rounded: the
    // shader it needs is loaded with the settings page that shows a tile, not with the window.
    Loader {
        id: clip
        anchors.fill: parent
        visible: tile.masked && picture.status === Image.Ready
        Component.onCompleted: if (tile.masked) setSource("PreviewTileMask.qml", { picture: picture, mask: mask })
    }
}
