import QtQuick
import Nortavine

// The on-screen keyboard over the whole window while `TextEntry.open`: the field's label, the text
// typed so far, the character keys and the action row. It edits `TextEntry.text` and closes with
// `TextEntry.closeTextEntry(accepted)`.
Item {
    id: overlay

    // Run by the root right after the slot made the overlay: the keys go into the keyboard.
    function start() { forceActiveFocus() }
}
