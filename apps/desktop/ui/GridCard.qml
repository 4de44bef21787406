import QtQuick
import Nortavine

// One card of a card grid.
Item {
    property Item host: null
    property int regionIndex: -1
    property int cardIndex: -1
    property var cards: null
}
