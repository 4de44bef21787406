# The title menu: the actions of a card or an episode in a dialog over the window; the entries,
# their notices and the dialog's key rules (core), the controller's part and the TitleMenuKeys
# singleton (Qt).
list(APPEND desktop_core_sources screens/title-menu/core/title_menu.hpp screens/title-menu/core/title_menu.cpp)
list(APPEND desktop_core_tests screens/title-menu/tests/core/title_menu_test.cpp)
list(APPEND desktop_ui_sources screens/title-menu/title_menu_screen.hpp screens/title-menu/title_menu_screen.cpp
  screens/title-menu/title_menu_keys.hpp
  screens/title-menu/title_menu_keys.cpp)
list(APPEND desktop_qml_files screens/title-menu/qml/TitleMenuDialog.qml screens/title-menu/qml/TitleMenuRow.qml)
list(APPEND desktop_scenario_tests screens/title-menu/tests/title_menu_scenarios_test.cpp)
