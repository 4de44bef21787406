import QtQuick
import Nortavine

// The "Load more" button under a grid with more titles.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
