# The Live TV guide: its programme cells on the four-hour minute axis, the time labels, the
# ticks and now line, and the fitting of the preview's video into its box (core).
list(APPEND desktop_core_sources screens/guide/core/guide_records.hpp screens/guide/core/guide_records.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_records_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_layout_global.hpp screens/guide/guide_layout_global.cpp)
list(APPEND desktop_qml_files
  screens/guide/qml/GuidePage.qml
  screens/guide/qml/GuidePreviewPane.qml
  screens/guide/qml/GuidePillButton.qml
  screens/guide/qml/GuideButtonIcon.qml
  screens/guide/qml/GuideTimeBar.qml
  screens/guide/qml/GuideChannelList.qml
  screens/guide/qml/GuideChannelRow.qml
  screens/guide/qml/GuideProgrammeCell.qml
  screens/guide/qml/GuideCategoryColumn.qml
  screens/guide/qml/GuideSearchField.qml
  screens/guide/qml/GuideMoreChannelsButton.qml
  screens/guide/qml/GuideNoticeLine.qml
)
# ---- grid
# The guide grid's looks and the row the channel list brings in for the focus position (core).
list(APPEND desktop_core_sources screens/guide/core/guide_grid.hpp screens/guide/core/guide_grid.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_grid_test.cpp)
list(APPEND desktop_qml_files screens/guide/qml/GuideChannelTile.qml)
# ---- frame
# The page's frame: where its areas sit, the lists' content heights, scrolling to the focus (core).
list(APPEND desktop_core_sources screens/guide/core/guide_layout.hpp screens/guide/core/guide_layout.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_layout_test.cpp)
# ---- side
# The left column (the channel search field, CATEGORIES and the category rows), More channels and
# the notice line: their rules (core) and the GuideSideRules singleton.
list(APPEND desktop_core_sources screens/guide/core/guide_side.hpp screens/guide/core/guide_side.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_side_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_side_rules.hpp screens/guide/guide_side_rules.cpp)
list(APPEND desktop_qml_files screens/guide/qml/GuideCategoryRow.qml)
# Compiled on its own: in a batch it would shift the batches after it, and two rooms' files that
# each keep a helper of the same name would then meet in one.
set_source_files_properties(screens/guide/guide_side_rules.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# ---- preview
# The preview pane's texts and sizes (core), and their singleton for QML.
list(APPEND desktop_core_sources screens/guide/core/guide_preview.hpp screens/guide/core/guide_preview.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_preview_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_preview_rules.hpp screens/guide/guide_preview_rules.cpp)
# Compiled on their own in the unity build, so the batches of the files after them stay as they were.
set_property(SOURCE screens/guide/core/guide_preview.cpp screens/guide/guide_preview_rules.cpp
             PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND desktop_qml_files
  screens/guide/qml/GuidePreviewBox.qml
  screens/guide/qml/GuidePreviewPlaceholder.qml
  screens/guide/qml/GuidePreviewStatus.qml
  screens/guide/qml/GuideProgrammeInfo.qml
  screens/guide/qml/GuideLiveBadge.qml
  screens/guide/qml/GuideLiveProgressBar.qml
  screens/guide/qml/GuidePreviewActions.qml
)
# ---- live
# Live TV playback: the channels of the guide in the preview box and in the player, Watch and
# From start, favourites, channel steps with the banner and the player's channel list, and the
# inline video's box; its decisions (core) and the controller's part.
list(APPEND desktop_core_sources screens/guide/core/live_playback.hpp screens/guide/core/live_playback.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/live_playback_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_screen.hpp screens/guide/guide_screen.cpp)
list(APPEND desktop_scenario_tests screens/guide/tests/guide_scenarios_test.cpp)
