import QtQuick
import Nortavine

// The window's slot for the overlay over playing video: bound to the window's properties, its
// requests passed on as the window's signals. The window loads it by its address when the slot is
// first wanted, so neither this file nor what it uses is read before then.
PlayerOverlay {
    required property Shell shell

    width: shell.contentWidth
    height: shell.contentHeight
    playerState: shell.playerState
    fullscreen: shell.fullscreenView
    pickerOpen: shell.sourcePickerOpen
    menuCurrent: shell.playerTracksIndex
    tracks: shell.playerTracks
    channels: shell.liveChannels
    channelIndex: shell.liveChannelIndex
    channelText: shell.liveChannelText

    onClose: shell.closePlayer()
    onNextEpisode: shell.playNextEpisode()
    onAudioMenuOpened: shell.openAudioTracks()
    onSubtitleMenuOpened: shell.openSubtitleTracks()
    onAudioChosen: (row) => shell.chooseAudioTrack(row)
    onSubtitleChosen: (row) => shell.chooseSubtitleTrack(row)
    onSeekBy: (seconds) => shell.seekBy(seconds)
    onSeekTo: (seconds) => shell.seekTo(seconds)
    onSetVolume: (percent) => shell.setVolume(percent)
    onToggleFullscreen: shell.toggleFullscreenView()
    onToggleNightMode: shell.toggleNightMode()
    onTogglePause: shell.togglePause()
    onChannelStep: (step) => shell.liveStepChannel(step)
    onChannelChosen: (row) => shell.liveSelectChannel(row)
    // The overlay still reports its controls while the window is taken down, after `shell` went.
    onControlsChanged: (shown, barHeight, windowHeight) => {
        if (shell) shell.playerControlsChanged(shown, barHeight, windowHeight)
    }
}
