import QtQuick
import Nortavine

// The title menu: a card's or an episode's actions, over the whole window.
Item {
    id: dialog
    property string heading: ""
    property var entries: []

    signal chosen(int row)
    signal cancelled()
}
