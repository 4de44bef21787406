import QtQuick
import Nortavine

// The key area under the search field: the action key row ("Space", "Delete", "Clear") above
// the six rows of letter and digit keys, 6 px apart, as wide as the area. It raises `keyPressed`
// with a key's id ("space", "delete", "clear", or one lowercase letter or digit) and changes
// nothing itself: the application applies the key and the query comes back through the page.
// Its focus rows are 0 (the action keys) and 1..6 (the letter rows) of the page's `section`.
Item {
    id: area
    // The focus address's section (the page's first region).
    property int section: 0
    signal keyPressed(string key)
    implicitHeight: SearchKeyRules.areaHeight

    Column {
        width: area.width
        spacing: SearchKeyRules.keySpacing

        SearchKeyRow {
            objectName: "actionRow"
            section: area.section
            keyboardWidth: area.width
            onKeyPressed: (key) => area.keyPressed(key)
        }

        SearchKeyboard {
            objectName: "keyboard"
            section: area.section
            keyboardWidth: area.width
            onKeyPressed: (key) => area.keyPressed(key)
        }
    }
}
