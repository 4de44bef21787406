# Search: the search page in the page host's search column (the query field, the key row, the
# on-screen letter keyboard, recent searches and suggestions); the results are the page's other
# regions, which the page host shows beside it.
list(APPEND desktop_qml_files
  screens/search/qml/SearchPage.qml
  screens/search/qml/SearchKeyArea.qml
)
