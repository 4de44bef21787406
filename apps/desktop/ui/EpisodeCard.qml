import QtQuick
import Nortavine

// One episode of the selected season: still, code, rating, watched mark, title and overview.
// Return, Space or a click plays it (on release); Menu, a right click or a 600 ms hold opens its
// menu.
Item {
    id: card
    property Item view: null
    property int index: -1
    // The episode's roles (rows of `details.episodes`).
    property string label: ""
    property string title: ""
    property string subtitle: ""
    property string overview: ""
    property string released: ""
    property string rating: ""
    property url still: ""
    property bool hasStill: false
    property real progress: 0
    property bool watched: false
}
