import QtQuick
import Nortavine

// One row of the letter keyboard: six keys, a sixth of the column less the gaps each, at focus
// row `rowIndex` + 1 (row 0 is the action keys). A key raises `keyPressed` with its character.
Row {
    id: letterRow

    property var keys: []
    property int rowIndex: 0
    property int section: 0
    property real keyboardWidth: 0
    signal keyPressed(string key)

    spacing: SearchKeyRules.keySpacing
    height: SearchKeyRules.keyHeight

    Repeater {
        model: letterRow.keys
        SearchKey {
            required property var modelData
            required property int index
            objectName: "key-" + modelData
            keyId: modelData
            section: letterRow.section
            focusRow: letterRow.rowIndex + 1
            focusColumn: index
            keyWidth: SearchKeyRules.letterKeyWidth(letterRow.keyboardWidth)
            onActivated: (id) => letterRow.keyPressed(id)
        }
    }
}
