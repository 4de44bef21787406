import QtQuick
import Nortavine

// One poster mark of a day cell: a 2:3 poster (a square picture, a team's logo, whole in the
// middle; its title as small text when it has none), drawn as a small stack of cards with a count
// badge when it stands for several entries of one title. Decoration only: the day cell is the
// element that is focused and read aloud.
Item {
    id: mark

    // {poster, title, count, hasPoster}
    property var record: null
    property real markWidth: 0
    property real markHeight: 0

    readonly property int count: record && record.count !== undefined ? Number(record.count) : 0
    readonly property bool hasPoster: !!(record && record.hasPoster) && String(record.poster) !== ""
    readonly property string title: record && record.title !== undefined ? String(record.title) : ""
    readonly property int layers: CalendarLayout.stackLayers(count)

    width: markWidth
    height: markHeight

    // The card edges behind the mark, the farthest first.
    Repeater {
        model: mark.layers
        delegate: Rectangle {
            required property int index
            objectName: "stackLayer" + index
            x: (mark.layers - index) * 4
            y: -(mark.layers - index) * 4
            width: mark.width
            height: mark.height
            radius: 6
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.bg
        }
    }

    SoftShadow {
        anchors.fill: frame
        radius: 6
        blur: 6
        color: "#80000000"
    }

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        radius: 6
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.bg
        clip: true

        Image {
            objectName: "poster"
            visible: mark.hasPoster
            anchors.fill: parent
            source: mark.hasPoster ? String(mark.record.poster) + "?corner=6" : ""
            // A team logo is shown whole; a poster fills the mark.
            fillMode: CalendarLayout.pictureWhole(sourceSize.width, sourceSize.height) ? Image.PreserveAspectFit
                                                                                           : Image.PreserveAspectCrop
            asynchronous: true
            cache: true
        }

        Text {
            objectName: "fallbackTitle"
            visible: !mark.hasPoster
            x: 4
            width: Math.max(mark.width - 8, 0)
            y: (mark.height - implicitHeight) / 2
            text: mark.title
            textFormat: Text.PlainText
            font.pixelSize: 9
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // "×3" over the mark's lower right corner, 4 past its edges.
    Rectangle {
        objectName: "countBadge"
        visible: mark.count > 1
        width: badgeText.implicitWidth + 10
        height: 18
        x: mark.width - width + 4
        y: mark.height - 18 + 4
        radius: 9
        color: Theme.accent
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: CalendarLayout.markBadge(mark.count)
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: 700
            color: Theme.accentText
        }
    }
}
