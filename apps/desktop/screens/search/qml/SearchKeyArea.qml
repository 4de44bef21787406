import QtQuick
import Nortavine

// The key area under the search field: the action key row ("Space", "Delete", "Clear") above
// the six rows of letter and digit keys. It raises `keyPressed` with a key's id.
Item {
    id: area
    // The focus address's section (the page's first region).
    property int section: 0
    signal keyPressed(string key)
    implicitHeight: 0
}
