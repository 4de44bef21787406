import QtQuick
import Nortavine

// One line of a card grid: `cardCount` cards from `firstCard` of the region's cards, one column
// pitch apart. Each card reads its row of `cards` and follows it when that row changes (its
// picture landing): only the cards whose rows changed read theirs again.
Item {
    id: gridLine
    property Item host: null
    property int regionIndex: -1
    property int firstCard: 0
    property int cardCount: 0
    property var cards: null
    // Grows when every card of this line is to read its row again.
    property int revision: 0

    implicitHeight: PageLayout.gridLineHeight(Theme.cardScale)
    // A row that changed while the line was being made (a cached picture lands at once) reached no
    // handler yet: read every card again once the line stands.
    Component.onCompleted: revision += 1

    // Kept by the page list and handed another place, maybe of another page whose cards sit at
    // the same indexes: every card reads its row again and asks for its picture.
    function sectionReused() {
        revision += 1
        for (let i = 0; i < lineCards.count; ++i) {
            const card = lineCards.itemAt(i)
            if (card) card.wantPicture()
        }
    }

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
            const first = Math.max(topLeft.row, gridLine.firstCard)
            const last = Math.min(bottomRight.row, gridLine.firstCard + gridLine.cardCount - 1)
            for (let i = first; i <= last; ++i) {
                const card = lineCards.itemAt(i - gridLine.firstCard)
                if (card) card.revision += 1
            }
        }
    }

    Repeater {
        id: lineCards
        model: gridLine.cardCount
        GridCard {
            required property int index
            // Grows when this card's row changes.
            property int revision: 0
            readonly property var row: (gridLine.revision, revision, gridLine.cardAt(gridLine.firstCard + index))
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
