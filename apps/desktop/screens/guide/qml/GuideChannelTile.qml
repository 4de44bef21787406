import QtQuick
import Nortavine

// The 250 × 60 tile at the left of a channel row: the number (30 px, empty when the channel has
// none), the 44 × 32 logo frame (the logo fitted inside it once there is one), the name (elided on
// one line) and a star for a favourite. Tinted with the accent at 16 % and edged in it while the
// channel plays in the preview.
Rectangle {
    id: tile

    property string number: ""
    property string name: ""
    property string logo: ""
    property bool hasLogo: false
    property bool favourite: false
    property bool previewing: false
    // A compact page's tile: narrower, the number and the name without the logo frame.
    property bool logoShown: true

    width: 250
    height: 60
    radius: 8
    border.width: 1
    color: previewing ? Shared.withAlpha(Theme.accent, 0.16) : Theme.surface
    border.color: previewing ? Theme.accent : "#14FFFFFF"

    Text {
        objectName: "number"
        x: 10
        width: 30
        height: 60
        verticalAlignment: Text.AlignVCenter
        text: tile.number
        textFormat: Text.PlainText
        clip: true
        font.pixelSize: 11
        font.weight: 700
        color: Theme.textMuted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        objectName: "logoFrame"
        visible: tile.logoShown
        x: 50
        y: 14
        width: 44
        height: 32
        radius: 4
        color: "#10FFFFFF"
        clip: true

        Image {
            objectName: "logo"
            anchors.fill: parent
            visible: tile.hasLogo
            source: tile.hasLogo ? tile.logo : ""
            sourceSize.width: 88
            sourceSize.height: 64
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
        }
    }

    Text {
        objectName: "name"
        x: tile.logoShown ? 104 : 46
        width: Math.max(tile.width - 10 - x - (star.visible ? star.width + 10 : 0), 0)
        height: 60
        verticalAlignment: Text.AlignVCenter
        text: tile.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        font.weight: 600
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        id: star
        objectName: "favouriteStar"
        active: tile.favourite
        visible: active
        x: tile.width - 10 - 12
        y: (60 - 12) / 2
        width: 12
        height: 12
        sourceComponent: IconGlyph { name: "star"; size: 12; color: Theme.accent }
    }
}
