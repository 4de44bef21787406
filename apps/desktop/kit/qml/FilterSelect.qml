import QtQuick
import Nortavine

// The drop-down of one page filter: a box with the filter's caption, the option in force and a
// chevron; Return, Space or a click opens the list of options under it (above it when only there
// it fits the window). The list keeps the keyboard while it shows: Up, Down, Home and End move
// the highlight, Return and Space choose, Escape and Back close; it closes as well when the
// keyboard focus leaves it or on a press outside it. Choosing an option other than the one in
// force raises `optionChosen` with the option's id.
Item {
    id: select

    // One filter: {id, label, selectedId, selectedIndex, options: [{id, label}]}.
    property var filter: null
    // Its focus position: zone "content", (focusGroup, 0, focusItem).
    property int focusGroup: -1
    property int focusItem: 0

    property bool isOpen: false
    property int highlighted: 0

    signal optionChosen(string optionId)

    readonly property var options: filter && filter.options ? filter.options : null
    readonly property int count: countOf(options)
    readonly property string caption: textOf(filter, "label")
    readonly property string selectedId: textOf(filter, "selectedId")
    readonly property int shownIndex: FilterLayout.clampOptionIndex(filter ? Number(filter.selectedIndex) || 0 : 0, count)
    readonly property string valueLabel: count > 0 ? textOf(optionAt(shownIndex), "label") : ""
    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content"
                                      && FocusState.focusGroup === focusGroup && FocusState.focusRow === 0
                                      && FocusState.focusIndex === focusItem && focusGroup >= 0
    // The box has the keyboard (the bar scrolls it into view).
    readonly property bool hasFocus: box.activeFocus
    readonly property bool lit: (box.activeFocus && FocusState.keyboardActive) || isOpen
    readonly property var optionList: listLoader.item ? listLoader.item.popup : null

    // The options arrive as an array (the app's records) or as a list model (count and get).
    function countOf(list) {
        if (!list) return 0
        if (list.length !== undefined) return list.length
        return list.count !== undefined ? list.count : 0
    }
    function optionAt(i) {
        if (!options || i < 0 || i >= count) return null
        return options.get ? options.get(i) : options[i]
    }
    function textOf(record, name) {
        const v = record ? record[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    function openList() {
        if (count < 1) return
        highlighted = FilterLayout.clampOptionIndex(filter ? Number(filter.selectedIndex) || 0 : 0, count)
        isOpen = true
        FocusState.focusGroup = focusGroup
        FocusState.focusRow = 0
        FocusState.focusIndex = focusItem
        FocusState.zone = "content"
        if (!listLoader.item) listLoader.setSource("FilterSelectList.qml", { select: select })
        const list = listLoader.item.popup
        if (list.opened) list.close()
        const corner = mapToItem(null, 0, 0)
        const windowHeight = Window.window ? Window.window.height : corner.y + 74 + list.height
        list.y = FilterLayout.optionListY(corner.y, windowHeight, list.height)
        list.open()
        listLoader.item.scope.forceActiveFocus()
    }

    function closeList() {
        if (optionList && optionList.opened) optionList.close()
        isOpen = false
        box.forceActiveFocus()
    }

    function choose(index) {
        closeList()
        const option = optionAt(index)
        const id = textOf(option, "id")
        if (FilterLayout.choiceReported(index, count, id, selectedId)) select.optionChosen(id)
    }

    implicitWidth: 160
    implicitHeight: 68
    height: 68

    onRequestedChanged: if (requested && !isOpen) box.forceActiveFocus()
    Component.onCompleted: if (requested && !isOpen) box.forceActiveFocus()

    Rectangle {
        id: box
        objectName: "box"
        width: select.width
        height: 68
        radius: 14
        color: select.lit ? "#24FFFFFF" : Theme.surface
        border.width: select.lit ? 2 : 1
        border.color: select.lit ? Theme.accent : "#14FFFFFF"
        activeFocusOnTab: true

        Accessible.role: Accessible.Button
        Accessible.name: select.caption + ": " + select.valueLabel
        Accessible.onPressAction: select.openList()

        Keys.onPressed: (event) => {
            event.accepted = Shared.isActivation(event)
            if (event.accepted) select.openList()
        }
        onActiveFocusChanged: {
            if (!activeFocus || !FocusState.keyboardActive) return
            const corner = mapToItem(null, 0, 0)
            FocusState.reportFocusRect(corner.x, corner.y, select.width, 68)
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                // A click on the box of an open list closes it.
                if (select.isOpen) {
                    select.closeList()
                } else {
                    box.forceActiveFocus()
                    select.openList()
                }
            }
        }

        Column {
            x: 14
            y: 14
            width: select.width - 28 - 10 - 20
            height: 40
            spacing: 2
            Text {
                objectName: "caption"
                width: parent.width
                text: select.caption
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "value"
                width: parent.width
                text: select.valueLabel
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.weight: 600
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            objectName: "chevron"
            x: select.width - 14 - 20
            y: 14
            width: 20
            height: 40
            text: select.isOpen ? "\u2303" : "\u2304"
            font.pixelSize: 22
            color: Theme.textMuted
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The list of options (FilterSelectList.qml), made at the first opening and kept.
    Loader {
        id: listLoader
        width: select.width
        height: select.height
    }
}
