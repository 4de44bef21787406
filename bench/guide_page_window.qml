// The guide benchmark's app side: the real GuidePage under a 68 px bar in a 1920 x 1080 window,
// made and fed as the page host makes and feeds it. `regions` is the page's region model
// (PageRegionModel, filled by the benchmark with guide_region_record's record); the page is made
// when the first region's kind becomes "guide" and reads that region through PageSections, with
// the preview's inputs at rest (nothing playing).
import QtQuick
import Nortavine

Window {
    id: root
    width: 1920
    height: 1080
    visible: true
    color: "#FF0B0C10"

    property var regions: null
    property real barHeight: 68

    PageSections {
        id: sections
        regions: root.regions
    }

    Rectangle {
        width: parent.width
        height: root.barHeight
        gradient: Gradient {
            GradientStop { position: 0; color: "#E6000000" }
            GradientStop { position: 1; color: root.color }
        }
    }

    Loader {
        id: slot
        objectName: "guideSlot"
        y: root.barHeight
        width: root.width
        height: root.height - root.barHeight
        active: sections.firstKind === "guide"
        sourceComponent: GuidePage {
            width: slot.width
            height: slot.height
            region: (sections.revision, sections.regionAt(0)) || ({})
            loadingMore: false
            previewPlaying: false
            previewChannel: -1
            previewStatus: ""
        }
        onLoaded: item.start()
    }
}
