import QtQuick
import Nortavine

// The filter drop-downs of the discover and anime pages: one drop-down per filter of the region,
// side by side in equal shares of the section's width (48 in from both edges), none narrower than
// 160; when they do not all fit the bar scrolls sideways to the focused one. The i-th drop-down's
// focus position is zone "content", (region, 0, i); a choice goes to the host as
// (filter id, option id).
Item {
    id: bar

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    readonly property var filters: region && region.filterRows ? region.filterRows : null
    readonly property int count: !filters ? 0 : filters.length !== undefined ? filters.length
                                                : filters.count !== undefined ? filters.count : 0

    implicitHeight: count > 0 ? 68 : 0

    function choose(filterId, optionId) {
        if (bar.host && bar.regionIndex >= 0) bar.host.choosePageOption(filterId, optionId)
    }

    Flickable {
        id: strip
        objectName: "strip"
        x: 48
        width: Math.max(bar.width - 96, 0)
        height: 68
        contentWidth: FilterLayout.barContentWidth(width, bar.count)
        contentHeight: 68
        interactive: contentWidth > width
        clip: contentWidth > width
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        Behavior on contentX { NumberAnimation { duration: Theme.durationSlow; easing.type: Easing.OutCubic } }

        function show(x, width) {
            contentX = FilterLayout.scrollToShow(contentX, x, width, strip.width, contentWidth, 24)
        }

        Repeater {
            model: bar.filters
            delegate: FilterSelect {
                id: select
                required property int index
                required property var model
                objectName: "filter" + index
                readonly property var cell: FilterLayout.barCell(strip.width, bar.count, index)
                x: cell.x
                width: cell.width
                filter: ({ id: model.id, label: model.label, selectedId: model.selectedId,
                           selectedIndex: model.selectedIndex, options: model.options })
                focusGroup: bar.regionIndex
                focusItem: index
                onOptionChosen: (optionId) => bar.choose(String(select.model.id), optionId)
                onHasFocusChanged: if (hasFocus) strip.show(x, width)
            }
        }
    }
}
