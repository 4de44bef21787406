# The title menu: the actions of a card or an episode in a dialog over the window.
list(APPEND desktop_qml_files ui/TitleMenuDialog.qml ui/TitleMenuRow.qml)
list(APPEND desktop_core_sources core/title_menu.hpp core/title_menu.cpp)
list(APPEND desktop_core_tests tests/core/title_menu_test.cpp)
