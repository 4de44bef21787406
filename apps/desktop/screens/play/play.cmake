# Playing: the source picker over the window (its rows, the empty state, the link field and "Open
# file…"), the file chooser over the picker, and everything over playing video (spinner, top bar,
# control bar, end panel, skip button, track menu, channel banner and switcher). The rules without
# Qt: the playback preferences, links, the picker's rows, message and cursor, opening the source
# list and what its answer starts, the file chooser's listing, start folder and keys, what a key
# does over playing video, the overlay's record and arithmetic (core). The controller's part, the
# chooser's rows, and the PickerKeys, FileChooserKeys and PlayerKeys singletons (Qt).
list(APPEND desktop_core_sources screens/play/core/playback.hpp screens/play/core/playback.cpp
  screens/play/core/source_list.hpp screens/play/core/source_list.cpp
  screens/play/core/picker_cursor.hpp screens/play/core/picker_cursor.cpp
  screens/play/core/player_keys.hpp screens/play/core/player_keys.cpp
  screens/play/core/player_view.hpp screens/play/core/player_view.cpp
  screens/play/core/player_overlay_layout.hpp screens/play/core/player_overlay_layout.cpp
  screens/play/core/file_chooser.hpp screens/play/core/file_chooser.cpp)
list(APPEND desktop_core_libs nortavine_text)
list(APPEND desktop_core_tests screens/play/tests/core/playback_test.cpp screens/play/tests/core/source_list_test.cpp
  screens/play/tests/core/picker_cursor_test.cpp screens/play/tests/core/player_keys_test.cpp
  screens/play/tests/core/player_view_test.cpp screens/play/tests/core/player_overlay_layout_test.cpp
  screens/play/tests/core/file_chooser_test.cpp)
list(APPEND desktop_ui_sources screens/play/play_screen.hpp screens/play/play_sources.cpp screens/play/play_player.cpp screens/play/play_live.cpp
  screens/play/play_file_chooser.cpp screens/play/file_chooser_rows.hpp screens/play/file_chooser_rows.cpp
  screens/play/picker_keys_global.hpp screens/play/picker_keys_global.cpp
  screens/play/file_chooser_keys_global.hpp screens/play/file_chooser_keys_global.cpp
  screens/play/player_keys_global.hpp screens/play/player_keys_global.cpp)
list(APPEND desktop_qml_files
  screens/play/qml/SourcePicker.qml
  screens/play/qml/SourceRow.qml
  screens/play/qml/SourceRowChip.qml
  screens/play/qml/SourceRowDownload.qml
  screens/play/qml/SourcePickerButton.qml
  screens/play/qml/SourcePickerLinkField.qml
  screens/play/qml/SourcePickerSpinner.qml
  screens/play/qml/FileChooser.qml
  screens/play/qml/FileChooserRow.qml
  screens/play/qml/PlayerOverlay.qml
  screens/play/qml/PlayerSpinner.qml
  screens/play/qml/PlayerTopBar.qml
  screens/play/qml/PlayerControlBar.qml
  screens/play/qml/PlayerControlButton.qml
  screens/play/qml/PlayerSeekBar.qml
  screens/play/qml/PlayerEndPanel.qml
  screens/play/qml/PlayerSkipButton.qml
  screens/play/qml/PlayerChannelBanner.qml
  screens/play/qml/PlayerTrackMenu.qml
  screens/play/qml/PlayerChannelSwitcher.qml
  screens/play/qml/PlayerMoonGlyph.qml
)
list(APPEND desktop_scenario_tests screens/play/tests/player_scenarios_test.cpp)
list(APPEND desktop_model_tests screens/play/tests/file_chooser_rows_test.cpp)
