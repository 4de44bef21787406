import QtQuick
import Nortavine

// The filter chips of a browse page: one row of chips per filter of the region, stacked 14 apart;
// captions and chips start 48 in, and a strip too long for the page runs to the section's edges. The chips of filter f take the focus positions zone
// "content", (region, f, option), as the focus map counts them; a choice goes to the host as
// (filter id, option id).
Item {
    id: chipsRow

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    readonly property var filters: region && region.filterRows ? region.filterRows : null

    implicitHeight: column.implicitHeight

    function choose(filterId, optionId) {
        if (chipsRow.host && chipsRow.regionIndex >= 0) chipsRow.host.choosePageOption(filterId, optionId)
    }

    Column {
        id: column
        width: chipsRow.width
        spacing: 14

        Repeater {
            model: chipsRow.filters
            delegate: FilterChipGroup {
                id: group
                required property int index
                required property var model
                objectName: "filter" + index
                width: column.width
                filter: ({ id: model.id, label: model.label, selectedId: model.selectedId,
                           selectedIndex: model.selectedIndex, options: model.options })
                focusGroup: chipsRow.regionIndex
                groupIndex: index
                onChosen: (optionId) => chipsRow.choose(String(group.model.id), optionId)
            }
        }
    }
}
