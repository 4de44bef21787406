import QtQuick
import Nortavine

// The body every title card shares: a rounded artwork frame that lifts and casts a shadow while
// highlighted, its ring, the title and subtitle under it, and the pieces on the artwork (title
// placeholder or picture, progress bar, badge, marker). It takes the keyboard focus when
// `focusTarget` turns true, reports its rectangle, and turns Return, Space, Menu, the pointer and
// the 600 ms long press into its signals (the decisions are CardLayout's). The poster card of a
// row and the grid card are this body with their own sizes, focus position and callbacks.
//
// A page shows a hundred cards at rest and one highlighted: a resting card is a few items, and
// what only some cards show (the shadow and ring of the highlighted one, driven by one animated
// `lift`, the placeholder, decorations, the owner's cover) is made while it shows.
Item {
    id: body

    // The card's record (outside text: shown as plain text).
    property string title: ""
    property string subtitle: ""
    property url image: ""
    property bool hasImage: false
    property real progress: 0
    property string badge: ""
    property string marker: ""
    property bool nonTitle: false
    property bool hasMenu: false

    // Sizes: the artwork, and the card the owner wants (the card follows it animated).
    property real artWidth: Theme.posterWidth
    property real artHeight: Theme.posterHeight
    property real targetWidth: artWidth
    property real targetHeight: artHeight + 58
    // The owner shows something else over the card (the featured card): the frame and captions
    // hide, and `cover` is shown in their place.
    property bool coverShown: false
    property Component cover: null
    // The focus position names this body.
    property bool focusTarget: false

    // The shown size follows the target, animated: both sides in one value, so a resting card
    // carries one animation for its size.
    readonly property real cardWidth: shownSize.width
    readonly property real cardHeight: shownSize.height
    property size shownSize: Qt.size(targetWidth, targetHeight)
    Behavior on shownSize { PropertyAnimation { duration: Theme.durationSlow; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    readonly property bool highlighted: touch.containsMouse || (activeFocus && FocusState.keyboardActive)
    readonly property bool isPointed: FocusState.keyboardActive ? activeFocus : touch.containsMouse
    readonly property string label: title + ", " + subtitle
    // 0 at rest, 1 highlighted: the frame rises from 8 to 2, the shadow drops 12 px and blurs
    // 24 px, the ring's glow comes up.
    property real lift: highlighted ? 1 : 0
    Behavior on lift { NumberAnimation { duration: Theme.durationSlow; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    readonly property real frameY: 8 - 6 * lift

    // The press under way (see CardLayout).
    property bool keyPending: false
    property bool longPressArmed: false
    property bool longPressFired: false

    signal activated()
    signal menuRequested()
    signal favouriteClicked()
    signal gainedFocus()
    signal pointedChanged(bool pointed)

    width: cardWidth
    height: cardHeight
    implicitWidth: cardWidth
    implicitHeight: cardHeight

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: body.activated()

    function pressState() {
        return { keyPending: keyPending, armed: longPressArmed, fired: longPressFired }
    }

    function react(reaction) {
        keyPending = reaction.keyPending
        longPressArmed = reaction.armed
        longPressFired = reaction.fired
        if (reaction.clearKeyboard) FocusState.keyboardActive = false
        if (reaction.takeFocus) body.forceActiveFocus()
        if (reaction.menu) body.menuRequested()
        if (reaction.activate) body.activated()
    }

    function reportRect() {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, cardWidth, cardHeight)
    }

    // A key on the card (a held key repeats with `autoRepeat` set); answers whether it is taken.
    function keyPressed(key, autoRepeat) {
        const reaction = CardLayout.keyPressed(pressState(), key, hasMenu, autoRepeat)
        react(reaction)
        return reaction.accepted
    }
    function keyReleased(key) {
        const reaction = CardLayout.keyReleased(pressState(), key)
        react(reaction)
        return reaction.accepted
    }
    Keys.onPressed: (event) => { event.accepted = keyPressed(event.key, event.isAutoRepeat) }
    Keys.onReleased: (event) => { event.accepted = keyReleased(event.key) }

    onFocusTargetChanged: if (focusTarget) forceActiveFocus()
    Component.onCompleted: if (focusTarget) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus) {
            react(CardLayout.focusLost(pressState()))
            return
        }
        gainedFocus()
        // A card just made by its list is placed after it is completed: report once it stands.
        Later.call(body, body.reportRect)
    }
    onCardWidthChanged: reportRect()
    onIsPointedChanged: pointedChanged(isPointed)

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onPressed: (mouse) => {
            if (mouse.button === Qt.LeftButton) body.react(CardLayout.pointer(body.pressState(), "left-press", body.hasMenu))
        }
        onReleased: (mouse) => {
            const event = mouse.button === Qt.LeftButton ? "left-release" : "right-release"
            body.react(CardLayout.pointer(body.pressState(), event, body.hasMenu))
        }
        onPositionChanged: if (pressed) body.react(CardLayout.pointer(body.pressState(), "move", body.hasMenu))
        onCanceled: body.react(CardLayout.pointer(body.pressState(), "cancel", body.hasMenu))
        onClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton) body.react(CardLayout.pointer(body.pressState(), "click", body.hasMenu))
        }
    }

    // What most cards show none of, made only while some of it shows: the highlight while the
    // card is highlighted or settling back, the progress bar, badge and marker, and the owner's
    // cover; and the long press's clock while a press is armed. A page shows a hundred cards at
    // rest, each one Loader short of all of these.
    Loader {
        objectName: "extras"
        active: body.lift > 0 || body.longPressArmed || body.progress > 0 || body.badge !== "" || body.marker !== ""
                || (body.coverShown && body.cover !== null)
        sourceComponent: Item {
            // Made with the press (or running on from it): fires 600 ms after the press is armed.
            Timer {
                interval: 600
                repeat: true
                running: body.longPressArmed
                onTriggered: body.react(CardLayout.longPress(body.pressState(), touch.pressed))
            }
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
                    SoftShadow {
                        width: body.cardWidth
                        height: body.artHeight
                        radius: Theme.length12
                        color: "#99000000"
                        blur: 24 * body.lift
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
            // The progress bar, badge and marker: one piece for the cards that carry any of them.
            Loader {
                objectName: "decorations"
                parent: frame
                z: 2
                active: body.progress > 0 || body.badge !== "" || body.marker !== ""
                sourceComponent: Item {
                    Loader {
                        objectName: "progressBar"
                        active: body.progress > 0
                        sourceComponent: CardProgressBar { card: body; areaWidth: body.cardWidth; areaHeight: body.artHeight }
                    }
                    Loader {
                        objectName: "badge"
                        active: body.badge !== ""
                        sourceComponent: CardBadge { card: body }
                    }
                    Loader {
                        objectName: "marker"
                        active: body.marker !== ""
                        sourceComponent: CardMarkerButton { card: body; areaWidth: body.cardWidth }
                    }
                }
            }
            // The owner's cover (the featured card), in place of the frame and captions.
            Loader {
                objectName: "cover"
                active: body.coverShown && body.cover !== null
                sourceComponent: body.cover
            }
        }
    }

    Item {
        id: frame
        objectName: "frame"
        visible: !body.coverShown
        y: body.frameY
        width: body.cardWidth
        height: body.artHeight

        // No clip here: a clip per card splits the page's drawing into a batch per card. The
        // pieces keep inside the artwork themselves (the picture comes cut to the card, the
        // placeholder's lines are limited, the progress fill stops at the card's edge).
        //
        // The card fill under the title placeholder or a fitted logo, while the card has no
        // picture (a grid scrolled faster than its pictures come); a title's picture comes rounded
        // and edged by the picture provider and needs none.
        Loader {
            objectName: "placeholder"
            active: !body.hasImage || body.nonTitle
            sourceComponent: CardTitlePlaceholder {
                card: body
                areaWidth: body.cardWidth
                areaHeight: body.artHeight
                titleShown: !body.hasImage
            }
        }
        CardArtwork {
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
