# The page host: slot choice, geometry and focus-follow scrolling, the page's sections with grids
# split into lines, and the controller's part in them.
list(APPEND desktop_core_sources core/page_layout.hpp core/page_layout.cpp)
list(APPEND desktop_core_tests tests/core/page_layout_test.cpp)
list(APPEND desktop_ui_sources src/page_sections.hpp src/page_sections.cpp src/page_layout_global.hpp
                               src/page_layout_global.cpp src/controller_browse.cpp)
list(APPEND desktop_qml_files
  ui/PageHost.qml
  ui/PageSection.qml
  ui/HomeSlot.qml
  ui/GridHeader.qml
  ui/GridLine.qml
)
# Scenarios on the shown root window: a long grid, "Load more", Back to a deep card, pictures
# asked as cards are made.
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
  target_sources(desktop_controller_tests PRIVATE tests/controller/browse_scenarios_test.cpp)
endif()
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_models_tests)
  target_sources(desktop_models_tests PRIVATE tests/models/page_sections_test.cpp)
endif()
