import QtQuick
import Nortavine

// A card's picture: covering the artwork area with its corners rounded (by the picture
// provider), or, for a channel's or a
// trailer's logo (`nonTitle`), fitted whole into 70 % of the area, centred.
Item {
    id: artwork
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0
    readonly property bool inset: !!card && card.nonTitle

    width: areaWidth
    height: areaHeight

    Image {
        id: picture
        objectName: "picture"
        x: artwork.inset ? artwork.areaWidth * 0.15 : 0
        y: artwork.inset ? artwork.areaHeight * 0.15 : 0
        width: artwork.inset ? artwork.areaWidth * 0.7 : artwork.areaWidth
        height: artwork.inset ? artwork.areaHeight * 0.7 : artwork.areaHeight
        // A title's picture comes cut to the card, rounded and edged by the provider: no mask and
        // no ring per card.
        source: !artwork.card || String(artwork.card.image) === "" ? ""
                : artwork.inset ? artwork.card.image : artwork.card.image + "?corner=" + Math.round(Theme.length12) + "&edge=1"
        fillMode: artwork.inset ? Image.PreserveAspectFit : Image.PreserveAspectCrop
        asynchronous: true
        // Decoded at the card's resting size: the shown size animates (card scale), and every new
        // source size would decode the picture again.
        sourceSize.width: Math.ceil((artwork.card ? artwork.card.artWidth : 0) * (artwork.inset ? 0.7 : 1))
        sourceSize.height: Math.ceil((artwork.card ? artwork.card.artHeight : 0) * (artwork.inset ? 0.7 : 1))
        smooth: true
        Accessible.role: Accessible.Graphic
    }
}
