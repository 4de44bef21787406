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
        // A title's picture already comes cut to the card: it only needs stretching while the card
        // grows, and drawing it whole keeps it one quad that batches with the other cards'.
        fillMode: artwork.inset ? Image.PreserveAspectFit : Image.Stretch
        asynchronous: true
        // Decoded at the card's resting size: the shown size animates (card scale), and every new
        // source size would decode the picture again.
        sourceSize.width: Math.ceil((artwork.card ? artwork.card.artWidth : 0) * (artwork.inset ? 0.7 : 1))
        sourceSize.height: Math.ceil((artwork.card ? artwork.card.artHeight : 0) * (artwork.inset ? 0.7 : 1))
        // A title's picture comes at the card's own size and is drawn pixel for pixel: filtered
        // only while the card is stretched (growing, a new card scale) or for a fitted logo.
        // Its corners come rounded in the picture, so its edges need no antialiasing either.
        smooth: artwork.inset || !artwork.card || artwork.card.cardWidth !== artwork.card.artWidth
        antialiasing: false
        Accessible.role: Accessible.Graphic
    }
}
