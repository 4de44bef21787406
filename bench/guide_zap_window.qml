// The zap benchmark's window: the player's video filling a 1280 x 800 window, as the player view
// shows a channel (the video drawn straight into the frame, waiting a moment for a new file's
// first picture as the player's own view does).
import QtQuick
import Nortavine

Window {
    width: 1280
    height: 800
    visible: true
    color: "#FF0B0C10"

    VideoView {
        anchors.fill: parent
        waitsForPicture: true
    }
}
