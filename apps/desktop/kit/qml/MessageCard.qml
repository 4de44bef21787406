import QtQuick
import Nortavine

// The full-page notice: a 460-wide card centred in the area it is given, with a round icon badge,
// a bold title, a message, an optional detail line and an optional action button, with an optional
// second button beside it (the two pills centred together, 12 apart). The embedding component sets
// width and height to its area and handles `action` and `secondAction`.
Item {
    id: card

    property string icon: "info"
    property string title: ""
    property string message: ""
    property string detail: ""
    property string actionLabel: ""
    property string secondLabel: ""
    signal action()
    signal secondAction()

    readonly property real cardWidth: 460
    // The content column's height, which is the card's height.
    readonly property real columnHeight: 36 + 56 + 14 + titleText.height + 14 + messageText.height
                                         + (detailLoader.active ? 14 + detailLoader.height : 0)
                                         + (buttonLoader.active ? 14 + 48 : 0) + 36
    readonly property real cardTop: Math.max((height - columnHeight) / 2, 0)
    readonly property real cardLeft: Math.max((width - cardWidth) / 2, 0)
    // Reached by tests and by the embedding page (to focus the button).
    readonly property alias box: box
    readonly property alias button: buttonLoader.item
    readonly property alias secondButton: secondLoader.item
    readonly property alias detailLine: detailLoader.item

    implicitWidth: cardWidth
    implicitHeight: columnHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + message

    Item {
        id: band
        y: card.cardTop
        width: card.width
        height: card.columnHeight

        RoundedGlow {
            // Drop shadow: blur 40, 16 below the card.
            x: card.cardLeft
            y: 16
            width: card.cardWidth
            height: card.columnHeight
            glowRadius: 20
            cornerRadius: Theme.length18 + glowRadius
            color: "#80000000"
        }

        Rectangle {
            id: box
            objectName: "box"
            x: card.cardLeft
            width: card.cardWidth
            height: card.columnHeight
            color: Theme.surface
            border.width: 1
            border.color: "#14FFFFFF"
            radius: 18

            // The content column: padding 36, cells 14 apart, each at x 36 and 388 wide. Laid out by
            // bindings rather than a positioner, so the card's height is right at once.
            Item {
                id: column
                x: 36
                width: 388
                height: card.columnHeight

                Item {
                    id: badgeRow
                    y: 36
                    objectName: "badgeRow"
                    width: 388
                    height: 56

                    Rectangle {
                        id: badge
                        objectName: "badge"
                        x: 166
                        width: 56
                        height: 56
                        radius: 28
                        color: Shared.withAlpha(Theme.accent, 0.16)

                        IconGlyph {
                            objectName: "badgeIcon"
                            x: 15
                            y: 15
                            name: card.icon
                            size: 26
                            color: Theme.brighten(Theme.accent, 0.3)
                        }
                    }
                }

                Text {
                    id: titleText
                    objectName: "title"
                    y: badgeRow.y + 56 + 14
                    width: 388
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Text {
                    id: messageText
                    objectName: "message"
                    y: titleText.y + titleText.height + 14
                    width: 388
                    text: card.message
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: Theme.textMuted
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Loader {
                    id: detailLoader
                    y: messageText.y + messageText.height + 14
                    width: 388
                    active: card.detail !== ""
                    visible: active
                    sourceComponent: Text {
                        objectName: "detail"
                        width: 388
                        text: card.detail
                        textFormat: Text.PlainText
                        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                        color: Shared.withAlpha(Theme.textMuted, 0.8)
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                // One button fills the slot (its pill centred); with a second, each is as wide as
                // its pill and the pair is centred.
                readonly property bool pair: buttonLoader.active && secondLoader.active && !!buttonLoader.item
                                             && !!secondLoader.item
                readonly property real pairWidth: pair ? buttonLoader.item.pillWidth + 12 + secondLoader.item.pillWidth : 0

                Loader {
                    id: buttonLoader
                    x: column.pair ? Math.max((388 - column.pairWidth) / 2, 0) : 0
                    y: (detailLoader.active ? detailLoader.y + detailLoader.height : messageText.y + messageText.height) + 14
                    width: column.pair ? item.pillWidth : 388
                    height: active ? 48 : 0
                    active: card.actionLabel !== ""
                    visible: active
                    sourceComponent: MessageCardButton {
                        objectName: "actionButton"
                        text: card.actionLabel
                        onClicked: card.action()
                    }
                }

                Loader {
                    id: secondLoader
                    x: buttonLoader.x + buttonLoader.width + 12
                    y: buttonLoader.y
                    width: item ? item.pillWidth : 0
                    height: active ? 48 : 0
                    active: card.actionLabel !== "" && card.secondLabel !== ""
                    visible: active
                    sourceComponent: MessageCardButton {
                        objectName: "secondButton"
                        text: card.secondLabel
                        onClicked: card.secondAction()
                    }
                }
            }
        }
    }
}
