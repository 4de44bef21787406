import QtQuick
import Nortavine

// The guide's preview pane: the 420 × 236 preview box, where the chosen channel plays, beside the
// information column (the selected channel and programme, the "LIVE" badge and progress bar of a
// programme on now, and the three actions). Everything follows `page`: its selection, its
// selected records and the preview's state.
Item {
    id: pane
    objectName: "guidePreviewPane"

    property Item page: null

    // The gap between the box and the information column.
    readonly property real columnGap: 24
    readonly property real infoColumnWidth: Math.max(width - GuidePreviewRules.previewWidth - columnGap, 0)
    readonly property alias previewBox: box
    readonly property alias infoColumn: info

    implicitHeight: GuidePreviewRules.previewHeight

    // Writes the box's window rectangle into `PreviewArea` (the box also does so by itself
    // whenever it moves).
    function publishPreviewArea() { box.publishPreviewArea() }

    GuidePreviewBox {
        id: box
        page: pane.page
        x: 0
        y: 0
    }

    GuideProgrammeInfo {
        id: info
        page: pane.page
        x: GuidePreviewRules.previewWidth + pane.columnGap
        y: 0
        width: pane.infoColumnWidth
        height: GuidePreviewRules.previewHeight
    }
}
