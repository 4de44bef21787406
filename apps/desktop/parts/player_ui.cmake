# Everything over playing video: spinner, top bar, control bar, end panel, skip button, track
# menu, channel banner and switcher.
list(APPEND desktop_qml_files ui/PlayerOverlay.qml)
