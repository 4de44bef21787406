import QtQuick
import Nortavine

// One day of the month grid: its number in a round badge (filled with the accent on today), and
// along its bottom edge a poster mark for each title that has something that day, as many as fit
// side by side, and "+N" for the entries of the rest. The selected
// day is tinted and edged in the accent; the keyboard-focused day gets a text-coloured edge.
// Takes the keyboard focus when the focus position names it and reports its rectangle; Return,
// Space, a click or the accessible action raise `chosen`. Other keys go on to the page.
Item {
    id: cell

    // {label, marks, entryCount, gameCount, day, today}
    property var day: null
    property int dayIndex: 0
    property int focusGroup: -1
    property int leadingBlanks: 0
    property int selectedDay: -1
    property real cellWidth: 60
    property real cellHeight: 84

    signal chosen()

    readonly property var place: CalendarLayout.cellPlace(dayIndex, leadingBlanks, cellWidth, cellHeight)
    readonly property int dayNumber: day && day.day !== undefined ? Number(day.day) : 0
    readonly property int entryCount: day && day.entryCount !== undefined ? Number(day.entryCount) : 0
    readonly property int gameCount: day && day.gameCount !== undefined ? Number(day.gameCount) : 0
    readonly property bool today: !!(day && day.today)
    readonly property var marks: day && day.marks ? day.marks : []
    readonly property int markCount: !marks ? 0 : marks.length !== undefined ? marks.length : marks.count !== undefined ? marks.count : 0
    readonly property bool selected: dayIndex === selectedDay
    readonly property bool hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive
    readonly property string label: CalendarLayout.dayLabel(dayNumber, entryCount, gameCount)
    readonly property var markSize: CalendarLayout.markSize(cellHeight)
    readonly property var markCounts: {
        const counts = []
        for (let i = 0; i < markCount; ++i) {
            const mark = marks.get !== undefined ? marks.get(i) : marks[i]
            counts.push(mark && mark.count !== undefined ? Number(mark.count) : 1)
        }
        return counts
    }
    readonly property var markRow: CalendarLayout.markRow(cellWidth, markSize.width, markCounts)
    readonly property real markY: cellHeight - markSize.height - 8
    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content" && focusGroup >= 0
                                      && FocusState.focusGroup === focusGroup && FocusState.focusRow === place.focusRow
                                      && FocusState.focusIndex === place.focusColumn

    x: place.x
    y: place.y
    width: cellWidth
    height: cellHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: cell.chosen()

    Keys.onPressed: (event) => Shared.handleActivationKey(event, cell.chosen)
    onRequestedChanged: if (requested) forceActiveFocus()
    Component.onCompleted: if (requested) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, height)
    }

    Rectangle {
        objectName: "frame"
        anchors.fill: parent
        radius: 12
        color: cell.selected ? Shared.withAlpha(Theme.accent, 0.16) : cell.hovered ? "#24FFFFFF" : Theme.surface
        border.width: cell.ringShown || cell.selected ? 2 : 1
        border.color: cell.ringShown ? Theme.text : cell.selected ? Theme.accent : "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            cell.forceActiveFocus()
            cell.chosen()
        }
    }

    Rectangle {
        objectName: "badge"
        // Over the card edges a stacked mark draws above itself in a short cell.
        z: 1
        x: 6
        y: 6
        width: 26
        height: 26
        radius: 13
        color: cell.today ? Theme.accent : "#00000000"
        Text {
            objectName: "dayNumber"
            anchors.centerIn: parent
            text: String(cell.dayNumber)
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded
            font.weight: cell.today || cell.entryCount >= 1 ? 700 : 500
            color: cell.today ? Theme.accentText : cell.entryCount < 1 ? Theme.textMuted : Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Repeater {
        model: cell.marks
        delegate: CalendarDayMark {
            required property int index
            // A list of maps (the app's) or a list model (a nested ListModel)
            required property var model
            objectName: "mark" + index
            record: model.modelData !== undefined ? model.modelData : model
            markWidth: cell.markSize.width
            markHeight: cell.markSize.height
            visible: index < cell.markRow.x.length
            x: visible ? cell.markRow.x[index] : 0
            y: cell.markY
        }
    }

    // "+N": the entries of the marks there is no room for, after the last mark shown.
    Rectangle {
        objectName: "moreMarks"
        visible: cell.markRow.more !== ""
        x: cell.markRow.moreX
        width: cell.markRow.moreWidth
        height: 18
        y: cell.markY + (cell.markSize.height - height) / 2
        radius: 9
        color: Theme.surfaceRaised
        border.width: 1
        border.color: "#24FFFFFF"
        Text {
            anchors.centerIn: parent
            text: cell.markRow.more
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: 700
            color: Theme.text
        }
    }
}
