import QtQuick
import Nortavine

// The round button at the artwork's top-right corner showing the card's marker; a click asks for
// the title's favourite state to be toggled. The star "★" marks a favourite (amber, "Remove from
// favourites"); any other marker is white ("Add to favourites").
Rectangle {
    id: marker
    property Item card: null
    property real areaWidth: 0
    readonly property bool favourite: !!card && card.marker === "★"

    x: areaWidth - 42
    y: 8
    width: 34
    height: 34
    radius: 17
    color: touch.containsMouse ? "#D9000000" : "#99000000"

    Accessible.role: Accessible.Button
    Accessible.name: favourite ? "Remove from favourites" : "Add to favourites"
    Accessible.onPressAction: if (card) card.favouriteClicked()

    Text {
        objectName: "markerText"
        x: (34 - width) / 2
        y: (34 - height) / 2
        text: marker.card ? marker.card.marker : ""
        textFormat: Text.PlainText
        font.pixelSize: 17
        color: marker.favourite ? "#FFF2B84B" : "#FFFFFFFF"
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "markerTouch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (marker.card) marker.card.favouriteClicked()
    }
}
