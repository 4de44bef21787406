import QtQuick
import Nortavine

// The letter keyboard: six rows of six keys, a to z, then 1 to 9 and 0, 6 px apart, at focus
// rows 1..6. A key raises `keyPressed` with its character.
Column {
    id: keyboard

    property int section: 0
    property real keyboardWidth: 0
    signal keyPressed(string key)

    spacing: SearchKeyRules.keySpacing

    Repeater {
        model: SearchKeyRules.letterRows
        SearchKeyboardRow {
            required property var modelData
            required property int index
            objectName: "letterRow" + index
            keys: modelData
            rowIndex: index
            section: keyboard.section
            keyboardWidth: keyboard.keyboardWidth
            onKeyPressed: (key) => keyboard.keyPressed(key)
        }
    }
}
