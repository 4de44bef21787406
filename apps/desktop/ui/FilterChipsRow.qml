import QtQuick
import Nortavine

// The filter chips of a browse page, one row per filter.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
