# The controller: routes, notices, start-up wiring, page loading and card activation.
list(APPEND desktop_core_sources core/routes.cpp core/page_state.hpp core/page_state.cpp core/card_activation.hpp
                                 core/card_activation.cpp)
list(APPEND desktop_core_tests tests/core/routes_test.cpp tests/core/page_state_test.cpp tests/core/card_activation_test.cpp)
list(APPEND desktop_ui_sources src/controller.hpp src/controller.cpp src/controller_pages.cpp src/app_state.hpp)
list(APPEND desktop_ui_libs nortavine_module_host nortavine_log)

if(NORTAVINE_BUILD_TESTS)
  # The controller's scenarios: the real root window offscreen, a real module host, fake page
  # services registered as the pages' capabilities.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  nortavine_add_test(desktop_controller_tests
    SOURCES tests/controller/qt_scene.hpp tests/controller/page_scenarios_test.cpp
    LIBS nortavine_desktop_ui nortavine_desktop_uiplugin nortavine_module_host nortavine_log Qt6::Quick Qt6::Test
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/support)
endif()
