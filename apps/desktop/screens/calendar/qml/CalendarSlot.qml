import QtQuick
import Nortavine

// The calendar page: the page's heading, its option row (the view choice, when region 0 is a
// filters region before the calendar), the page's notices sent before the calendar, the month
// view and the notices sent after it, stacked with 32 above, 16 between and 24 below, 48 in from
// both sides. The notices are the page host's notice pieces and take no focus; the month leaves
// them room. A page taller than the host scrolls, keeping the focused element in view as the page
// list does, and on to the end from the month's last row, so the notices below come into view.
// Passes the view's requests to the host: a month as the page option ("month", value), a day as
// focusContentRow(region, day), an entry as activateCard(region, entry).
Item {
    id: slot

    property Item host: null

    readonly property int calendarIndex: host ? host.calendarIndex : -1
    readonly property var region: host && calendarIndex >= 0 ? (host.sections.revision, host.sections.regionAt(calendarIndex)) : ({})
    readonly property var firstRegion: host ? (host.sections.revision, host.sections.regionAt(0)) : ({})
    readonly property string title: host ? host.pageTitle : ""
    readonly property bool optionRowShown: calendarIndex === 1 && firstRegion && firstRegion.kind === "filters"
    // The page's region kinds, and which of its regions are drawn as notices around the month:
    // {before, after}, region indices.
    readonly property var regionKinds: host ? (host.sections.revision, kindsOf(host.sections)) : []
    readonly property var notices: CalendarLayout.notices(regionKinds, calendarIndex)
    readonly property alias view: monthView
    readonly property alias scroller: page

    function kindsOf(sections) {
        const kinds = []
        for (let i = 0; i < sections.regionCount; ++i) kinds.push(String(sections.regionAt(i).kind || ""))
        return kinds
    }
    function regionOf(index) { return host ? (host.sections.revision, host.sections.regionAt(index)) : ({}) }

    // The page's notices at one place around the month: the regions `indices`, 16 apart.
    component NoticeBlock: Column {
        id: block
        property var indices: []
        property string namePrefix
        visible: indices.length > 0
        spacing: 16

        Repeater {
            model: block.indices.length
            NoticeRegion {
                objectName: block.namePrefix + index
                host: slot.host
                regionIndex: block.indices[index]
                region: slot.regionOf(regionIndex)
                width: block.width
            }
        }
    }

    Flickable {
        id: page
        objectName: "calendarScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32 + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        NumberAnimation {
            id: scrolling
            target: page
            property: "contentY"
            duration: 280
            easing.type: Easing.Bezier
            easing.bezierCurve: Shared.easeOutCurve
        }

        Column {
            id: column
            y: 32
            width: page.width
            spacing: 16

            Text {
                objectName: "pageHeading"
                visible: slot.title !== ""
                x: 48
                width: Math.max(column.width - 96, 0)
                text: slot.title
                textFormat: Text.PlainText
                font.pixelSize: 34
                font.weight: 800
                font.letterSpacing: -0.8
                color: Theme.text
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            FilterChipsRow {
                objectName: "optionRow"
                visible: slot.optionRowShown
                width: column.width
                host: slot.host
                regionIndex: 0
                region: slot.optionRowShown ? slot.firstRegion : ({})
            }

            NoticeBlock {
                id: noticesBefore
                objectName: "noticesBefore"
                width: column.width
                indices: slot.notices.before
                namePrefix: "noticeBefore"
            }

            CalendarView {
                id: monthView
                objectName: "calendarView"
                x: 48
                width: Math.max(column.width - 96, 0)
                height: implicitHeight
                region: slot.region
                regionIndex: slot.calendarIndex
                gridHeight: CalendarLayout.areaHeight(slot.height, slot.title !== "", slot.calendarIndex,
                                                      noticesBefore.height, noticesAfter.height)
                onMonthChosen: (value) => { if (slot.host) slot.host.choosePageOption("month", value) }
                onDayChosen: (index) => { if (slot.host && slot.calendarIndex >= 0) slot.host.focusContentRow(slot.calendarIndex, index) }
                onEntryChosen: (index) => { if (slot.host && slot.calendarIndex >= 0) slot.host.activateCard(slot.calendarIndex, index) }
            }

            NoticeBlock {
                id: noticesAfter
                objectName: "noticesAfter"
                width: column.width
                indices: slot.notices.after
                namePrefix: "noticeAfter"
            }
        }
    }
    PageScrollBar { flickable: page }

    // The focused element stays in view: its top 90 below the top, its bottom 40 above the bottom;
    // focus on the chrome or the option row returns the page to its top, focus on the month's last
    // row goes on towards the end while notices follow the month.
    function followFocus() {
        const atTop = FocusState.zone === "nav" || (FocusState.zone === "content" && FocusState.focusGroup === 0 && slot.calendarIndex === 1)
        const inMonth = FocusState.zone === "content" && FocusState.focusGroup === slot.calendarIndex
        const toEnd = inMonth && CalendarLayout.revealsEnd(FocusState.focusRow, monthView.dayCount, monthView.leadingBlanks,
                                                           monthView.countOf(monthView.entries), monthView.grid.panelBelow,
                                                           slot.notices.after.length > 0)
        const top = page.mapToItem(null, 0, 0).y
        const target = CalendarLayout.scrollTarget(atTop, toEnd, page.contentY, 0, Math.max(page.contentHeight - page.height, 0),
                                                   top, page.height, FocusState.shownY, FocusState.shownHeight)
        if (target === undefined || Math.abs(target - page.contentY) < 0.5) return
        scrolling.stop()
        scrolling.to = target
        scrolling.start()
    }
    Connections {
        target: FocusState
        function onShownSerialChanged() { slot.followFocus() }
    }
}
