import QtQuick
import Nortavine

// The preview pane's information column, top down 6 px apart: the channel line ("101  ·  News
// 24"), the programme's title, the time row ("LIVE" badge while on now, then "20:00 – 21:00  ·
// Sports"), the progress bar while on now, the description (wrapped, at most 60 high), a 4 px
// spacer and the three actions. Texts from the provider are plain text.
Item {
    id: info
    objectName: "guideProgrammeInfo"

    property Item page: null

    // The selected records, or empty ones (also while the page is being taken down).
    function recordOf(value) { return value !== null && typeof value === "object" ? value : ({}) }
    readonly property var channel: recordOf(page ? page.selectedChannelData : null)
    readonly property var programme: recordOf(page ? page.selectedProgrammeData : null)
    readonly property bool onNow: !!(programme || {}).onAir
    readonly property string channelLineText: GuidePreviewRules.channelLine(textOf((channel || {}).number), textOf((channel || {}).name))
    readonly property string timeLineText: GuidePreviewRules.timeLine(textOf((programme || {}).timeText), textOf((programme || {}).category))
    readonly property alias actions: actionRow
    // The compact page's shorter pane: a smaller title, no description.
    readonly property bool compact: !!page && page.compact === true

    function textOf(value) { return value === undefined || value === null ? "" : String(value) }

    Column {
        width: info.width
        spacing: info.compact ? 4 : 6

        Text {
            objectName: "channelLine"
            width: info.width
            text: info.channelLineText
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: Font.DemiBold
            color: Theme.textMuted
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "title"
            width: info.width
            text: info.textOf((info.programme || {}).title)
            textFormat: Text.PlainText
            font.pixelSize: info.compact ? 20 : 26
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.4
            color: Theme.text
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Row {
            id: timeRow
            objectName: "timeRow"
            spacing: 10
            height: info.onNow ? Math.max(20, timeLine.implicitHeight) : timeLine.implicitHeight

            Loader {
                id: badgeSlot
                objectName: "badgeSlot"
                active: info.onNow
                visible: active
                sourceComponent: GuideLiveBadge {}
            }

            Text {
                id: timeLine
                objectName: "timeLine"
                // What the badge leaves of the column; a provider's long category ends in "…"
                // there instead of running past the pane.
                width: Math.min(implicitWidth, Math.max(0, info.width - (badgeSlot.active ? badgeSlot.width + timeRow.spacing : 0)))
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: info.timeLineText
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                color: Theme.textMuted
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Loader {
            objectName: "progressSlot"
            active: info.onNow
            visible: active
            sourceComponent: GuideLiveProgressBar {
                columnWidth: info.width
                fraction: Number((info.programme || {}).progress) || 0
            }
        }

        Text {
            objectName: "description"
            visible: !info.compact
            width: info.width
            height: Math.min(implicitHeight, 60)
            text: info.textOf((info.programme || {}).description)
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            objectName: "spacer"
            visible: !info.compact
            width: 1
            height: 4
        }

        GuidePreviewActions {
            id: actionRow
            page: info.page
            availableWidth: info.width
        }
    }
}
