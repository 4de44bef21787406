import QtQuick
import Nortavine

// One group of the settings-styled page (a row of SettingsGroupPage, made for each setting of the
// current tab): a divider above every group but the first, the header (the setting's label and
// description, while either is not empty), the preview picture when it has one, and its choices
// as a grid of SettingsGroupItem pills: 2 columns below a page width of 900, 3 below 1400, else
// 6; the last row keeps empty cells. Choosing an item asks the page for (setting id, the item's
// value). The setting's record (SettingsItemData) maps onto the group: label -> title,
// description, id -> key, value -> selected, the options' labels -> items (their values are
// sent), hasImage -> preview, image; a setting without options is one item, its own value, never marked.
Item {
    id: section

    property var page: null
    property var entry: null
    property int entryIndex: -1

    function field(record, name) {
        if (!record) return ""
        const value = record.modelData !== undefined && record.modelData !== null && typeof record.modelData === "object"
                      ? record.modelData[name] : record[name]
        return value === undefined || value === null ? "" : value
    }
    function listOf(options) {
        if (!options) return []
        if (options.length !== undefined) return Array.from(options)
        const out = []
        for (let i = 0; i < (options.count || 0); ++i) out.push(options.get(i))
        return out
    }

    readonly property string key: String(field(entry, "id"))
    readonly property string title: String(field(entry, "label"))
    readonly property string description: String(field(entry, "description"))
    readonly property string current: String(field(entry, "value"))
    readonly property bool preview: !!field(entry, "hasImage")
    readonly property var image: field(entry, "image")
    readonly property var options: listOf(field(entry, "options"))
    readonly property var items: options.length > 0 ? options.map(o => String(field(o, "label")))
                                                    : [current !== "" ? current : title]
    readonly property var values: options.length > 0 ? options.map(o => String(field(o, "value"))) : [current]

    readonly property real contentWidth: page ? page.contentWidth : width
    readonly property real pageWidth: page ? page.pageWidth : width
    readonly property int columns: PageStateLayout.settingsGridColumns(pageWidth)
    readonly property int rows: PageStateLayout.settingsGridRows(items.length, columns)
    readonly property real gridWidth: PageStateLayout.settingsGroupWidth(contentWidth)
    readonly property real gap: 8

    readonly property Item divider: dividerLoader.item
    readonly property Item header: headerLoader.item
    readonly property Item previewTile: previewLoader.item
    function tileAt(row, column) {
        const r = rowRepeater.itemAt(row)
        return r ? r.tileAt(column) : null
    }

    function choose(value) { if (page) page.activateRow(key, value) }

    width: parent ? parent.width : 600
    implicitHeight: column.implicitHeight
    height: implicitHeight

    Loader {
        id: dividerLoader
        active: section.entryIndex > 0
        sourceComponent: SettingsGroupDivider { contentWidth: section.contentWidth }
    }

    Column {
        id: column
        width: section.width
        topPadding: 16
        bottomPadding: 16
        spacing: 12

        Loader {
            id: headerLoader
            active: section.title !== "" || section.description !== ""
            visible: active
            sourceComponent: SettingsGroupHeader {
                title: section.title
                description: section.description
                contentWidth: section.contentWidth
            }
        }

        Column {
            id: body
            x: 20
            width: section.gridWidth
            spacing: section.gap

            Loader {
                id: previewLoader
                active: section.preview
                visible: active
                sourceComponent: PreviewTile {
                    objectName: "previewTile"
                    image: section.image
                    title: section.title
                    availableWidth: section.gridWidth
                }
            }

            Repeater {
                id: rowRepeater
                model: section.rows
                delegate: Row {
                    id: gridRow
                    required property int index
                    function tileAt(c) {
                        const cell = cellRepeater.itemAt(c)
                        return cell ? cell.tile : null
                    }
                    spacing: section.gap
                    height: 34
                    Repeater {
                        id: cellRepeater
                        model: section.columns
                        delegate: Item {
                            id: cell
                            required property int index
                            readonly property int itemIndex: PageStateLayout.settingsGridItem(gridRow.index, index, section.columns)
                            readonly property Item tile: tileLoader.item
                            // Each cell at its tile's own width, packed from the start; an empty
                            // one keeps its place at no width.
                            width: tileLoader.item ? tileLoader.item.width : 0
                            height: 34
                            Loader {
                                id: tileLoader
                                active: cell.itemIndex >= 0 && cell.itemIndex < section.items.length
                                sourceComponent: SettingsGroupItem {
                                    row: gridRow.index
                                    column: cell.index
                                    columns: section.columns
                                    cellWidth: 0
                                    items: section.items
                                    values: section.values
                                    current: section.current
                                    marks: section.options.length > 0
                                    onClicked: section.choose(value)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
