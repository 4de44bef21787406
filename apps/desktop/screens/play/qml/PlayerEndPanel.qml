import QtQuick
import Nortavine

// What shows when playback has finished or failed, over a scrim on the last picture: "Finished"
// or "Playback stopped", a line under it (the next episode's name, the player's error sentence, or
// the title), and its buttons: the next episode first when one can be played, then "Close player".
// The overlay's `endChoice` is the selected button; the keys move it and choose it, a click
// chooses at once.
Item {
    id: panel

    property Item overlay: null

    readonly property bool ended: overlay.status === "ended"
    readonly property string heading: ended ? "Finished" : "Playback stopped"
    readonly property string line: !ended ? overlay.errorText
                                 : overlay.nextAvailable ? (overlay.nextLine !== "" ? overlay.nextLine : overlay.nextLabel)
                                 : overlay.mediaTitle
    readonly property alias box: box

    Rectangle {
        objectName: "endScrim"
        anchors.fill: parent
        color: "#A6000000"
    }

    SoftShadow {
        x: box.x
        y: box.y + 16
        width: box.width
        height: box.height
        radius: box.radius
        blur: 40
        color: "#B3000000"
    }

    Rectangle {
        id: box
        objectName: "endBox"
        width: Math.min(620, panel.width - 64)
        height: column.height + 72
        x: (panel.width - width) / 2
        // A little above the middle, clear of the control bar.
        y: Math.max(16, (panel.height - height) / 2 - 40)
        radius: 22
        color: "#F2121419"
        border.width: 1
        border.color: "#14FFFFFF"
        Accessible.role: Accessible.Dialog
        Accessible.name: panel.heading

        // Clicks between the buttons stay in the panel.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 40
            y: 36
            width: box.width - 80
            spacing: 12

            Text {
                objectName: "endHeading"
                width: parent.width
                text: panel.heading
                font.pixelSize: 34
                font.weight: Font.ExtraBold
                color: Theme.text
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "endLine"
                width: parent.width
                visible: text !== ""
                text: panel.line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                font.pixelSize: 18
                lineHeight: 1.15
                color: panel.ended ? Theme.text : Theme.textMuted
            }
            Item { width: 1; height: 12 }
            Flow {
                width: parent.width
                spacing: 14

                PlayerEndButton {
                    objectName: "nextButton"
                    visible: panel.overlay.nextAvailable
                    text: "Play next episode"
                    icon: "play"
                    selected: panel.overlay.endChoice === 0
                    onActivated: { panel.overlay.pointerUsed(); panel.overlay.nextEpisode() }
                }
                PlayerEndButton {
                    objectName: "closeButton"
                    text: "Close player"
                    icon: "close"
                    selected: panel.overlay.endChoice === 1 || !panel.overlay.nextAvailable
                    onActivated: { panel.overlay.pointerUsed(); panel.overlay.close() }
                }
            }
        }
    }

    component PlayerEndButton: Item {
        id: endButton
        property string text: ""
        property string icon: ""
        property bool selected: false
        signal activated()

        width: Math.max(200, buttonRow.width + 48)
        height: 56
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: endButton.activated()

        AccentFill {
            anchors.fill: parent
            radius: height / 2
            visible: endButton.selected
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            visible: !endButton.selected
            color: endTouch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
            border.width: 1
            border.color: "#14FFFFFF"
        }
        Rectangle {
            objectName: "focusRing"
            x: -4
            y: -4
            width: parent.width + 8
            height: parent.height + 8
            radius: height / 2
            color: "transparent"
            border.width: 3
            border.color: Theme.text
            visible: endButton.selected && FocusState.keyboardActive && panel.overlay.keyHolder === "endPanel"
        }
        Row {
            id: buttonRow
            anchors.centerIn: parent
            spacing: 10
            IconGlyph {
                anchors.verticalCenter: parent.verticalCenter
                name: endButton.icon
                size: 20
                strokeWidth: 2.2
                color: endButton.selected ? Theme.accentText : Theme.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: endButton.text
                font.pixelSize: 18
                font.weight: Font.Bold
                color: endButton.selected ? Theme.accentText : Theme.text
            }
        }
        MouseArea {
            id: endTouch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: endButton.activated()
        }
    }
}
