import QtQuick
import Nortavine

// The month view: the month's title with the Previous and Next pills, the weekday row, the grid of
// day cells and the day panel beside it (below it when the view is too narrow for both). Shows one
// calendar region and keeps nothing of its own: the pills ask for another month, a day cell and
// an entry row report that they were chosen, and the app answers with a new region.
//
// Focus positions, zone "content", region `regionIndex`: row 0 the pills (Previous 0, Next 1),
// rows 1 to the number of week rows the days (column = weekday), then one row per entry.
Item {
    id: view

    // {title, previousMonth, nextMonth, days, entries, leadingBlanks, selectedDay}
    property var region: null
    property int regionIndex: -1
    // What the week rows share; 760 until the page sets it.
    property real gridHeight: 760

    signal monthChosen(string value)
    signal dayChosen(int index)
    signal entryChosen(int index)

    function textOf(name) {
        const v = region ? region[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }
    function countOf(list) {
        return !list ? 0 : list.count !== undefined ? list.count : list.length !== undefined ? list.length : 0
    }

    readonly property var days: region && region.days ? region.days : null
    readonly property var entries: region && region.entries ? region.entries : null
    readonly property int dayCount: countOf(days)
    readonly property int leadingBlanks: region && region.leadingBlanks !== undefined ? Number(region.leadingBlanks) : 0
    readonly property int selectedDay: region && region.selectedDay !== undefined ? Number(region.selectedDay) : 0
    readonly property var grid: CalendarLayout.grid(width, gridHeight, dayCount, leadingBlanks)
    readonly property real gridWidth: 7 * grid.cellWidth + 6 * CalendarLayout.cellGap
    readonly property real gridColumnHeight: weekdayRow.height + 10 + grid.cellsHeight
    readonly property alias dayPanel: panel
    readonly property alias cells: cellRepeater

    implicitHeight: 34 + 18 + body.height

    Item {
        id: header
        objectName: "monthHeader"
        width: view.width
        height: 34

        Text {
            objectName: "monthTitle"
            width: Math.max(header.width - previousPill.width - nextPill.width - 20, 0)
            height: 34
            text: view.textOf("title")
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: 800
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CalendarPill {
            id: previousPill
            objectName: "previousPill"
            x: nextPill.x - 10 - width
            label: "Previous"
            icon: "back"
            focusGroup: view.regionIndex
            focusIndex: 0
            onChosen: view.monthChosen(view.textOf("previousMonth"))
        }
        CalendarPill {
            id: nextPill
            objectName: "nextPill"
            x: header.width - width
            label: "Next"
            icon: "forward"
            focusGroup: view.regionIndex
            focusIndex: 1
            onChosen: view.monthChosen(view.textOf("nextMonth"))
        }
    }

    Item {
        id: body
        objectName: "body"
        y: 34 + 18
        width: view.width
        height: view.grid.panelBelow ? view.gridColumnHeight + 20 + panel.height : Math.max(view.gridColumnHeight, 240)

        Item {
            id: gridColumn
            objectName: "gridColumn"
            width: view.gridWidth
            height: view.gridColumnHeight

            Row {
                id: weekdayRow
                spacing: CalendarLayout.cellGap
                Repeater {
                    model: CalendarLayout.weekdays
                    delegate: CalendarWeekdayLabel {
                        required property string modelData
                        weekday: modelData
                        width: view.grid.cellWidth
                    }
                }
            }

            Item {
                id: cellBlock
                objectName: "cellBlock"
                y: weekdayRow.height + 10
                width: view.gridWidth
                height: view.grid.cellsHeight

                Repeater {
                    id: cellRepeater
                    model: view.days
                    delegate: CalendarDayCell {
                        required property int index
                        required property var model
                        objectName: "day" + index
                        day: model
                        dayIndex: index
                        focusGroup: view.regionIndex
                        leadingBlanks: view.leadingBlanks
                        selectedDay: view.selectedDay
                        cellWidth: view.grid.cellWidth
                        cellHeight: view.grid.cellHeight
                        onChosen: view.dayChosen(index)
                    }
                }
            }
        }

        CalendarDayPanel {
            id: panel
            objectName: "dayPanel"
            x: view.grid.panelBelow ? 0 : view.width - width
            y: view.grid.panelBelow ? view.gridColumnHeight + 20 : 0
            width: view.grid.panelWidth
            // Beside the grid: the body's height, written out so that neither reads the other
            // while the panel moves between below and beside.
            height: view.grid.panelBelow ? implicitHeight : Math.max(view.gridColumnHeight, 240)
            region: view.region
            days: view.days
            entries: view.entries
            selectedDay: view.selectedDay
            focusGroup: view.regionIndex
            firstEntryRow: CalendarLayout.entryFocusRow(view.dayCount, view.leadingBlanks, 0)
            onEntryChosen: (index) => view.entryChosen(index)
        }
    }
}
