import QtQuick
import Nortavine

// One row of title cards with its header and row menu; a horizontal list that follows the focus.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
