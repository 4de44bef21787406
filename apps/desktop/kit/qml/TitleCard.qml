import QtQuick
import Nortavine

// The body every title card shares: a rounded artwork frame that lifts and casts a shadow while
// highlighted, its ring, the title and subtitle under it, and the pieces on the artwork (title
// placeholder or picture, progress bar, badge, marker). The record, the size following the
// owner's target, the highlight and lift, and the keys, pointer and long press are CardBody's;
// the poster card of a row and the grid card are this body with their own sizes, focus position
// and callbacks.
//
// A page shows a hundred cards at rest and one highlighted: a resting card is a few items, and
// what only some cards show (the shadow and ring of the highlighted one, driven by the animated
// `lift`, the placeholder, decorations, the owner's cover) is made while it shows.
CardBody {
    id: body

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: body.activated()

    // What most cards show none of, made by the card only while some of it shows: the highlight
    // while the card is highlighted or settling back, the progress bar, badge and marker, and the
    // owner's cover. A resting card holds nothing of these, not even an empty loader.
    extras: Component {
        Item {
            // The shadow under the frame, and the focus ring with its glow over the artwork (drawn
            // in the frame, under the progress bar, badge and marker).
            Loader {
                objectName: "highlight"
                active: body.lift > 0
                visible: !body.coverShown
                y: body.frameY + 12 * body.lift
                width: body.cardWidth
                height: body.artHeight
                sourceComponent: Item {
                    // The shadow is painted once at its full blur and fades in with the lift,
                    // rather than painted anew at each step of the lift.
                    SoftShadow {
                        objectName: "shadow"
                        width: body.cardWidth
                        height: body.artHeight
                        radius: Theme.length12
                        color: "#99000000"
                        blur: 24
                        opacity: body.lift
                    }
                    Rectangle {
                        objectName: "ring"
                        parent: frame
                        z: 1
                        width: body.cardWidth
                        height: body.artHeight
                        radius: Theme.length12
                        color: Qt.rgba(1, 1, 1, 0.05 * body.lift)
                        // The accent ring marks the one card chosen: the focused card while keys
                        // are in use, the pointed one otherwise. A card the resting pointer lies on
                        // while keys are in use lifts with a plain ring, so two cards never both
                        // look chosen.
                        border.width: body.highlighted ? 2 : 1
                        border.color: body.isPointed ? Theme.accent : body.highlighted ? "#40FFFFFF" : "#14FFFFFF"
                    }
                }
            }
            // The progress bar, badge and marker over the artwork (in the frame, over the ring),
            // each made only for the cards that carry it.
            Loader {
                objectName: "progressBar"
                parent: frame
                z: 2
                active: body.progress > 0
                sourceComponent: CardProgressBar { card: body; areaWidth: body.cardWidth; areaHeight: body.artHeight }
            }
            Loader {
                objectName: "badge"
                parent: frame
                z: 2
                active: body.badge !== ""
                sourceComponent: CardBadge { card: body }
            }
            Loader {
                objectName: "marker"
                parent: frame
                z: 2
                active: body.marker !== ""
                sourceComponent: CardMarkerButton { card: body; areaWidth: body.cardWidth }
            }
            // The owner's cover (the featured card), in place of the frame and captions.
            Loader {
                objectName: "cover"
                active: body.coverShown && body.cover !== null
                sourceComponent: body.cover
            }
        }
    }

    // The artwork frame. While the card has no picture (a grid scrolled faster than its pictures
    // come) or shows a fitted logo, it is the card's fill: the skin's raised surface down to its
    // surface, with the resting 1 px edge (a plain rectangle's gradient, not a shape: a page makes
    // a hundred cards at once). A title's picture comes rounded and edged by the picture provider:
    // then the frame draws nothing.
    // A picture that cannot be had (no longer held and its server out of reach, as offline) counts
    // as not come: the fill and the title show, never an empty frame.
    readonly property bool pictureShown: body.hasImage && artwork.status !== Image.Error

    Rectangle {
        id: frame
        objectName: "frame"
        readonly property bool filled: !body.pictureShown || body.nonTitle
        visible: !body.coverShown
        y: body.frameY
        width: body.cardWidth
        height: body.artHeight
        radius: Theme.length12
        // The gradient paints the fill; the colour only decides, with the edge, whether the
        // frame draws at all.
        color: filled ? Theme.surface : "transparent"
        border.width: filled ? 1 : 0
        border.color: "#14FFFFFF"
        gradient: filled ? fillGradient : undefined

        Gradient {
            id: fillGradient
            GradientStop { position: 0; color: Theme.surfaceRaised }
            GradientStop { position: 1; color: Theme.surface }
        }

        // No clip here: a clip per card splits the page's drawing into a batch per card. The
        // pieces keep inside the artwork themselves (the picture comes cut to the card, the
        // placeholder's lines are limited, the progress fill stops at the card's edge).
        //
        // The title over the fill while the picture has not arrived.
        Loader {
            objectName: "placeholder"
            active: !body.pictureShown
            sourceComponent: CardTitlePlaceholder {
                card: body
                areaWidth: body.cardWidth
                areaHeight: body.artHeight
            }
        }
        CardArtwork {
            id: artwork
            objectName: "artwork"
            card: body
            areaWidth: body.cardWidth
            areaHeight: body.artHeight
        }
    }
    Text {
        objectName: "titleLine"
        visible: !body.coverShown
        x: 2
        y: body.artHeight + 18
        width: body.cardWidth - 4
        text: body.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 600
        color: body.highlighted ? Theme.text : Shared.restingCaption
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Text {
        objectName: "subtitleLine"
        visible: !body.coverShown
        x: 2
        y: body.artHeight + 38
        width: body.cardWidth - 4
        text: body.subtitle
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.textMuted
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
