# The page's states and small regions: error, loading and skeleton pages, the settings-styled
# header page, the page message, notices and "Load more".
list(APPEND desktop_qml_files
  ui/ErrorPage.qml
  ui/LoadingPage.qml
  ui/PlaceholderPage.qml
  ui/SettingsHeaderPage.qml
  ui/MessagePage.qml
  ui/NoticeRegion.qml
  ui/LoadMoreButton.qml
)
