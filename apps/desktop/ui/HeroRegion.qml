import QtQuick
import Nortavine

// A hero region below the top of a browse page.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
