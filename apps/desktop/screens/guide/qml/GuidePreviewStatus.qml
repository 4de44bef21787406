import QtQuick
import Nortavine

// The status label over a playing preview: "● " and the playing channel's title, centred in a box
// 26 high at (10, 200) of the preview box, as wide as the text + 20 and at most 400; a longer
// title is elided to the box.
Item {
    id: status
    objectName: "guidePreviewStatus"

    property string status: ""

    width: GuidePreviewRules.previewWidth
    height: GuidePreviewRules.previewHeight

    Item {
        id: labelBox
        objectName: "statusBox"
        x: 10
        y: status.height - 36
        width: Math.min(GuidePreviewRules.statusBoxWidth(label.implicitWidth), Math.max(status.width - 20, 0))
        height: 26

        Text {
            id: label
            objectName: "statusText"
            width: Math.min(GuidePreviewRules.statusTextWidth(implicitWidth), Math.max(labelBox.width - 20, 0))
            x: (labelBox.width - width) / 2
            y: (labelBox.height - height) / 2
            text: GuidePreviewRules.statusText(status.status)
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.text
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
