# The application: start-up (the command line and the data-folder check, without Qt), the
# application object that runs the toolkit, the module host and the window, the controller's
# shared part and the composition of the screens.
list(APPEND desktop_core_sources app/core/startup.hpp app/core/startup.cpp)
list(APPEND desktop_core_tests app/tests/core/startup_test.cpp)
# The data folder is created as storage creates its folders (0700 whatever the umask).
list(APPEND desktop_core_libs nortavine_storage)
list(APPEND desktop_ui_sources app/controller.hpp app/controller.cpp app/controller_texts.hpp app/screen.hpp
  app/screen_asks.hpp app/timer_slot.hpp app/ui_tasks.hpp app/queued_call.hpp app/thread_marks.hpp app/library_change.hpp app/library_change.cpp app/screens.hpp app/screens.cpp
  app/account_tasks.hpp app/account_tasks.cpp)
list(APPEND desktop_ui_libs nortavine_module_host nortavine_log)
list(APPEND desktop_app_sources app/main.cpp app/application.cpp app/application.hpp)
# Posts to the UI thread from other threads, under a QCoreApplication.
list(APPEND desktop_model_tests app/tests/queued_call_test.cpp)
# The project's version reaches main.cpp alone: a definition on a shared target would no longer
# fit its precompiled header.
set_property(SOURCE app/main.cpp APPEND PROPERTY COMPILE_DEFINITIONS "NORTAVINE_VERSION=\"${CMAKE_PROJECT_VERSION}\"")

if(NORTAVINE_BUILD_TESTS)
  # The built executable, offscreen: --version, --help, an unknown option, a data folder in the way.
  add_test(NAME desktop_app_start_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/tests/app_start_test.sh $<TARGET_FILE:nortavine>
                   "Nortavine ${CMAKE_PROJECT_VERSION}" ${CMAKE_SOURCE_DIR}/scripts/launch)
  set_tests_properties(desktop_app_start_tests PROPERTIES TIMEOUT 120)
endif()

# From a card to the picture, end to end, on a real X server with OpenGL (Mesa's software
# renderer): the real modules in one host with libmpv, the add-on SDK's server (Node.js) as the
# catalogue and source add-on, clips that ffmpeg makes at test time (kept in the build folder)
# served with range requests, and an IntroDB-shaped server, all on 127.0.0.1.
set(desktop_player_e2e_modules catalogs downloads for_you library media_details media_player profiles settings
    skip_intro sources watch_progress)
set(desktop_player_e2e_built ${NORTAVINE_BUILD_TESTS})
set(desktop_player_e2e_libs)
foreach(module ${desktop_player_e2e_modules})
  if(NOT TARGET nortavine_module_${module})
    set(desktop_player_e2e_built OFF)
  endif()
  list(APPEND desktop_player_e2e_libs nortavine_module_${module})
endforeach()
if(desktop_player_e2e_built)
  find_program(NORTAVINE_FFMPEG ffmpeg REQUIRED)
  add_executable(desktop_player_e2e_tests app/tests/e2e/player_e2e_test.cpp app/tests/e2e/player_world.hpp
                                          app/tests/e2e/player_world.cpp app/tests/e2e/clip_fixture_test.cpp
                                          app/tests/e2e/downloads_e2e_test.cpp)
  nortavine_target_defaults(desktop_player_e2e_tests)
  target_include_directories(desktop_player_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(desktop_player_e2e_tests PRIVATE
    NORTAVINE_FFMPEG="${NORTAVINE_FFMPEG}"
    NORTAVINE_E2E_CLIP_DIR="${CMAKE_CURRENT_BINARY_DIR}/e2e-clips"
    NORTAVINE_E2E_ADDON_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/app/tests/e2e/addon.js"
    NORTAVINE_E2E_CATALOG_ADDON_SCRIPT="${CMAKE_SOURCE_DIR}/modules/catalogs/tests/addon-server/addon.js")
  target_link_libraries(desktop_player_e2e_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_log nortavine_test_support
                        nortavine_test_httplib Qt6::Quick ${desktop_player_e2e_libs} nortavine_test_at_end GTest::gtest)
  add_test(NAME desktop_player_e2e_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/testing/run_with_xvfb.sh $<TARGET_FILE:desktop_player_e2e_tests>
                   --gtest_filter=-DownloadsEndToEnd.*)
  set_tests_properties(desktop_player_e2e_tests PROPERTIES LABELS "integration" TIMEOUT 180 COST 40
                       ENVIRONMENT "NORTAVINE_ADDON_SDK_DIR=${NORTAVINE_ADDON_SDK_DIR}")
  # Downloads played online and offline: each case starts an add-on server of its own and stops it.
  add_test(NAME desktop_downloads_e2e_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/testing/run_with_xvfb.sh $<TARGET_FILE:desktop_player_e2e_tests>
                   --gtest_filter=DownloadsEndToEnd.*)
  set_tests_properties(desktop_downloads_e2e_tests PROPERTIES LABELS "integration" TIMEOUT 240 COST 40
                       ENVIRONMENT "NORTAVINE_ADDON_SDK_DIR=${NORTAVINE_ADDON_SDK_DIR}")
endif()
