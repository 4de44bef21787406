# Input: key texts, key repeat, the game controller and holding the display awake during playback.
list(APPEND desktop_core_sources core/keys.cpp core/key_repeat.cpp core/gamepad.cpp)
list(APPEND desktop_core_tests tests/core/keys_test.cpp tests/core/key_repeat_test.cpp tests/core/gamepad_test.cpp)

set(desktop_input_sources src/key_input.hpp src/key_input.cpp src/gamepad_thread.hpp src/gamepad_thread.cpp
                          src/screen_awake.hpp src/screen_awake.cpp)
list(APPEND desktop_ui_sources ${desktop_input_sources})
list(APPEND desktop_ui_libs Qt6::DBus PkgConfig::NORTAVINE_SDL2 nortavine_log)

if(NORTAVINE_BUILD_TESTS)
  # The Qt side of input on its own: key events, the controller thread on SDL's virtual
  # controllers, and the display hold against a fake screen-saver service.
  nortavine_add_test(desktop_input_tests
    SOURCES tests/support/qt_app.hpp tests/input/key_input_test.cpp tests/input/gamepad_thread_test.cpp
            tests/input/screen_awake_test.cpp
    LIBS nortavine_desktop_ui nortavine_log
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
  add_test(NAME desktop_input_tests.session_bus
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/input/run_with_session_bus.sh
                   $<TARGET_FILE:desktop_input_tests> --gtest_filter=*SessionBus*)
  set_tests_properties(desktop_input_tests.session_bus PROPERTIES TIMEOUT 120)
endif()
