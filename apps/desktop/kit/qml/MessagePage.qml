import QtQuick
import Nortavine

// The heading of an ordinary page: the page's title in large type 44 below the top and, under it,
// the page's second text while there is one. Both 48 in from the left edge of the page's column.
// No focus, no keys, no callbacks.
Item {
    id: heading

    property Item host: null

    readonly property string title: host && host.pageTitle !== undefined && host.pageTitle !== null ? String(host.pageTitle) : ""
    readonly property string subtitle: host && host.pageSubtitle !== undefined && host.pageSubtitle !== null
                                       ? String(host.pageSubtitle) : ""
    readonly property real textWidth: Math.max(width - 96, 0)
    readonly property alias titleText: titleText
    readonly property alias subtitleText: subtitleLoader.item

    implicitHeight: 44 + titleText.height + (subtitleLoader.active ? 6 + subtitleLoader.height : 0)
    implicitWidth: Math.max(titleText.implicitWidth, subtitleLoader.active ? subtitleLoader.item.implicitWidth : 0) + 96

    Text {
        id: titleText
        objectName: "title"
        x: 48
        y: 44
        width: heading.textWidth
        text: heading.title
        textFormat: Text.PlainText
        font.pixelSize: 34
        font.weight: Font.ExtraBold
        font.letterSpacing: -0.8
        color: Theme.text
        // A long title wraps rather than running past the page.
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        id: subtitleLoader
        x: 48
        y: titleText.y + titleText.height + 6
        width: heading.textWidth
        active: heading.subtitle !== ""
        visible: active
        sourceComponent: Text {
            objectName: "subtitle"
            width: heading.textWidth
            text: heading.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Theme.textMuted
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
