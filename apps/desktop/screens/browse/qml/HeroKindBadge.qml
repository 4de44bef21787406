import QtQuick
import Nortavine

// The small pill above the hero's title: "FEATURED", or "● LIVE" for a live channel.
Rectangle {
    id: badge

    property bool noBackdrop: false
    property string meta: ""

    readonly property string label: HeroLayout.kindBadgeText(noBackdrop, meta)

    implicitWidth: labelText.implicitWidth + 20
    implicitHeight: 26
    width: implicitWidth
    height: 26
    radius: 13
    color: Shared.withAlpha(Theme.accent, 0.22)
    border.width: 1
    border.color: Shared.withAlpha(Theme.accent, 0.5)

    Text {
        id: labelText
        objectName: "label"
        anchors.centerIn: parent
        text: badge.label
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 700
        font.letterSpacing: 1.6
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
