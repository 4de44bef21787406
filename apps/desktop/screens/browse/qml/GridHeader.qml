import QtQuick
import Nortavine

// The title above a card grid.
Item {
    id: header
    property string title: ""

    implicitHeight: label.implicitHeight

    Text {
        id: label
        width: header.width
        text: header.title
        textFormat: Text.PlainText
        font.family: "Inter"
        font.pixelSize: 20
        font.weight: 700
        font.letterSpacing: -0.2
        color: Theme.text
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
