# Start-up: the command line and the data-folder check (core), and the executable's own answers to
# them. The project's version reaches main.cpp alone: a definition on a shared target would no
# longer fit its precompiled header.
list(APPEND desktop_core_sources core/startup.hpp core/startup.cpp)
list(APPEND desktop_core_tests tests/core/startup_test.cpp)
# The data folder is created as storage creates its folders (0700 whatever the umask).
list(APPEND desktop_core_libs nortavine_storage)
set_property(SOURCE src/main.cpp APPEND PROPERTY COMPILE_DEFINITIONS "NORTAVINE_VERSION=\"${CMAKE_PROJECT_VERSION}\"")

if(NORTAVINE_BUILD_TESTS)
  # The built executable, offscreen: --version, --help, an unknown option, a data folder in the way.
  add_test(NAME desktop_app_start_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/startup/app_start_test.sh $<TARGET_FILE:nortavine>
                   "Nortavine ${CMAKE_PROJECT_VERSION}")
  set_tests_properties(desktop_app_start_tests PROPERTIES TIMEOUT 120)
endif()
