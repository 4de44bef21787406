import QtQuick
import Nortavine

// The phone panel over the whole window while `PhoneInput.shown`: a dimmed window and, in its
// middle, a card with the QR code of the phone page on the left (in a white box, drawn without
// smoothing so every module stays sharp) and, on the right, "USE YOUR PHONE", the form's title,
// what to do, the page address, the status line once the phone has sent something, and "Close".
// The values typed on the phone go to the form's own fields, not here. Escape, Back and Return
// close it, as do Close and a click beside the card; every other key goes on to the window. While
// it is up it keeps the keys. It reads `PhoneInput` and raises only `PhoneInput.closePhone`.
// Over the on-screen keyboard (`TextEntry.open`) the card keeps clear of the band where the
// keyboard shows the field's name and the typed text: under it when it fits there, else above
// it, so the text typed on the phone stays in sight (a window too short for either keeps the whole
// card in it, as low as it goes).
Item {
    id: panel

    readonly property real cardWidth: Math.min(width - 48, 720)
    readonly property real columnWidth: cardWidth - 320
    // The column's own height: its present children and the gaps between them.
    readonly property real columnHeight: column.implicitHeight
    readonly property real cardHeight: 56 + Math.max(236, columnHeight)
    readonly property string instructions: PhoneInput.instructions !== "" ? PhoneInput.instructions
        : "Scan with a phone on the same Wi-Fi and fill in the fields. They appear here as you type. Press Send to TV on the phone, then finish with Save or Sign in here."
    // The keyboard's band to keep clear (none while no keyboard is beneath).
    readonly property bool keepsBandClear: TextEntry.open && TextEntry.fieldBottom > TextEntry.fieldTop
    readonly property real centredY: (height - cardHeight) / 2
    readonly property real cardY: {
        if (!keepsBandClear || centredY >= TextEntry.fieldBottom + 12 || centredY + cardHeight <= TextEntry.fieldTop - 12)
            return centredY
        const below = TextEntry.fieldBottom + 12
        if (below + cardHeight <= height - 12)
            return below
        const above = TextEntry.fieldTop - 12 - cardHeight
        if (above >= 12)
            return above
        // Too short for either: the whole card stays in the window, as low as it goes.
        return Math.max(0, Math.min(below, height - cardHeight))
    }

    readonly property alias card: card
    readonly property alias keyArea: keyArea
    readonly property alias closeButton: closeButton
    readonly property alias qrImage: qrImage

    // Run by the root right after the slot made the panel: the keys come here.
    function start() { keyArea.forceActiveFocus() }

    function close() { PhoneInput.closePhone() }

    // The panel keeps the keys while it is up: an element beneath that takes them (its place
    // named while keys come into use) gives them back on the next turn.
    Timer {
        id: keepKeys
        interval: 0
        onTriggered: if (!keyArea.activeFocus && !closeButton.hasFocus) keyArea.forceActiveFocus()
    }

    // The dimmed window; over the keyboard it leaves the band of the typed text undimmed, so what
    // the phone types reads as clearly as the card.
    Rectangle {
        objectName: "backdrop"
        width: panel.width
        height: panel.keepsBandClear ? Math.max(0, TextEntry.fieldTop - 8) : panel.height
        color: "#CC000000"
    }
    Rectangle {
        objectName: "backdropBelow"
        visible: panel.keepsBandClear
        y: TextEntry.fieldBottom + 8
        width: panel.width
        height: Math.max(0, panel.height - y)
        color: "#CC000000"
    }

    MouseArea {
        objectName: "backdropArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: panel.close()
    }

    Item {
        id: keyArea
        objectName: "phoneKeyArea"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Escape:
            case Qt.Key_Back:
            case Qt.Key_Return:
            case Qt.Key_Enter:
                event.accepted = true
                panel.close()
                return
            }
            event.accepted = false
        }
        onActiveFocusChanged: if (!activeFocus) keepKeys.restart()

        SoftShadow {
            x: card.x
            y: card.y
            width: card.width
            height: card.height
            radius: 24
            blur: 60
            color: "#CC000000"
        }

        Rectangle {
            id: card
            objectName: "phoneCard"
            x: (panel.width - panel.cardWidth) / 2
            y: panel.cardY
            width: panel.cardWidth
            height: panel.cardHeight
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 24

            // A click on the card does nothing and does not reach the backdrop.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
            }

            Rectangle {
                objectName: "qrBox"
                x: 28
                y: 28
                width: 236
                height: 236
                radius: 12
                color: "#FFFFFFFF"

                // Whole modules, never blurred: no smoothing and no mipmaps at any scale.
                Image {
                    id: qrImage
                    objectName: "qrImage"
                    x: 8
                    y: 8
                    width: 220
                    height: 220
                    source: PhoneInput.qrCode
                    fillMode: Image.Stretch
                    smooth: false
                    mipmap: false
                    cache: false
                    asynchronous: false
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "QR code for " + PhoneInput.address
                }
            }

            Item {
                objectName: "textColumn"
                x: 292
                y: 28
                width: panel.columnWidth
                height: panel.cardHeight - 56

                Column {
                    id: column
                    objectName: "column"
                    width: parent.width
                    // Centred when the QR box makes the card taller than the texts need.
                    y: Math.max(0, (parent.height - implicitHeight) / 2)
                    spacing: 12

                    Text {
                        objectName: "kicker"
                        width: column.width
                        text: "USE YOUR PHONE"
                        font.pixelSize: 11
                        font.weight: Font.ExtraBold
                        font.letterSpacing: 1.6
                        color: Theme.brighten(Theme.accent, 0.45)
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    Text {
                        objectName: "heading"
                        width: column.width
                        text: PhoneInput.title
                        textFormat: Text.PlainText
                        font.pixelSize: 24
                        font.weight: Font.ExtraBold
                        color: Theme.text
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    Text {
                        objectName: "instructions"
                        width: column.width
                        text: panel.instructions
                        font.pixelSize: 15
                        color: Theme.textMuted
                        wrapMode: Text.WordWrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    Text {
                        objectName: "address"
                        width: column.width
                        text: PhoneInput.address
                        textFormat: Text.PlainText
                        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                        color: Shared.withAlpha(Theme.textMuted, 0.8)
                        // An address has no spaces: it breaks where it must.
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    Loader {
                        id: statusSlot
                        objectName: "statusSlot"
                        width: column.width
                        active: PhoneInput.status !== ""
                        visible: active
                        sourceComponent: Text {
                            objectName: "status"
                            width: column.width
                            text: PhoneInput.status
                            textFormat: Text.PlainText
                            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                            color: Theme.success
                            wrapMode: Text.WordWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    Item {
                        objectName: "buttonRow"
                        width: column.width
                        height: 42

                        PhoneCloseButton {
                            id: closeButton
                            objectName: "closeButton"
                            // Return on the panel does what Close does, so Close shows the focus while
                            // the panel holds the keys.
                            panelHasKeys: keyArea.activeFocus
                            onClicked: panel.close()
                            onFocusLost: keepKeys.restart()
                        }
                    }
                }
            }
        }
    }
}
