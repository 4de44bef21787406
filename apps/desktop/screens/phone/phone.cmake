# The phone keyboard: a phone on the local network fills the fields of a form on the TV through
# a page served by a small HTTP server of ours (core), and the panel with the page's QR code that
# receives what the phone sends (Qt).

# ---- core: the server, its page and the checks of what is posted (no Qt)
list(APPEND desktop_core_sources screens/phone/core/phone_link.hpp screens/phone/core/phone_link.cpp
  screens/phone/core/phone_http.hpp screens/phone/core/phone_http.cpp screens/phone/core/phone_page.cpp)
list(APPEND desktop_core_libs nortavine_json nortavine_text)
# Optimised, asio's reactor inlined into the socket calls trips GCC's null-dereference analysis
# (a per-thread pointer it has already checked): the optimiser's false alarm, silenced for this
# one file. Debug builds keep the warning, and the file in its unity batch.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set_source_files_properties(screens/phone/core/phone_link.cpp PROPERTIES COMPILE_OPTIONS -Wno-null-dereference)
endif()
list(APPEND desktop_core_tests screens/phone/tests/core/phone_text_test.cpp)
if(NORTAVINE_BUILD_TESTS)
  # The server over real sockets on 127.0.0.1, with a clock the tests move; the hostile clients
  # (slow connections, a flood) come from other loopback addresses (tests/support).
  # A flood's four sending threads and the server keep a small machine's processors busy while
  # the phone's pings are timed: its batches take four of CTest's places, so no other test slows
  # them down, and start first, while no other test has to finish before they can.
  nortavine_add_test(desktop_phone_link_tests
    SOURCES screens/phone/tests/core/phone_server_test.cpp
    LIBS nortavine_desktop_core nortavine_runtime nortavine_log
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/support
    PROCESSORS 4 COST 60)
endif()
# ---- end of core

# ---- Qt: the panel and the QR code
# The rules of what a phone's message does on the TV (core); the screen that opens and closes the
# link, applies the messages and puts the page address's QR code in the shared picture store
# (kit), and the panel (Qt and QML).
list(APPEND desktop_core_sources screens/phone/core/phone_input.hpp screens/phone/core/phone_input.cpp)
list(APPEND desktop_core_tests screens/phone/tests/core/phone_input_test.cpp)
list(APPEND desktop_ui_sources screens/phone/phone_screen.hpp screens/phone/phone_screen.cpp)
list(APPEND desktop_qml_files screens/phone/qml/PhoneInputPanel.qml screens/phone/qml/PhoneCloseButton.qml)
list(APPEND desktop_scenario_tests screens/phone/tests/phone_scenarios_test.cpp)
# The phone page in headless Chromium through chromedriver, filling the offscreen window's form;
# and the panel's photographs, which only tests/look/photograph-phone asks for.
nortavine_add_test(desktop_phone_browser_tests
  SOURCES testing/qt_app.hpp testing/qt_scene.hpp screens/phone/tests/phone_browser_test.cpp
          screens/phone/tests/look/phone_look_test.cpp
  LIBS nortavine_desktop_ui nortavine_desktop_uiplugin nortavine_module_host nortavine_log nortavine_test_httplib
       Qt6::Quick Qt6::Test
  COST 30 LABELS integration)
# ---- end of Qt
