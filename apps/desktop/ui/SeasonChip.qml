import QtQuick
import Nortavine

// One season of the Episodes section's chips; the selected one is filled.
Item {
    id: chip
    property Item view: null
    property int index: -1
    property string label: ""
    property bool selected: false
}
