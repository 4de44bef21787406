# Input: key texts and the navigation commands the keyboard, the remote and the game controller
# end in, key repeat and long press, the game-controller mapping (core), the one place where Qt's
# key codes meet our key texts, the root window's key filter and the game-controller thread (Qt).
list(APPEND desktop_core_sources input/core/navigation.hpp input/core/navigation.cpp input/core/keys.hpp
  input/core/keys.cpp input/core/key_repeat.hpp input/core/key_repeat.cpp input/core/remote_presses.hpp input/core/remote_presses.cpp
  input/core/gamepad.hpp input/core/gamepad.cpp)
list(APPEND desktop_core_tests input/tests/core/navigation_test.cpp input/tests/core/keys_test.cpp
  input/tests/core/key_repeat_test.cpp input/tests/core/remote_presses_test.cpp input/tests/core/gamepad_test.cpp)
list(APPEND desktop_ui_sources input/key_input.hpp input/key_input.cpp input/gamepad_thread.hpp input/gamepad_thread.cpp
  input/gamepad_wait.hpp input/gamepad_wait.cpp input/sdl_library.hpp input/sdl_library.cpp
  input/input_driver.hpp input/input_driver.cpp input/remote_key_filter.hpp input/remote_key_filter.cpp)
# SDL is opened by the controller thread at run time: its headers only, never its library.
add_library(nortavine_sdl2_headers INTERFACE)
target_include_directories(nortavine_sdl2_headers SYSTEM INTERFACE ${NORTAVINE_SDL2_INCLUDE_DIRS})
target_compile_options(nortavine_sdl2_headers INTERFACE ${NORTAVINE_SDL2_CFLAGS_OTHER})
list(APPEND desktop_ui_libs nortavine_sdl2_headers ${CMAKE_DL_LIBS} nortavine_log PkgConfig::NORTAVINE_XCB)

if(NORTAVINE_BUILD_TESTS)
  # The Qt side of input on its own: key events, SDL's loading, the controller thread on SDL's
  # virtual controllers, its wait on stand-in device folders and nodes, and the display hold
  # against a fake screen-saver service. The tests link SDL themselves to drive its controllers.
  nortavine_add_test(desktop_input_tests
    SOURCES testing/qt_app.hpp input/tests/key_input_test.cpp input/tests/gamepad_thread_test.cpp
            input/tests/gamepad_wait_test.cpp input/tests/sdl_library_test.cpp
            frame/tests/screen_awake_test.cpp
    LIBS nortavine_desktop_ui nortavine_log PkgConfig::NORTAVINE_SDL2)
  add_test(NAME desktop_input_tests.session_bus
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/frame/tests/run_with_session_bus.sh
                   $<TARGET_FILE:desktop_input_tests> --gtest_filter=*SessionBus*)
  set_tests_properties(desktop_input_tests.session_bus PROPERTIES TIMEOUT 120)

  # The remote's key codes on a real X server: the program starts its own Xvfb (its stock keyboard
  # map, then one that names the codes F13 ... F24, loaded with xkbcomp) and presses them with
  # xdotool into the root window with every screen over fake pages and a fake player. Its cases
  # are skipped, saying why, where Xvfb or xdotool is not installed.
  nortavine_add_test(desktop_remote_keys_x11_tests
    SOURCES testing/qt_app.hpp testing/qt_scene.hpp input/tests/x11/x_server.hpp input/tests/x11/x_server.cpp
            input/tests/x11/remote_keys_x11_test.cpp
    LIBS nortavine_desktop_ui nortavine_desktop_uiplugin nortavine_module_host nortavine_log nortavine_test_support
         Qt6::Quick Qt6::Test
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/support
    COST 50)
endif()
