import QtQuick
import Nortavine

// The day panel: the selected day's heading, how many entries it has ("N scheduled", or "Nothing
// scheduled on this day.") and its entries in a list that scrolls to keep the focused entry whole.
Rectangle {
    id: panel

    // The region shown: a new one (another month, another day) reads the heading again.
    property var region: null
    property var days: null
    property var entries: null
    property int selectedDay: -1
    property int focusGroup: -1
    // The focus row of the first entry: after the month header and the week rows.
    property int firstEntryRow: 1

    signal entryChosen(int index)

    readonly property int entryCount: !entries ? 0 : entries.count !== undefined ? entries.count
                                                   : entries.length !== undefined ? entries.length : 0
    readonly property string heading: {
        if (!region || !days || selectedDay < 0) return ""
        const count = days.count !== undefined ? days.count : days.length
        if (selectedDay >= count) return ""
        const record = days.get ? days.get(selectedDay) : days[selectedDay]
        return record && record.label !== undefined ? String(record.label) : ""
    }
    readonly property alias list: entryList

    radius: 18
    color: Theme.surface
    border.width: 1
    border.color: "#14FFFFFF"
    implicitHeight: 16 + headingText.implicitHeight + 12 + countText.implicitHeight + 12 + entryColumn.implicitHeight + 16

    Text {
        id: headingText
        objectName: "heading"
        x: 16
        y: 16
        width: panel.width - 32
        text: panel.heading
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: 800
        color: Theme.text
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: countText
        objectName: "countLine"
        x: 16
        y: headingText.y + headingText.height + 12
        width: panel.width - 32
        text: CalendarLayout.countLine(panel.entryCount)
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded
        color: Theme.textMuted
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flickable {
        id: entryList
        objectName: "entryList"
        x: 16
        y: countText.y + countText.height + 12
        width: panel.width - 32
        height: Math.max(panel.height - y - 16, 0)
        contentWidth: width
        contentHeight: entryColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Behavior on contentY { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        Column {
            id: entryColumn
            width: entryList.width
            spacing: 10
            Repeater {
                model: panel.entries
                delegate: CalendarEntryRow {
                    required property int index
                    required property var model
                    objectName: "entry" + index
                    width: entryColumn.width
                    entry: model
                    entryIndex: index
                    focusGroup: panel.focusGroup
                    focusRow: panel.firstEntryRow + index
                    onChosen: panel.entryChosen(index)
                }
            }
        }
    }

    // The focused entry shows whole: the list scrolls when it lies above or below it.
    Connections {
        target: FocusState
        function onShownSerialChanged() {
            const corner = entryList.mapToItem(null, 0, 0)
            const target = CalendarLayout.listScroll(entryList.contentY, corner.x, corner.y, entryList.width,
                                                     entryList.height, entryList.contentHeight,
                                                     FocusState.shownX, FocusState.shownY, FocusState.shownHeight)
            if (target !== undefined) entryList.contentY = target
        }
    }
}
