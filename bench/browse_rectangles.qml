// The browse benchmark's baseline: the same geometry as the app's page, drawn with plain
// rectangles. `scene` is "grid" (a vertical list of lines of `columns` cards, `titles` cards in
// all) or "home" (a hero, then `rows` rows of `cardsPerRow` cards, each row a horizontal list).
// Nothing is shown until `ready` is set: that is the data arriving.
//
// For you's hero banner is as high as the page, behind the rows: the rows lie over its lower part,
// and its band (where its texts and buttons stand) is the first 339 px of the page. The
// rectangles draw it so: one rectangle the page's size behind the list, whose first entry keeps
// the band's place.
//
// The app's page is not the whole window: its top bar takes the first 68 px and the page's list
// the rest. The same grid is the grid in that place, so the rectangles' list starts under a bar
// drawn as one rectangle with the bar's own gradient (the app's bar also has its labels and
// buttons; they are left out here).
import QtQuick

Window {
    id: root
    width: 1920
    height: 1080
    visible: true
    color: "#FF0B0C10"

    property string scene: "grid"
    property bool ready: false
    property int titles: 2000
    // The app's geometry in a 1920 x 1080 window with the top bar at card scale 1: 12 columns of
    // 123-wide posters 22 apart, a card with its captions 242.5 high, lines 22 apart, a 48 margin,
    // For you's hero band 339 high.
    property int columns: 12
    property int rows: 10
    property int cardsPerRow: 30
    property real cardWidth: 123
    property real cardHeight: 242.5
    property real gap: 22
    property real heroHeight: 339
    property real sideMargin: 48

    function cardColour(i) { return Qt.hsla((i * 0.618034) % 1, 0.5, 0.35, 1) }

    property real barHeight: 68

    Rectangle {
        width: parent.width
        height: root.barHeight
        gradient: Gradient {
            GradientStop { position: 0; color: "#E6000000" }
            GradientStop { position: 1; color: root.color }
        }
    }

    Rectangle {
        visible: root.ready && root.scene === "home"
        y: root.barHeight
        width: parent.width
        height: parent.height - root.barHeight
        color: "#FF1E2A44"
    }

    ListView {
        id: page
        objectName: "page"
        anchors.fill: parent
        anchors.topMargin: root.barHeight
        // Kept out of the bar, as the app's page list is.
        clip: true
        anchors.leftMargin: root.sideMargin
        anchors.rightMargin: root.sideMargin
        spacing: root.gap
        reuseItems: true
        model: !root.ready ? 0 : root.scene === "grid" ? Math.ceil(root.titles / root.columns) : root.rows + 1
        delegate: Loader {
            required property int index
            width: ListView.view.width
            sourceComponent: root.scene === "grid" ? gridLine : index === 0 ? hero : row
            property int line: index
        }
    }

    Component {
        id: gridLine
        Row {
            spacing: root.gap
            Repeater {
                model: Math.min(root.columns, root.titles - parent.parent.line * root.columns)
                Rectangle {
                    required property int index
                    width: root.cardWidth
                    height: root.cardHeight
                    radius: 12
                    color: root.cardColour(parent.parent.line * root.columns + index)
                }
            }
        }
    }

    Component {
        id: hero
        Item {
            width: parent ? parent.width : 0
            height: root.heroHeight
        }
    }

    Component {
        id: row
        Item {
            width: parent ? parent.width : 0
            height: 44 + root.cardHeight
            Rectangle { width: 260; height: 32; color: "#FF2A2F3A" }
            ListView {
                y: 44
                width: parent.width
                height: root.cardHeight
                orientation: ListView.Horizontal
                spacing: root.gap
                model: root.cardsPerRow
                delegate: Rectangle {
                    required property int index
                    width: root.cardWidth
                    height: root.cardHeight
                    radius: 12
                    color: root.cardColour(index)
                }
            }
        }
    }
}
