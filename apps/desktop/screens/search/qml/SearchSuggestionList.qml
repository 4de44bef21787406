import QtQuick
import Nortavine

// The list under the keys: the heading ("RECENT SEARCHES" while the query is empty, else
// "SUGGESTIONS"), then one row per text, 40 high and 4 apart. The heading stays; the rows scroll
// inside the room the column leaves them (`room`: from the list's top to the column's bottom),
// so they never run off the window, and the focused row is kept in view. A row's activation is
// `chosen(text)`.
Item {
    id: list
    objectName: "searchSuggestionList"

    property string query: ""
    property int section: 0
    // The rows' texts, in order.
    property var rows: []
    // The height left to the list in the column.
    property real room: 0
    signal chosen(string text)

    readonly property int count: rows ? rows.length : 0
    readonly property real viewHeight: SearchRules.rowsViewHeight(room, count)
    readonly property string heading: SearchRules.heading(query)
    readonly property string iconName: SearchRules.rowIcon(query)
    readonly property alias view: view
    // The row holding the keyboard focus; -1 = none.
    property int focusedIndex: -1

    implicitHeight: SearchRules.headingHeight + SearchRules.rowSpacing + viewHeight
    height: implicitHeight

    function rowAt(i) { return i >= 0 && i < repeater.count ? repeater.itemAt(i) : null }

    // Scrolls the rows so that row `i` shows whole.
    function showRow(i) {
        view.contentY = SearchRules.rowsScroll(view.contentY, list.viewHeight, list.count, i)
    }

    onViewHeightChanged: showRow(focusedIndex)
    onCountChanged: showRow(focusedIndex)

    Text {
        objectName: "heading"
        width: list.width
        height: SearchRules.headingHeight
        verticalAlignment: Text.AlignVCenter
        text: list.heading
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        color: Theme.textMuted
        Accessible.role: Accessible.Heading
        Accessible.name: list.heading
    }

    Flickable {
        id: view
        objectName: "rowsView"
        y: SearchRules.headingHeight + SearchRules.rowSpacing
        width: list.width
        height: list.viewHeight
        contentWidth: width
        contentHeight: SearchRules.rowsHeight(list.count)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Arrow keys move the controller's focus position, never the view.
        interactive: contentHeight > height

        Column {
            id: column
            width: view.width
            spacing: SearchRules.rowSpacing

            Repeater {
                id: repeater
                model: list.rows
                delegate: SearchSuggestionRow {
                    required property int index
                    required property var modelData
                    width: column.width
                    label: String(modelData)
                    itemIndex: index
                    section: list.section
                    iconName: list.iconName
                    onActivated: list.chosen(label)
                    onActiveFocusChanged: {
                        if (activeFocus) {
                            list.focusedIndex = index
                            list.showRow(index)
                        } else if (list.focusedIndex === index) {
                            list.focusedIndex = -1
                        }
                    }
                }
            }
        }
    }
}
