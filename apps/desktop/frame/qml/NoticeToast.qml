import QtQuick
import Nortavine

// The one-line notice: a pill centred near the bottom of the window, or beside the focus ring
// when the ring stands there. Purely visual: no focus, no
// keys, no pointer input, so everything passes through to what lies below.
Item {
    id: toast
    property string text: ""
    property real windowWidth: 0
    property real windowHeight: 0

    // The message on one line, then wrapped in a column of at most 540.
    readonly property real lineWidth: measure.implicitWidth
    readonly property real cardWidth: Math.min(lineWidth + 56, 600)
    readonly property real cardHeight: label.implicitHeight + 28

    Text {
        id: measure
        visible: false
        text: toast.text
        textFormat: Text.PlainText
        font: label.font
    }

    SoftShadow {
        x: card.x
        y: card.y + 10
        width: card.width
        height: card.height
        radius: Theme.radiusPill
        blur: 30
        color: "#A0000000"
    }

    Rectangle {
        id: card
        objectName: "noticeCard"
        x: (toast.windowWidth - width) / 2
        // Near the bottom, off the focus ring when the ring stands there (the field an unlock
        // went on to): the card never hides where the keys are.
        y: FocusState.noticeCardY(toast.windowHeight, height, FocusState.keyboardActive, FocusState.shownY,
                                  FocusState.shownHeight)
        width: toast.cardWidth
        height: toast.cardHeight
        radius: Math.min(Theme.radiusPill, width / 2, height / 2)
        color: "#F21B1E26"
        border.width: 1
        border.color: "#14FFFFFF"
        Accessible.role: Accessible.StaticText
        Accessible.name: toast.text

        Text {
            id: label
            objectName: "noticeText"
            width: Math.min(toast.lineWidth, 540)
            x: (card.width - width) / 2
            y: (card.height - height) / 2
            text: toast.text
            textFormat: Text.PlainText
            font.family: "Inter"
            font.pixelSize: 14
            font.weight: 500
            color: Theme.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
