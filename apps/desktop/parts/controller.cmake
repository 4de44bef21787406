# The controller: routes, notices, start-up wiring.
list(APPEND desktop_core_sources core/routes.cpp)
list(APPEND desktop_core_tests tests/core/routes_test.cpp)
list(APPEND desktop_ui_sources src/controller.hpp src/controller.cpp)
list(APPEND desktop_ui_libs nortavine_module_host nortavine_log)
