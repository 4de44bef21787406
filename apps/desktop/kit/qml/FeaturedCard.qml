import QtQuick
import Nortavine

// The previewed card of a row, drawn over its poster card: a 16:9 picture over a panel with the
// title, the kind line, two lines of overview and a "Play Now" pill. While its item plays behind
// the window (`noBackdrop`) the picture area is see-through and the card keeps PreviewArea on it,
// from the moment it is made and wherever the card moves. Input stays with the poster card.
Item {
    id: featured
    // The hero record shown (a map with the record's names).
    property var item: ({})
    property real cardWidth: 0
    property real cardHeight: 0
    // The width the card ends at once its growth is over.
    property real restWidth: cardWidth
    property bool showFocus: false

    signal play()

    readonly property string itemTitle: item && item.title !== undefined ? String(item.title) : ""
    readonly property string kindLine: item && item.meta !== undefined ? String(item.meta) : ""
    readonly property string overview: item && item.overview !== undefined ? String(item.overview) : ""
    readonly property bool live: !!item && !!item.noBackdrop
    readonly property bool hasBackdrop: !!item && !!item.backdropLoaded
    readonly property real backdropHeight: cardWidth * 9 / 16
    readonly property real panelHeight: cardHeight - backdropHeight

    width: cardWidth
    height: cardHeight

    Accessible.role: Accessible.StaticText
    Accessible.name: itemTitle + " preview"

    function publish() {
        const corner = mapToItem(null, 0, 0)
        CardLayout.publishFeaturedPreview(live, corner.x, corner.y, cardWidth)
    }

    // Made while its item already plays: the video needs its place now, and again once the list
    // has placed the new card.
    Component.onCompleted: {
        publish()
        Later.call(featured, featured.publish)
    }
    onLiveChanged: publish()
    onCardWidthChanged: publish()
    // Scrolling the row or the page moves the card: follow it frame by frame while live.
    Connections {
        target: featured.Window.window
        enabled: featured.live
        function onAfterAnimating() { featured.publish() }
    }

    Rectangle {
        objectName: "backdropArea"
        width: featured.cardWidth
        height: featured.backdropHeight
        color: featured.live ? "#00000000" : Theme.surfaceRaised
        border.width: 1
        border.color: "#14FFFFFF"

        Loader {
            active: !featured.live && featured.hasBackdrop
            sourceComponent: Image {
                objectName: "backdrop"
                width: featured.cardWidth
                height: featured.backdropHeight
                source: featured.item.backdrop || ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                // Decoded once at the width the card grows to, not at every step of its growth.
                sourceSize.width: Math.ceil(featured.restWidth)
                sourceSize.height: Math.ceil(featured.restWidth * 9 / 16)
                Accessible.role: Accessible.Graphic
            }
        }
    }

    Rectangle {
        objectName: "panel"
        y: featured.backdropHeight
        width: featured.cardWidth
        height: featured.panelHeight
        color: Theme.surfaceRaised
        radius: Theme.length12

        // The panel's top meets the picture square: only its lower corners are rounded.
        Rectangle {
            width: parent.width
            height: Math.min(Theme.length12, parent.height)
            color: Theme.surfaceRaised
        }

        Column {
            x: 14
            y: 14
            width: featured.cardWidth - 28
            spacing: 8

            Text {
                objectName: "featuredTitle"
                width: parent.width
                text: featured.itemTitle
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: 800
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "featuredKind"
                width: parent.width
                text: featured.kindLine
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "featuredOverview"
                width: parent.width
                height: 38
                text: featured.overview
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                color: Theme.text
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                width: parent.width
                height: 42

                Rectangle {
                    objectName: "playPill"
                    width: 142
                    height: 42
                    radius: Theme.radiusPill
                    color: Theme.text
                    border.color: Theme.accent
                    border.width: featured.showFocus ? 2 : 0
                    Accessible.role: Accessible.Button
                    Accessible.name: "Play " + featured.itemTitle
                    Accessible.onPressAction: featured.play()

                    IconGlyph {
                        x: 18
                        y: 12
                        name: "play"
                        size: 18
                        color: Theme.bg
                    }
                    Text {
                        x: 44
                        width: 142 - 44 - 18
                        height: 42
                        text: "Play Now"
                        font.pixelSize: 14
                        font.weight: 700
                        color: Theme.bg
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
