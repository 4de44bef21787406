import QtQuick
import Nortavine

// The guide's left column, 210 wide: the channel search field (42), the heading "CATEGORIES" (28)
// and the category list, 8 apart. The list fills the rest of the column but is never taller than
// its rows (40 high, 2 apart); below a short list the column stays empty. The row whose id is the
// region's `selectedCategory` is marked; a row activated by Return, Space, a click or the
// accessibility action raises the page's `selectCategory(id)`, the marked one too: the mark moves
// only when the new region arrives. Row r is the focus position (1, r, 0). The list is virtual:
// a focused row it has not made yet is brought into view first, whole and with the 4 px margin
// (`GuideSideRules.categoryRowReveal`), so it can take the focus; and it scrolls to keep the
// shown focus highlight in view (`GuideLayout.listScroll`).
// On a page too narrow for the column (`page.categoriesFolded`) the column spans the lower area:
// the search field and the category chooser stand side by side in the bar over the grid, and
// the heading and the list open in a panel under the chooser (`GuideSideRules.chooserPanel`),
// drawn over the grid. While the list is closed the chooser holds the keyboard focus for the
// category rows; Return or Space on it open the list at the region's category, Back closes it
// and a category chosen closes it, the focus back on the chooser each time; the focus leaving
// the rows closes it too. The keys that the page-wide focus map would send astray there are
// the page's `foldedStep`.
Item {
    id: column
    objectName: "guideCategoryColumn"

    property Item page: null

    readonly property var categories: page ? page.categories : null
    readonly property int categoryCount: page ? page.countOf(categories) : 0
    readonly property string selectedId: page && page.region && page.region.selectedCategory !== undefined
                                         ? String(page.region.selectedCategory) : ""
    readonly property alias searchField: search
    readonly property alias list: list
    // The category row the focus position names while keys are in use; -1 for none.
    readonly property int focusedRow: FocusState.keyboardActive && FocusState.zone === "content"
                                      && FocusState.focusGroup === 1 && FocusState.focusIndex === 0
                                      ? FocusState.focusRow : -1
    // Set while focusNamedRow places a row it brings in.
    property bool revealing: false
    // The folded column: the chooser in the bar, and whether its list is open.
    readonly property bool folded: !!page && page.categoriesFolded === true
    property bool listOpen: false
    readonly property bool listShown: !folded || listOpen
    readonly property var panel: GuideSideRules.chooserPanel(column.width, column.height,
                                                             page && page.frame ? page.frame.chooserWidth : 0,
                                                             categoryCount)
    readonly property alias chooser: chooser
    // The region's category's row (0 when it is not listed).
    readonly property int selectedRow: {
        for (let i = 0; i < categoryCount; ++i)
            if (GuideSideRules.categorySelected(String(categoryAt(i).id), selectedId))
                return i
        return 0
    }

    implicitWidth: 210
    implicitHeight: GuideSideRules.categoryListY + GuideSideRules.categoryContentHeight(categoryCount)

    function categoryAt(row) {
        const data = page ? page.rowOf(categories, row) : ({})
        return data ? data : ({})
    }

    // The row the focus position names takes the keyboard focus: one the list has not made yet
    // is brought into view first, and rows made again (another count) take it once they are in
    // the list (a delegate is not in the window yet when it completes). A row brought in is
    // scrolled to from its index (the list only estimates where a row it has not made lies, and
    // its own "contain" would leave it flush with the edge); it may take the focus as it is made,
    // before the list has placed it, so once placed it reports itself again.
    function focusNamedRow() {
        const row = column.focusedRow
        if (column.folded && !column.listOpen) {
            if (row >= 0)
                chooser.takeFocus()
            return
        }
        if (row < 0 || row >= list.count)
            return
        let brought = false
        if (list.itemAtIndex(row) === null) {
            const target = GuideSideRules.categoryRowReveal(list.contentY - list.originY, list.height,
                                                            GuideSideRules.categoryContentHeight(column.categoryCount), row)
            column.revealing = true
            try {
                if (target !== undefined && target !== null && !isNaN(target))
                    list.contentY = target + list.originY
                list.forceLayout()
            } finally {
                column.revealing = false
            }
            brought = true
        }
        const item = list.itemAtIndex(row)
        if (!item)
            return
        if (!item.focusScope.activeFocus)
            item.takeFocus()
        else if (brought)
            item.reportFocus()
    }
    onFocusedRowChanged: {
        // The focus left the rows (or keys are no longer in use): the folded list closes.
        if (column.focusedRow < 0)
            column.listOpen = false
        focusNamedRow()
    }

    // Whether a point of `item` lies on the folded chooser or its open list (the rest of the page
    // closes the list when pressed).
    function holdsPoint(item, x, y) {
        for (const part of [chooser, panelBox]) {
            const at = item.mapToItem(part, x, y)
            if (part.visible && at.x >= 0 && at.y >= 0 && at.x < part.width && at.y < part.height)
                return true
        }
        return false
    }

    function openList() {
        column.listOpen = true
        Qt.callLater(column.focusNamedRow)
    }
    function closeList() {
        column.listOpen = false
        if (column.focusedRow >= 0)
            chooser.takeFocus()
    }
    onListOpenChanged: if (!listOpen && column.focusedRow >= 0) chooser.takeFocus()
    onFoldedChanged: {
        column.listOpen = false
        Qt.callLater(column.focusNamedRow)
    }

    // The folded column's keys on the chooser and in its list (the search field has its own).
    Keys.onPressed: (event) => {
        event.accepted = false
        if (!column.folded || !column.page || FocusState.focusGroup !== 1)
            return
        const step = column.page.foldedStep(event, column.listOpen)
        if (step === "pass")
            return
        event.accepted = true
        if (step === "open")
            column.openList()
        else if (step === "close")
            column.closeList()
    }

    // Not while a row is brought in (see focusNamedRow): it may report itself as it is made,
    // before the list has placed it, and does again once placed.
    function followFocus() {
        if (column.revealing)
            return
        const at = list.mapToItem(null, 0, 0)
        const target = GuideLayout.listScroll(list.contentY - list.originY, at.x, at.y, list.width, list.height,
                                              list.contentHeight, FocusState.shownX, FocusState.shownY,
                                              FocusState.shownHeight)
        if (target === undefined || target === null || isNaN(target))
            return
        list.contentY = target + list.originY
    }
    Connections {
        target: FocusState
        function onShownSerialChanged() { column.followFocus() }
    }

    GuideSearchField {
        id: search
        page: column.page
        x: 0
        y: 0
        width: column.folded ? column.page.frame.searchWidth : column.width
    }

    GuideCategoryChooser {
        id: chooser
        objectName: "guideCategoryChooser"
        visible: column.folded
        x: column.width - width
        y: 0
        width: column.page && column.page.frame ? column.page.frame.chooserWidth : 0
        label: column.categoryCount > 0 ? String(column.categoryAt(column.selectedRow).label || "") : "Categories"
        open: column.listOpen
        onClicked: (wasOpen) => column.listOpen = !wasOpen
    }

    // The folded list's panel, over the grid; it takes the pointer inside it.
    Rectangle {
        id: panelBox
        objectName: "categoryPanel"
        visible: column.folded && column.listOpen
        x: column.panel.x
        y: column.panel.y
        width: column.panel.width
        height: column.panel.height
        radius: 12
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.tint14
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    Text {
        objectName: "heading"
        visible: column.listShown
        x: column.folded ? column.panel.listX + 14 : 0
        y: column.folded ? column.panel.headingY : 42 + 8
        width: column.folded ? Math.max(column.panel.listWidth - 14, 0) : column.width
        height: 28
        text: "CATEGORIES"
        font.pixelSize: 11
        font.weight: 700
        font.letterSpacing: 1.2
        color: Theme.textMuted
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        Accessible.role: Accessible.StaticText
        Accessible.name: "CATEGORIES"
    }

    ListView {
        id: list
        objectName: "categoryList"
        visible: column.listShown
        x: column.folded ? column.panel.listX : 0
        y: column.folded ? column.panel.listY : GuideSideRules.categoryListY
        width: column.folded ? column.panel.listWidth : Math.min(column.width, 210)
        height: column.folded ? column.panel.listHeight : GuideSideRules.categoryListHeight(column.height, column.categoryCount)
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        // The focus engine moves the focus between the rows: the list must not take the arrows
        // itself (it would hand the keys to a row's outside, away from the ring and Return).
        keyNavigationEnabled: false
        // One delegate per row, reading its category from the page: a new region with as many
        // categories keeps the rows (and the focus in them); another count makes them again.
        model: column.categoryCount
        onCountChanged: Qt.callLater(column.focusNamedRow)

        delegate: GuideCategoryRow {
            required property int index
            // Guarded: while the page is dropped its rows may be asked once more.
            readonly property var category: column && column.page ? column.categoryAt(index) : ({})
            readonly property string categoryId: textOf(category ? category.id : "")
            function textOf(value) { return value === undefined || value === null ? "" : String(value) }
            objectName: "categoryRow" + index
            width: list.width
            label: textOf(category ? category.label : "")
            count: category ? Number(category.count) || 0 : 0
            selected: column ? GuideSideRules.categorySelected(categoryId, column.selectedId) : false
            // Folded, the rows take the focus only while their list is open (the chooser holds it else).
            focusRequest: column ? column.listShown && column.focusedRow === index : false
            onActivated: {
                if (!column || !column.page)
                    return
                column.page.selectCategory(categoryId)
                if (column.folded)
                    column.closeList()
            }
        }
    }
}
