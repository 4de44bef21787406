import QtQuick
import Nortavine

// The player's control bar at the bottom, over a scrim that darkens the picture towards the edge:
// the seek row, then the nine controls in focus order: back 10 seconds, pause / resume, forward
// 30 seconds (the two only for what can seek), the next episode (only when there is one), then on the right the audio menu, the
// subtitle menu, night mode, the volume and full-screen view. In a wide window the track controls
// and the next episode name what they hold; in a narrow one they are icons only.
Item {
    id: bar

    property Item overlay: null
    property bool shown: true
    // The control the keys are on, while the bar holds them (-1 else): the end panel, a menu or
    // the channel switcher over the bar leaves it with no focused control.
    readonly property int keysOn: overlay.keyHolder === "controlBar" ? overlay.focusedControl : -1

    readonly property bool compact: width < 1200
    readonly property real sideMargin: width < 1200 ? 32 : 48
    readonly property alias seekRow: seekRow
    // How high the bar's content stands above its bottom edge, from the top of the seek row: what
    // the subtitles go up to clear while the bar shows.
    readonly property real standingHeight: height - seekRow.y

    // Tall enough for the scrim to be dark under the seek row over a bright picture.
    height: 300
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    function control(index) {
        return [back10, pause, forward30, next, audio, subtitles, night, volume, full][index]
    }

    // Not over the end panel, which darkens the whole picture itself.
    BrushFill {
        anchors.fill: parent
        visible: !bar.overlay.showEndPanel
        brush: Brushes.playerBottomScrim
    }

    PlayerSeekBar {
        id: seekRow
        overlay: bar.overlay
        x: bar.sideMargin
        width: bar.width - 2 * bar.sideMargin
        y: controls.y - 22 - height
    }

    Item {
        id: controls
        x: bar.sideMargin
        width: bar.width - 2 * bar.sideMargin
        height: 64
        y: bar.height - 32 - height

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            PlayerControlButton {
                id: back10
                objectName: "control0"
                index: 0
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.overlay.seekable
                focused: bar.keysOn === index
                icon: "rewind"
                caption: "10"
                accessibleName: "Back 10 seconds"
                onActivated: bar.overlay.clickControl(index)
            }
            PlayerControlButton {
                id: pause
                objectName: "control1"
                index: 1
                anchors.verticalCenter: parent.verticalCenter
                focused: bar.keysOn === index
                primary: true
                icon: bar.overlay.showsPlay ? "play" : "pause"
                accessibleName: bar.overlay.paused ? "Resume" : bar.overlay.showsPlay ? "Play" : "Pause"
                onActivated: bar.overlay.clickControl(index)
            }
            PlayerControlButton {
                id: forward30
                objectName: "control2"
                index: 2
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.overlay.seekable
                focused: bar.keysOn === index
                icon: "skip"
                caption: "30"
                accessibleName: "Forward 30 seconds"
                onActivated: bar.overlay.clickControl(index)
            }
            PlayerControlButton {
                id: next
                objectName: "control3"
                index: 3
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.overlay.hasNext
                focused: bar.keysOn === index
                icon: "forward"
                label: bar.compact ? "" : (bar.overlay.nextLabel !== "" ? bar.overlay.nextLabel : "Next episode")
                accessibleName: bar.overlay.nextLabel !== "" ? bar.overlay.nextLabel : "Next episode"
                onActivated: bar.overlay.clickControl(index)
            }
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            PlayerControlButton {
                id: audio
                objectName: "control4"
                index: 4
                anchors.verticalCenter: parent.verticalCenter
                focused: bar.keysOn === index
                icon: "audio"
                readonly property string trackText: bar.overlay.audioTrack !== "" ? bar.overlay.audioTrack : "Audio"
                label: bar.compact ? "" : trackText
                labelMaxWidth: 180
                accessibleName: "Audio: " + trackText
                onActivated: bar.overlay.clickControl(index)
            }
            PlayerControlButton {
                id: subtitles
                objectName: "control5"
                index: 5
                anchors.verticalCenter: parent.verticalCenter
                focused: bar.keysOn === index
                icon: "subtitles"
                readonly property string trackText: bar.overlay.subtitleTrack !== "" ? bar.overlay.subtitleTrack
                                                                                      : "Subtitles off"
                label: bar.compact ? "" : trackText
                labelMaxWidth: 180
                accessibleName: "Subtitles: " + trackText
                onActivated: bar.overlay.clickControl(index)
            }
            PlayerControlButton {
                id: night
                objectName: "control6"
                index: 6
                anchors.verticalCenter: parent.verticalCenter
                focused: bar.keysOn === index
                moon: true
                toggled: bar.overlay.nightMode
                accessibleName: bar.overlay.nightMode ? "Night mode on" : "Night mode off"
                onActivated: bar.overlay.clickControl(index)
            }
            Item {
                // The volume: its icon, a bar to click or drag, and the level; the wheel steps it by 5,
                // as Up and Down do while it has the keys.
                id: volume
                objectName: "control7"
                readonly property bool focused: bar.keysOn === 7
                readonly property real level: Math.max(0, Math.min(100, bar.overlay.volume))
                anchors.verticalCenter: parent.verticalCenter
                width: volumeRow.width + 36
                height: 56
                Accessible.role: Accessible.Slider
                Accessible.name: "Volume " + Math.round(level)

                BrushFill {
                    anchors.fill: parent
                    radius: height / 2
                    brush: Brushes.playerControlFill(0)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: volume.focused ? "#38FFFFFF" : volumeHover.hovered ? "#24FFFFFF" : "#00FFFFFF"
                    border.width: 1
                    border.color: "#1FFFFFFF"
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
                    visible: volume.focused && FocusState.keyboardActive
                }
                HoverHandler { id: volumeHover }
                WheelHandler {
                    onWheel: (event) => {
                        bar.overlay.pointerUsed()
                        const step = event.angleDelta.y > 0 ? 5 : event.angleDelta.y < 0 ? -5 : 0
                        if (step !== 0) bar.overlay.setVolume(Math.max(0, Math.min(100, volume.level + step)))
                    }
                }

                Row {
                    id: volumeRow
                    anchors.centerIn: parent
                    spacing: 12
                    IconGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "volume"
                        size: 26
                        strokeWidth: 2
                        color: Theme.text
                    }
                    Item {
                        id: volumeBar
                        objectName: "volumeBar"
                        anchors.verticalCenter: parent.verticalCenter
                        width: bar.compact ? 64 : 96
                        height: 24
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 6
                            radius: 3
                            color: "#3DFFFFFF"
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width * volume.level / 100
                            height: 6
                            radius: 3
                            color: Theme.text
                        }
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -10
                            cursorShape: Qt.PointingHandCursor
                            preventStealing: true
                            function setAt(x) { bar.overlay.setVolume(PlayerKeys.volumeAt(x - 10, volumeBar.width)) }
                            onPressed: (mouse) => { bar.overlay.pointerUsed(); setAt(mouse.x) }
                            onPositionChanged: (mouse) => { if (pressed) setAt(mouse.x) }
                        }
                    }
                    Text {
                        objectName: "volumeText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34
                        text: String(Math.round(volume.level))
                        horizontalAlignment: Text.AlignRight
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                }
            }
            PlayerControlButton {
                id: full
                objectName: "control8"
                index: 8
                anchors.verticalCenter: parent.verticalCenter
                focused: bar.keysOn === index
                icon: "fullscreen"
                toggled: bar.overlay.fullscreen
                accessibleName: bar.overlay.fullscreen ? "Leave full screen" : "Full screen"
                onActivated: bar.overlay.clickControl(index)
            }
        }
    }
}
