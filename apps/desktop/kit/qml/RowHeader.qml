import QtQuick
import Nortavine

// The heading line of a section that is not a card row: one line of title, as a content row
// heads its cards, elided at the end.
Item {
    id: header
    property string title: ""

    implicitHeight: label.implicitHeight

    Text {
        id: label
        objectName: "headerTitle"
        width: header.width
        height: header.height
        text: header.title
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: 700
        font.letterSpacing: -0.2
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
