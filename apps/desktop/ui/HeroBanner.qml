import QtQuick
import Nortavine

// The hero banner: backdrop, logo or title, badges, overview and the Play and More info buttons.
Item {
    property Item host: null
    property int regionIndex: -1
    property var region: ({})
}
