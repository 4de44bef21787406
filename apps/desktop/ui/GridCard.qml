import QtQuick
import Nortavine

// One card of a card grid.
Item {
    property Item host: null
    property int regionIndex: -1
    property int cardIndex: -1
    property var cards: null
    property string title: ""
    property string subtitle: ""
    property url image: ""
    property bool hasImage: false
    property real progress: 0
    property string badge: ""
    property string marker: ""
    property bool nonTitle: false
    property bool hasMenu: false
}
