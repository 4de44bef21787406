import QtQuick
import Nortavine

// The skeleton of For you shown while it loads: a hero block with three text bars at its bottom,
// then three rows of poster-shaped cards, in the skin's surface colours; the page never scrolls and
// cuts off what does not fit. Static shapes; no focus, no keys, nothing for screen readers.
Rectangle {
    id: page

    property Item host: null

    readonly property real heroHeight: PageStateLayout.skeletonHeroHeight(height)
    readonly property alias hero: hero
    function rowAt(i) { return rows.itemAt(i) }

    color: Theme.bg
    clip: true

    Column {
        id: stack
        width: page.width
        spacing: 36

        Item {
            id: hero
            objectName: "hero"
            width: page.width
            height: page.heroHeight

            BrushFill {
                anchors.fill: parent
                brush: Brushes.linearGradient2(0, Brushes.stop(Theme.bg, 0), Brushes.stop(Theme.surface, 1))
            }

            Column {
                id: bars
                objectName: "bars"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 56
                width: page.width
                spacing: 14
                Repeater {
                    model: [420, 260, 520]
                    delegate: PlaceholderBar {
                        required property var modelData
                        barWidth: modelData
                    }
                }
            }
        }

        Repeater {
            id: rows
            model: 3
            delegate: PlaceholderRow {
                width: page.width
            }
        }
    }
}
