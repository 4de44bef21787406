import QtQuick
import Nortavine

// The guide's preview pane (placeholder): the 420 × 236 preview box beside the selected
// programme's information and the three actions.
Item {
    id: pane
    property Item page: null
    implicitHeight: 236
}
