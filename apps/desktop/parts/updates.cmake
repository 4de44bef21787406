# The update check: when it asks and what an answer shows (core), the controller's task that asks
# Updates@1 (Qt), and its scenario with a fake Updates service.
list(APPEND desktop_core_sources core/update_notice.hpp core/update_notice.cpp)
list(APPEND desktop_core_tests tests/core/update_notice_test.cpp)
list(APPEND desktop_ui_sources src/controller_updates.cpp)
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
  target_sources(desktop_controller_tests PRIVATE tests/controller/update_scenarios_test.cpp)
endif()
