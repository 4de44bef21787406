import QtQuick
import Nortavine

// One member of the cast: a round photo (or a person icon on the raised surface while there is
// none), the name on up to two lines and the character on one, centred in a 100-wide column.
// The photo comes cut to the circle by the picture provider. Display only.
Item {
    id: card
    property string name: ""
    property string role: ""
    property url photo: ""
    property bool hasPhoto: false

    width: 100
    height: 150
    implicitWidth: 100
    implicitHeight: 88 + 6 + nameText.height + 6 + roleText.height

    Rectangle {
        id: ring
        objectName: "avatar"
        x: 6
        width: 88
        height: 88
        radius: 44
        color: Theme.surfaceRaised
        border.width: 2
        border.color: "#14FFFFFF"

        Loader {
            objectName: "photoSlot"
            active: card.hasPhoto && String(card.photo) !== ""
            anchors.fill: parent
            sourceComponent: Image {
                objectName: "photo"
                source: String(card.photo) + "?corner=44"
                sourceSize.width: 88
                sourceSize.height: 88
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                smooth: true
                Accessible.role: Accessible.Graphic
            }
        }
        Loader {
            objectName: "iconSlot"
            active: !card.hasPhoto || String(card.photo) === ""
            x: 28
            y: 28
            sourceComponent: IconGlyph {
                objectName: "personIcon"
                name: "user"
                size: 32
                color: Theme.textMuted
            }
        }
    }

    Text {
        id: nameText
        objectName: "castName"
        y: 88 + 6
        width: 100
        height: Math.min(implicitHeight, 34)
        text: card.name
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        font.weight: 600
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: roleText
        objectName: "castRole"
        y: nameText.y + nameText.height + 6
        width: 100
        text: card.role
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.textMuted
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
