# The page's states and small regions: error, loading and skeleton pages, the settings-styled
# header page, the page message, notices and "Load more"; their sizes are plain rules in core,
# handed to QML by the PageStateLayout singleton.
list(APPEND desktop_core_sources core/page_states.hpp core/page_states.cpp)
list(APPEND desktop_core_tests tests/core/page_states_test.cpp)
list(APPEND desktop_ui_sources src/page_state_layout.hpp src/page_state_layout.cpp)
list(APPEND desktop_qml_files
  ui/ErrorPage.qml
  ui/LoadingPage.qml
  ui/PlaceholderPage.qml
  ui/PlaceholderBar.qml
  ui/PlaceholderRow.qml
  ui/PlaceholderCard.qml
  ui/SettingsHeaderPage.qml
  ui/MessagePage.qml
  ui/NoticeRegion.qml
  ui/LoadMoreButton.qml
  ui/FilterColumn.qml
  ui/FilterOptionChip.qml
  ui/PreviewTile.qml
  ui/PageNoticeText.qml
  ui/SettingsEntryRow.qml
)
