import QtQuick
import Nortavine

// A hero region below the top of a browse page: the hero banner, 600 high whatever the window, with
// the region's own hero (a previewed card never replaces it). Play and More info send this
// region's index.
Item {
    id: heroRegion

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    implicitHeight: 600

    HeroBanner {
        objectName: "banner"
        width: heroRegion.width
        height: 600
        host: heroRegion.host
        regionIndex: heroRegion.regionIndex
        region: heroRegion.region
        followsPreview: false
        preferredHeight: 600
        availableHeight: 0
    }
}
