# The controller: routes, notices, start-up wiring, page loading and card activation.
list(APPEND desktop_core_sources core/routes.cpp core/page_state.hpp core/page_state.cpp core/card_activation.hpp
                                 core/card_activation.cpp)
list(APPEND desktop_core_tests tests/core/routes_test.cpp tests/core/page_state_test.cpp tests/core/card_activation_test.cpp)
list(APPEND desktop_ui_sources src/controller.hpp src/controller_texts.hpp src/controller.cpp src/controller_pages.cpp src/app_state.hpp)
list(APPEND desktop_ui_libs nortavine_module_host nortavine_log)

if(NORTAVINE_BUILD_TESTS)
  # The controller's scenarios: the real root window offscreen, a real module host, fake page
  # services registered as the pages' capabilities.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  nortavine_add_test(desktop_controller_tests
    SOURCES tests/support/qt_app.hpp tests/controller/qt_scene.hpp tests/controller/page_scenarios_test.cpp tests/controller/focus_scenarios_test.cpp
             tests/controller/hero_scenarios_test.cpp
    LIBS nortavine_desktop_ui nortavine_desktop_uiplugin nortavine_module_host nortavine_log nortavine_test_support
         nortavine_test_httplib Qt6::Quick Qt6::Test
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
endif()

# For you, Discover and Library end to end: a catalogue add-on made with the official add-on SDK
# (Node.js on 127.0.0.1) behind the real modules in one host, shown by the controller in the real
# root window. Its node_modules live outside the sources (modules/catalogs/tests/addon-server).
set(desktop_addon_page_modules catalogs discover for_you library media_details profiles search settings watch_progress)
set(desktop_addon_page_libs)
set(desktop_addon_pages_built ${NORTAVINE_BUILD_TESTS})
foreach(module ${desktop_addon_page_modules})
  if(NOT TARGET nortavine_module_${module})
    set(desktop_addon_pages_built OFF)
  endif()
  list(APPEND desktop_addon_page_libs nortavine_module_${module})
endforeach()
if(desktop_addon_pages_built)
  add_executable(desktop_addon_pages_tests tests/support/qt_app.hpp tests/controller/qt_scene.hpp
                                           tests/controller/addon_pages_test.cpp)
  nortavine_target_defaults(desktop_addon_pages_tests)
  target_include_directories(desktop_addon_pages_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support
                                                               ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
  target_compile_definitions(desktop_addon_pages_tests PRIVATE
    NORTAVINE_ADDON_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/modules/catalogs/tests/addon-server/addon.js")
  target_link_libraries(desktop_addon_pages_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_log Qt6::Quick ${desktop_addon_page_libs}
                        GTest::gtest GTest::gtest_main)
  gtest_discover_tests(desktop_addon_pages_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "integration" TIMEOUT 120
               ENVIRONMENT "NORTAVINE_ADDON_SDK_DIR=${NORTAVINE_ADDON_SDK_DIR}")
endif()

# Playback: the source picker's opening, answer and actions, the player route with its refresh,
# the skip segments, the next episode and the player's controls; the rules without Qt in
# core/playback (preferences, links, the picker's rows and message, the track menus).
list(APPEND desktop_core_sources core/playback.hpp core/playback.cpp)
list(APPEND desktop_core_tests tests/core/playback_test.cpp)
list(APPEND desktop_ui_sources src/controller_sources.cpp src/controller_player.cpp)
if(NORTAVINE_BUILD_TESTS AND TARGET desktop_controller_tests)
  target_sources(desktop_controller_tests PRIVATE tests/controller/player_scenarios_test.cpp)
endif()
