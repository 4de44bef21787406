import QtQuick
import Nortavine

// A notice region: a title and a text.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
