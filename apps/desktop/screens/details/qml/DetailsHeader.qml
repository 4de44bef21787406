import QtQuick
import Nortavine

// The details page's header, as wide as the page and DetailsLayout.headerHeight high: an accent
// glow on the page's background, and clipped over it the backdrop (once it has landed, covering
// the header), the side, bottom and top scrims, the Back button and the information column at
// x 48, DetailsLayout.infoWidth wide.
Item {
    id: header
    property Item view: null
    readonly property var details: view ? view.details : ({})
    readonly property alias info: info

    BrushFill {
        objectName: "glow"
        anchors.fill: parent
        brush: Brushes.detailsGlow
    }

    Item {
        objectName: "headerClip"
        anchors.fill: parent
        clip: true

        Loader {
            objectName: "backdropSlot"
            active: !!header.details && !!header.details.backdropLoaded && String(header.details.backdrop || "") !== ""
            anchors.fill: parent
            sourceComponent: Image {
                objectName: "backdrop"
                source: header.details.backdrop
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                smooth: true
                Accessible.role: Accessible.Graphic
            }
        }

        BrushFill {
            objectName: "sideScrim"
            anchors.fill: parent
            brush: Brushes.detailsSideScrim
        }
        BrushFill {
            // Past the header's bottom by two pixels, so its smoothed edge is clipped away and
            // no seam of the backdrop shows under it.
            objectName: "bottomScrim"
            width: parent.width
            height: parent.height + 2
            brush: Brushes.detailsBottomScrim
        }
        BrushFill {
            objectName: "topScrim"
            width: parent.width
            height: 160
            brush: Brushes.detailsTopScrim
        }

        DetailsBackButton { view: header.view }

        DetailsInfoColumn {
            id: info
            objectName: "info"
            view: header.view
            x: 48
            width: header.view ? header.view.infoWidth : 0
            height: header.height
        }
    }
}
