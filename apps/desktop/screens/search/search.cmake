# Search: the search page in the page host's search column (the query field, the key row, the
# on-screen letter keyboard, recent searches and suggestions); the results are the page's other
# regions, which the page host shows beside it.
list(APPEND desktop_qml_files
  screens/search/qml/SearchPage.qml
  screens/search/qml/SearchKeyArea.qml
)
# ---- search-keys
# The key area's keys: the action row and the letter keyboard, their ids, focus places and sizes
# (core), and the SearchKeyRules singleton that hands them to QML.
list(APPEND desktop_core_sources screens/search/core/search_keys.hpp screens/search/core/search_keys.cpp)
list(APPEND desktop_core_tests screens/search/tests/core/search_keys_test.cpp)
list(APPEND desktop_ui_sources screens/search/search_key_rules.hpp screens/search/search_key_rules.cpp)
list(APPEND desktop_qml_files
  screens/search/qml/SearchKeyRow.qml
  screens/search/qml/SearchKeyboard.qml
  screens/search/qml/SearchKeyboardRow.qml
  screens/search/qml/SearchKey.qml
)
