import QtQuick
import Nortavine

// The hero band of a page whose first region is a hero: the banner of region 0 above the page's
// list. Its backdrop runs down the whole page behind the rows; with a previewed card shown it is
// cut to the band. The banner lays its texts and buttons out within `host.heroHeight`.
Item {
    id: slot
    property Item host: null
    readonly property var region: host ? (host.sections.revision, host.sections.regionAt(0)) : ({})

    width: host ? host.width : 0
    height: host ? (host.heroShown ? host.heroHeight : host.height) : 0

    HeroBanner {
        objectName: "heroBanner"
        host: slot.host
        regionIndex: 0
        region: slot.region
        width: slot.width
        height: slot.height
    }
}
