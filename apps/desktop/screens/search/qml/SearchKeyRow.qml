import QtQuick
import Nortavine

// The action keys above the letter keyboard: "Space", "Delete" and "Clear", each a third of the
// column less the gaps, at focus row 0 (columns 0..2). A key raises `keyPressed` with its id
// ("space", "delete", "clear"); the application changes the query.
Row {
    id: keyRow

    property int section: 0
    property real keyboardWidth: 0
    signal keyPressed(string key)

    spacing: SearchKeyRules.keySpacing
    height: SearchKeyRules.keyHeight

    Repeater {
        model: SearchKeyRules.actionKeys
        SearchKey {
            required property var modelData
            required property int index
            objectName: "key-" + modelData.id
            keyId: modelData.id
            label: modelData.label
            actionKey: true
            section: keyRow.section
            focusRow: 0
            focusColumn: index
            keyWidth: SearchKeyRules.actionKeyWidth(keyRow.keyboardWidth)
            onActivated: (id) => keyRow.keyPressed(id)
        }
    }
}
