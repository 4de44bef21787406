import QtQuick
import Nortavine

// The card's fill (the skin's raised surface down to its surface, with the resting 1 px edge) and,
// while its picture has not arrived (`titleShown`), the title as text over it: centred between
// 14 px insets, wrapped, in the muted text colour. A fitted logo is drawn over the fill alone.
Item {
    id: placeholder
    property Item card: null
    property real areaWidth: 0
    property real areaHeight: 0
    property bool titleShown: true

    width: areaWidth
    height: areaHeight

    // A plain rectangle's gradient, not a shape: a page makes a hundred cards at once.
    Rectangle {
        anchors.fill: parent
        radius: Theme.length12
        border.width: 1
        border.color: "#14FFFFFF"
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.surfaceRaised }
            GradientStop { position: 1; color: Theme.surface }
        }
    }

    Text {
        objectName: "placeholderText"
        visible: placeholder.titleShown
        x: 14
        width: Math.max(placeholder.areaWidth - 28, 0)
        y: 14 + Math.max((placeholder.areaHeight - 28 - height) / 2, 0)
        text: placeholder.card ? placeholder.card.title : ""
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        color: Theme.textMuted
        wrapMode: Text.Wrap
        // As many lines as the artwork holds, the last one elided: nothing runs past the card.
        maximumLineCount: Math.max(1, Math.floor((placeholder.areaHeight - 28) / 18))
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
