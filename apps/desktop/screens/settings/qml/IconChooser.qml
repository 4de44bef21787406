import QtQuick
import Nortavine

// The Edit User page's icon chooser: "CHOOSE AN ICON", a card with the account icons in rows of
// eight (SettingsState.avatarRows: rows of {cells of {avatar, color}, firstIndex}, an array or a
// list model), and the hint. Picking a tile raises `picked` with its icon; the page shows it and
// saves it with the name. The tile of `shownIcon` wears the white ring. The arrows move the focus
// from tile to tile (`requestFocus`: the tile of that index takes it). On a page too narrow for
// eight 84-pixel tiles the tiles shrink, so the eight columns stay inside the card.
Column {
    id: chooser

    property var rows: null
    property string shownIcon: ""
    signal picked(string icon)

    property int focusIndex: 0
    property int focusRequest: 0

    readonly property int rowCount: listCount(rows)
    readonly property var lastRow: rowCount > 0 ? listAt(rows, rowCount - 1) : null
    readonly property int iconCount: EditUserRules.iconCount(rowCount, lastRow ? Number(lastRow.firstIndex) : 0,
                                                             lastRow ? listCount(lastRow.cells) : 0)
    readonly property var metrics: EditUserRules.gridMetrics(width - 12)

    // An array is read by index; a list model (count, get) is used as the repeater's model, so its
    // rows update in place.
    function isArrayLike(list) { return !!list && (Array.isArray(list) || typeof list.length === "number") }
    function listCount(list) {
        if (!list) return 0
        if (isArrayLike(list)) return list.length
        if (typeof list.count === "number") return list.count
        return 0
    }
    function listAt(list, i) {
        if (!list || i < 0) return null
        if (typeof list.get === "function") return list.get(i)
        return list[i]
    }
    function modelOf(list) { return isArrayLike(list) || !list ? listCount(list) : list }
    function requestFocus(index) {
        focusIndex = index
        focusRequest = Shared.nextCount(focusRequest)
    }

    spacing: 10

    Text {
        objectName: "heading"
        width: chooser.width
        text: EditUserRules.iconHeading
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 700
        font.letterSpacing: 1.2
        color: Theme.textMuted
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: card
        objectName: "gridCard"
        width: chooser.width
        height: block.height + 12
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18

        Column {
            id: block
            objectName: "rows"
            x: 6
            y: 6
            width: card.width - 12
            topPadding: 6
            bottomPadding: 6
            spacing: chooser.metrics.rowSpacing

            Repeater {
                model: chooser.modelOf(chooser.rows)
                delegate: Row {
                    id: gridRow
                    required property int index
                    required property var model
                    readonly property var row: chooser.isArrayLike(chooser.rows) ? chooser.rows[index] : model
                    readonly property var cells: row ? row.cells : null
                    readonly property int firstIndex: row ? Number(row.firstIndex) : 0
                    objectName: "row" + index
                    spacing: chooser.metrics.spacing

                    Repeater {
                        model: chooser.modelOf(gridRow.cells)
                        delegate: IconChooserCell {
                            id: gridCell
                            required property int index
                            required property var model
                            readonly property var entry: chooser.isArrayLike(gridRow.cells) ? gridRow.cells[index] : model
                            objectName: "cell" + gridIndex
                            icon: entry && entry.avatar !== undefined ? String(entry.avatar) : ""
                            tileColor: entry && entry.color !== undefined ? entry.color : "transparent"
                            gridIndex: gridRow.firstIndex + index
                            iconCount: chooser.iconCount
                            selected: icon !== "" && icon === chooser.shownIcon
                            size: chooser.metrics.cell
                            emojiSize: chooser.metrics.emojiSize
                            onPicked: (icon) => chooser.picked(icon)
                            onFocusRequested: (target) => chooser.requestFocus(target)

                            Connections {
                                target: chooser
                                function onFocusRequestChanged() {
                                    if (chooser.focusIndex === gridCell.gridIndex) gridCell.forceActiveFocus()
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "hint"
        width: chooser.width
        text: EditUserRules.iconHint
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.textMuted
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
