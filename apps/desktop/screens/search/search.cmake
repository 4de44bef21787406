# Search: the search page in the page host's search column (the query field, the key row, the
# on-screen letter keyboard, recent searches and suggestions); the results are the page's other
# regions, which the page host shows beside it.
list(APPEND desktop_qml_files
  screens/search/qml/SearchPage.qml
  screens/search/qml/SearchKeyArea.qml
)

# ---- search-ctl
# The search screen's class: the page's on-screen keys handed to the search query (Qt).
list(APPEND desktop_ui_sources screens/search/search_screen.hpp screens/search/search_screen.cpp)
# Compiled on its own, so that the unity batches of the rooms after this one stay as they were.
set_source_files_properties(screens/search/search_screen.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The search page end to end: the real search module over a scripted catalogue in one host, the
# controller and the real root window (offscreen): typing, the keys, Return, a suggestion,
# leaving within the typing delay, a slow answer, the focus in the search column.
if(NORTAVINE_BUILD_TESTS AND TARGET nortavine_module_search)
  nortavine_add_test(desktop_search_scenarios_tests
    SOURCES testing/qt_app.hpp testing/qt_scene.hpp screens/search/tests/search_scenarios_test.cpp
    LIBS nortavine_desktop_ui nortavine_desktop_uiplugin nortavine_module_host nortavine_module_search nortavine_log
         nortavine_test_support Qt6::Quick Qt6::Test
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/support)
endif()

# ---- search-page
# The search page itself: the query field, the list of recent searches or suggestions under the
# keys, their rules (core: widths, heading, the list's room and scroll, the focus when its row is
# gone) and the SearchRules singleton.
list(APPEND desktop_core_sources screens/search/core/search_page.hpp screens/search/core/search_page.cpp)
list(APPEND desktop_core_tests screens/search/tests/core/search_page_test.cpp)
list(APPEND desktop_ui_sources screens/search/search_rules.hpp screens/search/search_rules.cpp)
# Compiled on its own: in a batch it would move the later rooms' files into other batches, where
# settings' list edits (a local `Key`) meet the input keys' `Key` and -Wshadow stops the build.
set_source_files_properties(screens/search/search_rules.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND desktop_qml_files
  screens/search/qml/SearchField.qml
  screens/search/qml/SearchSuggestionList.qml
  screens/search/qml/SearchSuggestionRow.qml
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
