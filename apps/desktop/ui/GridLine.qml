import QtQuick
import Nortavine

// One line of a card grid: `cardCount` cards from `firstCard` of the region's cards, one column
// pitch apart. Each card reads its row of `cards` and follows it when that row changes (its
// picture landing).
Item {
    id: gridLine
    property Item host: null
    property int regionIndex: -1
    property int firstCard: 0
    property int cardCount: 0
    property var cards: null
    // Grows when a card of this line changes.
    property int revision: 0

    implicitHeight: PageLayout.gridLineHeight(Theme.cardScale)
    // A row that changed while the line was being made (a cached picture lands at once) reached no
    // handler yet: read every card again once the line stands.
    Component.onCompleted: revision += 1

    function textOf(row, name) {
        return row && row[name] !== undefined && row[name] !== null ? String(row[name]) : ""
    }

    function cardAt(i) {
        const row = gridLine.cards && gridLine.cards.get ? gridLine.cards.get(i) : null
        return row ? row : ({})
    }

    Connections {
        target: gridLine.cards
        ignoreUnknownSignals: true
        function onDataChanged(topLeft, bottomRight) {
            if (bottomRight.row >= gridLine.firstCard && topLeft.row < gridLine.firstCard + gridLine.cardCount)
                gridLine.revision += 1
        }
    }

    Repeater {
        model: gridLine.cardCount
        GridCard {
            required property int index
            readonly property var row: (gridLine.revision, gridLine.cardAt(gridLine.firstCard + index))
            x: index * PageLayout.gridCardPitch(Theme.cardScale)
            host: gridLine.host
            regionIndex: gridLine.regionIndex
            cardIndex: gridLine.firstCard + index
            cards: gridLine.cards
            title: textOf(row, "title")
            subtitle: textOf(row, "subtitle")
            image: row && row.image !== undefined ? row.image : ""
            hasImage: !!(row && row.hasImage)
            progress: row && row.progress !== undefined ? Number(row.progress) : 0
            badge: textOf(row, "badge")
            marker: textOf(row, "marker")
            nonTitle: !!(row && row.nonTitle)
            hasMenu: !!(row && row.hasMenu)
        }
    }
}
