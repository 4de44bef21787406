# What the app's tests share: the offscreen Qt application, the scene with the real root window
# and a module host, the door a fake answer waits behind, the Qt Quick test runner, the runner on
# a virtual X server, and the core tests' helpers (focus-move texts, a timeline of key events).
# The test programs that several rooms fill are made in the folder's CMakeLists.txt.

# The GoogleTest programs' QML warning check, proved on warnings provoked on purpose (the Qt Quick
# runner's is proved by desktop_qml_tests.qml_warning_check).
list(APPEND desktop_scenario_tests testing/tests/qml_warning_check_test.cpp)
