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
