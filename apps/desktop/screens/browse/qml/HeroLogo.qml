import QtQuick
import Nortavine

// The title's logo artwork in the hero: fitted inside its box (as wide as the picture, within the
// limits the banner gives), against the left edge. Read aloud as the title.
Image {
    id: logo

    property string title: ""
    property real boxHeight: 120
    property real maxWidth: 440
    property real available: 0

    width: HeroLayout.logoWidth(implicitWidth, maxWidth, available)
    height: boxHeight
    fillMode: Image.PreserveAspectFit
    horizontalAlignment: Image.AlignLeft
    verticalAlignment: Image.AlignVCenter
    asynchronous: true
    smooth: true
    mipmap: true

    Accessible.role: Accessible.StaticText
    Accessible.name: title
}
