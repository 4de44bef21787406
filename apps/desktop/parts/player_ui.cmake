# Everything over playing video: spinner, top bar, control bar, end panel, skip button, track
# menu, channel banner and switcher.
list(APPEND desktop_qml_files ui/PlayerOverlay.qml)
# The overlay's arithmetic without Qt: where its side lists scroll, the seek and volume bars.
list(APPEND desktop_core_sources core/player_overlay_layout.hpp core/player_overlay_layout.cpp)
list(APPEND desktop_core_tests tests/core/player_overlay_layout_test.cpp)
# The player's key, menu and idle rules handed to the overlay (the singleton `PlayerKeys`), and the
# overlay's parts.
list(APPEND desktop_ui_sources src/player_keys_global.hpp src/player_keys_global.cpp)
list(APPEND desktop_qml_files ui/PlayerSpinner.qml ui/PlayerTopBar.qml ui/PlayerControlBar.qml ui/PlayerControlButton.qml
                              ui/PlayerSeekBar.qml ui/PlayerEndPanel.qml ui/PlayerSkipButton.qml ui/PlayerChannelBanner.qml
                              ui/PlayerTrackMenu.qml ui/PlayerChannelSwitcher.qml ui/PlayerMoonGlyph.qml)
