import QtQuick
import Nortavine

// One page filter as chips: its caption in capitals above a strip of one chip per option. The strip
// spans the whole section (as a row of cards does) with the chips `inset` in from its left edge;
// it scrolls sideways when they do not fit, and follows the focused chip, which never comes
// closer to either edge than the inset.
Item {
    id: group

    // {id, label, selectedId, selectedIndex, options: [{id, label}]}
    property var filter: null
    // The chips' focus positions: zone "content", (focusGroup, groupIndex, option).
    property int focusGroup: -1
    property int groupIndex: 0
    // The page margin: where the caption and the first chip start.
    property real inset: 48

    signal chosen(string optionId)

    readonly property var options: filter && filter.options ? filter.options : null
    readonly property int count: !options ? 0 : options.length !== undefined ? options.length
                                                : options.count !== undefined ? options.count : 0
    readonly property string selectedId: textOf(filter, "selectedId")
    readonly property var labels: {
        const out = []
        for (let i = 0; i < count; ++i) out.push(textOf(optionAt(i), "label"))
        return out
    }
    readonly property var layout: FilterLayout.chipStrip(labels.map(l => Math.ceil(metrics.advanceWidth(l))))

    function optionAt(i) {
        if (!options || i < 0 || i >= count) return null
        return options.get ? options.get(i) : options[i]
    }
    function textOf(record, name) {
        const v = record ? record[name] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    implicitHeight: caption.implicitHeight + 8 + 44

    FontMetrics {
        id: metrics
        font.pixelSize: 13 // as the chip label
        font.weight: 600
    }

    Text {
        id: caption
        objectName: "caption"
        x: group.inset
        width: Math.max(group.width - 2 * group.inset, 0)
        text: group.textOf(group.filter, "label").toUpperCase()
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 700
        font.letterSpacing: 1.2
        color: Theme.textMuted
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flickable {
        id: strip
        objectName: "strip"
        y: caption.implicitHeight + 8
        width: group.width
        height: 44
        contentWidth: group.layout.contentWidth + 2 * group.inset
        contentHeight: 44
        interactive: contentWidth > width
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        Behavior on contentX { NumberAnimation { duration: Theme.durationSlow; easing.type: Easing.OutCubic } }

        Repeater {
            model: group.count
            delegate: FilterChip {
                id: chip
                required property int index
                readonly property var cell: index < group.layout.chips.length ? group.layout.chips[index] : ({ x: 0, width: 0 })
                objectName: "chip" + index
                x: group.inset + cell.x
                width: cell.width
                label: group.labels[index] !== undefined ? group.labels[index] : ""
                selected: group.textOf(group.optionAt(index), "id") === group.selectedId
                focusGroup: group.focusGroup
                focusRow: group.groupIndex
                focusIndex: index
                onChosen: group.chosen(group.textOf(group.optionAt(chip.index), "id"))
                onActiveFocusChanged: if (activeFocus)
                    strip.contentX = FilterLayout.scrollToShow(strip.contentX, x, width, strip.width,
                                                               strip.contentWidth, group.inset)
            }
        }
    }
}
