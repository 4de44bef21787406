import QtQuick
import Nortavine

// One episode of the selected season: still, code, rating, watched mark, title and overview.
// Return, Space or a click plays it (on release); Menu, a right click or a 600 ms hold opens its
// menu. The decisions are EpisodePress's; the card runs the hold's timer and raises
// `view.playEpisode(index)` or `view.openEpisodeMenu(index)`. It takes the keyboard focus when
// the focus position names it (zone "details", group 2, row 0, its index) and reports its
// 300 x 310 face.
Item {
    id: episodeCard
    property Item view: null
    property int index: -1
    // The episode's roles (rows of `details.episodes`).
    property string label: ""
    property string title: ""
    property string subtitle: ""
    property string overview: ""
    property string released: ""
    property string rating: ""
    property url still: ""
    property bool hasStill: false
    property real progress: 0
    property bool watched: false

    readonly property bool focused: FocusState.keyboardActive && FocusState.zone === "details"
                                    && FocusState.focusGroup === 2 && FocusState.focusRow === 0
                                    && FocusState.focusIndex === index && index >= 0
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive
    readonly property bool highlighted: touch.containsMouse || ringShown
    readonly property string accessibleLabel: "Play " + label + ", " + title
    // The third line: the episode's subtitle, else its release text.
    readonly property string thirdLine: subtitle !== "" ? subtitle : released
    readonly property alias face: face

    // The press under way (see EpisodePress).
    property bool keyHeld: false
    property bool holding: false
    property bool pointerDown: false
    property bool swallowClick: false
    property point pressPoint: Qt.point(0, 0)

    width: 300
    height: 310
    implicitWidth: 300
    implicitHeight: 310
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleLabel
    Accessible.onPressAction: episodeCard.play()

    function play() {
        if (view) view.playEpisode(index)
    }
    function openMenu() {
        if (view) view.openEpisodeMenu(index)
    }

    function pressState() {
        return { keyHeld: keyHeld, holding: holding, pointerDown: pointerDown, swallowClick: swallowClick }
    }

    function react(reaction) {
        const wasHolding = holding
        keyHeld = reaction.keyHeld
        holding = reaction.holding
        pointerDown = reaction.pointerDown
        swallowClick = reaction.swallowClick
        // Each start of the hold is a fresh 600 ms.
        if (holding && !wasHolding) holdTimer.restart()
        else if (!holding) holdTimer.stop()
        if (reaction.clearKeyboard) FocusState.keyboardActive = false
        if (reaction.takeFocus) episodeCard.forceActiveFocus()
        if (reaction.menu) episodeCard.openMenu()
        if (reaction.play) episodeCard.play()
        return reaction.accepted
    }

    function reportRect() {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, 300, 310)
    }

    Keys.onPressed: (event) => { event.accepted = react(EpisodePress.keyPressed(pressState(), event.key, event.isAutoRepeat)) }
    Keys.onReleased: (event) => { event.accepted = react(EpisodePress.keyReleased(pressState(), event.key)) }

    onFocusedChanged: if (focused) forceActiveFocus()
    Component.onCompleted: if (focused) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus) {
            react(EpisodePress.focusLost(pressState()))
            return
        }
        // A card just made by its strip is placed after it is completed: report once it stands.
        Later.call(episodeCard, episodeCard.reportRect)
    }

    Timer {
        id: holdTimer
        objectName: "holdTimer"
        interval: EpisodePress.holdMs
        repeat: false
        onTriggered: episodeCard.react(EpisodePress.holdElapsed(episodeCard.pressState()))
    }

    SoftShadow {
        x: 0
        y: 6
        width: 300
        height: 310
        radius: 18
        blur: 18
        color: "#59000000"
    }

    Rectangle {
        id: face
        objectName: "face"
        width: 300
        height: 310
        radius: 18
        color: episodeCard.highlighted ? "#24FFFFFF" : Theme.surface
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
        border.color: Theme.accent
        border.width: episodeCard.ringShown ? 2 : 0

        MouseArea {
            id: touch
            objectName: "touch"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => {
                if (mouse.button === Qt.LeftButton) {
                    episodeCard.pressPoint = Qt.point(mouse.x, mouse.y)
                    episodeCard.react(EpisodePress.pointer(episodeCard.pressState(), "left-down"))
                } else {
                    episodeCard.react(EpisodePress.pointer(episodeCard.pressState(), "right-down"))
                }
            }
            onReleased: (mouse) => {
                episodeCard.react(EpisodePress.pointer(episodeCard.pressState(), mouse.button === Qt.LeftButton ? "left-up" : "right-up"))
            }
            onPositionChanged: (mouse) => {
                if (pressed && (pressedButtons & Qt.LeftButton))
                    episodeCard.react(EpisodePress.pointerMoved(episodeCard.pressState(), mouse.x - episodeCard.pressPoint.x, mouse.y - episodeCard.pressPoint.y))
            }
            onCanceled: episodeCard.react(EpisodePress.pointer(episodeCard.pressState(), "cancel"))
            onClicked: (mouse) => {
                if (mouse.button === Qt.LeftButton) episodeCard.react(EpisodePress.pointer(episodeCard.pressState(), "click"))
            }
        }

        // The thumbnail frame: the still, the play hint while highlighted, the progress bar.
        Rectangle {
            id: frame
            objectName: "frame"
            x: 12
            y: 12
            width: 276
            height: 155
            radius: 8
            color: Theme.surfaceRaised

            Loader {
                objectName: "still"
                active: episodeCard.hasStill
                sourceComponent: EpisodeStill { card: episodeCard }
            }
            Loader {
                objectName: "playHint"
                active: episodeCard.highlighted
                sourceComponent: EpisodePlayHint {}
            }
            Loader {
                objectName: "progressBar"
                active: episodeCard.progress > 0
                sourceComponent: EpisodeProgressBar { card: episodeCard }
            }
        }

        Column {
            id: texts
            objectName: "texts"
            x: 12
            y: 177
            width: 276
            spacing: 4

            Row {
                id: firstLine
                objectName: "firstLine"
                // As high as the code or the compact rating badge (17), whichever is higher, so the
                // line stands still when a rating lands.
                height: Math.max(codeText.implicitHeight, 17)
                spacing: 10

                Text {
                    id: codeText
                    objectName: "code"
                    height: firstLine.height
                    text: episodeCard.label
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                    font.weight: 700
                    color: Shared.brighten(Theme.accent, 0.35)
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Loader {
                    id: ratingBadge
                    objectName: "rating"
                    active: episodeCard.rating !== ""
                    height: firstLine.height
                    sourceComponent: ImdbBadge {
                        compact: true
                        rating: episodeCard.rating
                        height: firstLine.height
                    }
                }
                Loader {
                    id: watchedBadge
                    objectName: "watched"
                    active: episodeCard.watched
                    height: firstLine.height
                    sourceComponent: EpisodeWatchedBadge { lineHeight: firstLine.height }
                }
            }

            Text {
                objectName: "title"
                width: 276
                text: episodeCard.title
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: 700
                color: Theme.text
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "subtitle"
                width: 276
                text: episodeCard.thirdLine
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "overview"
                width: 276
                height: Math.min(implicitHeight, 36)
                text: episodeCard.overview
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textMuted
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                maximumLineCount: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
