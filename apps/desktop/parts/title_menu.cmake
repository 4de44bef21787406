# The title menu: the actions of a card or an episode in a dialog over the window.
list(APPEND desktop_qml_files ui/TitleMenuDialog.qml ui/TitleMenuRow.qml)
list(APPEND desktop_core_sources core/title_menu.hpp core/title_menu.cpp)
list(APPEND desktop_core_tests tests/core/title_menu_test.cpp)
list(APPEND desktop_ui_sources src/controller_title_menu.cpp src/title_menu_keys.hpp src/title_menu_keys.cpp)
# Its scenarios run in the controller's test program (offscreen root window, real host).
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
  target_sources(desktop_controller_tests PRIVATE tests/controller/title_menu_scenarios_test.cpp)
endif()
