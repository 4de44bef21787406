import QtQuick
import Nortavine

// A card's picture: covering the artwork area with its corners rounded (by the picture
// provider), or, for a channel's or a trailer's logo (`nonTitle`), fitted whole into 70 % of the
// area, centred. Shows nothing while the card has no picture.
Image {
    id: picture
    objectName: "picture"
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0
    readonly property bool inset: !!card && card.nonTitle
    readonly property bool shown: !!card && card.hasImage

    visible: shown
    x: inset ? areaWidth * 0.15 : 0
    y: inset ? areaHeight * 0.15 : 0
    width: inset ? areaWidth * 0.7 : areaWidth
    height: inset ? areaHeight * 0.7 : areaHeight
    // A title's picture comes cut to the card, rounded and edged by the provider: no mask and
    // no ring per card.
    source: !shown || String(card.image) === "" ? "" : inset ? card.image : card.image + "?corner=" + Math.round(Theme.length12) + "&edge=1"
    // A title's picture already comes cut to the card: it only needs stretching while the card
    // grows, and drawing it whole keeps it one quad that batches with the other cards'.
    fillMode: inset ? Image.PreserveAspectFit : Image.Stretch
    asynchronous: true
    // Decoded at the card's resting size: the shown size animates (card scale), and every new
    // source size would decode the picture again.
    sourceSize.width: Math.ceil((card ? card.artWidth : 0) * (inset ? 0.7 : 1))
    sourceSize.height: Math.ceil((card ? card.artHeight : 0) * (inset ? 0.7 : 1))
    // A title's picture comes at the card's own size and is drawn pixel for pixel: filtered
    // only while the card is stretched (growing, a new card scale) or for a fitted logo.
    // Its corners come rounded in the picture, so its edges need no antialiasing either.
    smooth: inset || !card || card.cardWidth !== card.artWidth
    antialiasing: false
    // The card is the accessible button, named by its title: the picture in it says nothing more.
}
