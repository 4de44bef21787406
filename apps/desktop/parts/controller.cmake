# The controller: routes, notices, start-up wiring, page loading and card activation.
list(APPEND desktop_core_sources core/routes.cpp core/page_state.hpp core/page_state.cpp core/card_activation.hpp
                                 core/card_activation.cpp)
list(APPEND desktop_core_tests tests/core/routes_test.cpp tests/core/page_state_test.cpp)
list(APPEND desktop_ui_sources src/controller.hpp src/controller.cpp)
list(APPEND desktop_ui_libs nortavine_module_host nortavine_log)
