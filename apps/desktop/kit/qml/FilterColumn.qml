import QtQuick
import Nortavine

// The settings-styled page's filter column, shown while the page's first region is not a settings
// group: one pill per option of every filter of that region (its `filterRows`), group after group
// with no heading, each sending the filter's id and the option's id to the page; the option in
// force (the filter's `selectedId`) is drawn filled. The column scrolls
// inside the room the page gives it and keeps the focused pill in view.
Item {
    id: column

    // Set by the page (its footer slot): the page and its region 0.
    property var page: null
    property var region: null

    readonly property real pageWidth: page ? page.pageWidth : 0
    readonly property real columnWidth: PageStateLayout.filterColumnWidth(pageWidth)
    readonly property var groups: region && region.filterRows !== undefined ? region.filterRows : null
    readonly property alias scroller: scroller
    readonly property alias stack: stack

    // A field of a row that a Repeater hands out: a record map of an array, or a model's roles.
    function field(row, name) {
        if (!row)
            return ""
        const value = row.modelData !== undefined && row.modelData !== null && typeof row.modelData === "object"
                      ? row.modelData[name] : row[name]
        return value === undefined || value === null ? "" : value
    }

    function choose(key, value) {
        if (page)
            page.rowActivated(key, value)
    }

    // Brings a chip that took the focus into the visible part of the column.
    function reveal(item) {
        const top = item.mapToItem(stack, 0, 0).y
        if (top < scroller.contentY)
            scroller.contentY = Math.max(top - 22, 0)
        else if (top + item.height > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(top + item.height + 8 - scroller.height,
                                         Math.max(scroller.contentHeight - scroller.height, 0))
    }

    implicitWidth: columnWidth
    implicitHeight: stack.implicitHeight

    Flickable {
        id: scroller
        objectName: "filterScroller"
        width: column.width
        height: column.height
        clip: true
        // Room for the focus ring on every side.
        leftMargin: 4
        topMargin: 0
        contentWidth: width
        contentHeight: stack.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: stack
            objectName: "filterStack"
            width: column.columnWidth
            topPadding: 22
            bottomPadding: 4

            Repeater {
                model: column.groups
                delegate: Column {
                    id: groupStack
                    required property var model
                    readonly property string key: String(column.field(model, "id"))
                    readonly property string selectedId: String(column.field(model, "selectedId"))
                    readonly property var options: column.field(model, "options")
                    width: column.columnWidth

                    Repeater {
                        model: groupStack.options === "" ? null : groupStack.options
                        delegate: FilterOptionChip {
                            required property var model
                            objectName: "filterChip"
                            columnWidth: column.columnWidth
                            maximumWidth: column.width - 18
                            label: String(column.field(model, "label"))
                            selected: groupStack.selectedId !== "" && String(column.field(model, "id")) === groupStack.selectedId
                            onActivated: column.choose(groupStack.key, String(column.field(model, "id")))
                            onHasFocusChanged: if (hasFocus) column.reveal(this)
                        }
                    }
                }
            }
        }
    }
}
