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
# ---- frame
# The page's frame: where its areas sit, the lists' content heights, scrolling to the focus (core).
list(APPEND desktop_core_sources screens/guide/core/guide_layout.hpp screens/guide/core/guide_layout.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_layout_test.cpp)
# ---- grid
# The guide grid's looks and the row the channel list brings in for the focus position (core).
list(APPEND desktop_core_sources screens/guide/core/guide_grid.hpp screens/guide/core/guide_grid.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_grid_test.cpp)
list(APPEND desktop_qml_files screens/guide/qml/GuideChannelTile.qml)
