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
    readonly property real columnGap: page && page.compact ? 16 : 24
    readonly property real boxWidth: page && page.frame ? page.frame.previewWidth : GuidePreviewRules.previewWidth
    readonly property real boxHeight: page && page.frame ? page.frame.previewHeight : GuidePreviewRules.previewHeight
    readonly property real infoColumnWidth: Math.max(width - boxWidth - columnGap, 0)
    readonly property alias previewBox: box
    readonly property alias infoColumn: info

    implicitHeight: boxHeight

    // Writes the box's window rectangle into `PreviewArea` (the box also does so by itself
    // whenever it moves).
    function publishPreviewArea() { box.publishPreviewArea() }

    GuidePreviewBox {
        id: box
        page: pane.page
        x: 0
        y: 0
        width: pane.boxWidth
        height: pane.boxHeight
    }

    GuideProgrammeInfo {
        id: info
        page: pane.page
        x: pane.boxWidth + pane.columnGap
        y: 0
        width: pane.infoColumnWidth
        height: pane.boxHeight
    }
}
