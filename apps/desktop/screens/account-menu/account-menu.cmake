# The account and power menu: the menu's rows, cursor, labels and power ids (core), the
# controller's part, the AccountMenuKeys singleton and the login manager's power requests (Qt).
list(APPEND desktop_core_sources screens/account-menu/core/account_menu.hpp screens/account-menu/core/account_menu.cpp)
list(APPEND desktop_core_tests screens/account-menu/tests/core/account_menu_test.cpp)
list(APPEND desktop_ui_sources screens/account-menu/account_menu_screen.hpp screens/account-menu/account_menu_screen.cpp
  screens/account-menu/account_menu_keys.hpp screens/account-menu/account_menu_keys.cpp
  screens/account-menu/system_power.hpp screens/account-menu/system_power.cpp)
list(APPEND desktop_qml_files screens/account-menu/qml/AccountMenu.qml screens/account-menu/qml/AccountMenuRow.qml
  screens/account-menu/qml/MenuTextForm.qml
  screens/account-menu/qml/PowerMenu.qml screens/account-menu/qml/PowerConfirmDialog.qml)
list(APPEND desktop_scenario_tests screens/account-menu/tests/account_menu_scenarios_test.cpp)

if(NORTAVINE_BUILD_TESTS)
  # The login manager's power requests against a stand-in on the input tests' private session bus.
  target_sources(desktop_input_tests PRIVATE screens/account-menu/tests/system_power_test.cpp)
endif()
