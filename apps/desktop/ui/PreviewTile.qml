import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Nortavine

// The preview picture of a settings group: a 384 x 216 tile with corners rounded by 18, the
// picture filling it (cropped, never letterboxed) over the surface colour. Decoration only: no
// focus, no keys, no pointer.
Item {
    id: tile

    property url image: ""
    property string title: ""

    readonly property string accessibleLabel: "Preview of " + title
    readonly property alias picture: picture

    width: 384
    height: 216
    implicitWidth: 384
    implicitHeight: 216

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
        width: 384
        height: 216
        source: tile.image
        sourceSize.width: 384
        sourceSize.height: 216
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: false
        Accessible.role: Accessible.Graphic
        Accessible.name: tile.accessibleLabel
    }

    Rectangle {
        id: mask
        width: 384
        height: 216
        radius: 18
        visible: false
    }

    Effects.OpacityMask {
        objectName: "clip"
        anchors.fill: parent
        source: picture
        maskSource: mask
        visible: picture.status === Image.Ready
    }
}
