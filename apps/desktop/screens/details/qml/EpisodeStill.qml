import QtQuick
import Nortavine

// An episode card's still, covering its 276 x 155 frame. A picture from the artwork provider comes
// cut to the frame with its corners rounded there, so no mask per card.
Image {
    id: still
    property Item card: null

    width: 276
    height: 155
    source: !card || String(card.still) === "" ? ""
            : String(card.still).startsWith("image://") ? card.still + "?corner=8" : card.still
    fillMode: Image.PreserveAspectCrop
    asynchronous: true
    sourceSize.width: 276
    sourceSize.height: 155
    smooth: true
    Accessible.role: Accessible.Graphic
}
