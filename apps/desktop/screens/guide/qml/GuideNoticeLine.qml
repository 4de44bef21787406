import QtQuick
import Nortavine

// The guide's notice line between the time bar and the channel list: the region's
// `emptyMessage` ("No channels match that search.", ...) as a muted sentence wrapped at words
// over the grid's width. While the message is empty the line is not shown and takes no height,
// so the channel list follows the time bar directly.
Item {
    id: notice
    objectName: "guideNoticeLine"

    property Item page: null

    readonly property string message: page && page.region && page.region.emptyMessage !== undefined
                                      && page.region.emptyMessage !== null ? String(page.region.emptyMessage) : ""
    readonly property bool shown: message !== ""

    visible: shown
    implicitWidth: line.implicitWidth
    implicitHeight: shown ? line.implicitHeight : 0
    height: implicitHeight

    Text {
        id: line
        objectName: "noticeText"
        width: notice.width
        text: notice.message
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.textMuted
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        Accessible.role: Accessible.StaticText
        Accessible.name: notice.message
    }
}
