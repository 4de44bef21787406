import QtQuick
import Nortavine

// The filter drop-downs of the discover and anime pages.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
