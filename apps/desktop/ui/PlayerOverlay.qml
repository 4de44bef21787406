import QtQuick
import Nortavine

// Everything over playing video: the loading spinner, the top bar, the control bar, the end
// panel, the skip button, the track menu and the channel banner and switcher. It paints no
// background of its own.
Item {
    id: overlay
    // The root's `playerState` record.
    property var playerState: ({})
    property bool fullscreen: false
    property bool pickerOpen: false
    property int menuCurrent: 0
    property var tracks: []
    property var channels: []
    property int channelIndex: 0
    property string channelText: ""

    signal close()
    signal nextEpisode()
    signal audioMenuOpened()
    signal subtitleMenuOpened()
    signal audioChosen(int row)
    signal subtitleChosen(int row)
    signal seekBy(real seconds)
    signal seekTo(real seconds)
    signal setVolume(real percent)
    signal toggleFullscreen()
    signal toggleNightMode()
    signal togglePause()
    signal channelStep(int step)
    signal channelChosen(int row)

    // Run by the root right after the slot made the overlay: the keys go to the player.
    function start() { forceActiveFocus() }
}
