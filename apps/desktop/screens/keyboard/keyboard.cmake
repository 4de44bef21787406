# The on-screen keyboard: the text entry overlay the remote, a game controller or a keyboard types
# with; its layers, highlight moves and presses and the keys it lets through (core), handed to QML
# by the singleton `KeyboardKeys` (Qt).
list(APPEND desktop_core_sources screens/keyboard/core/text_entry_keys.hpp screens/keyboard/core/text_entry_keys.cpp)
list(APPEND desktop_core_tests screens/keyboard/tests/core/text_entry_keys_test.cpp)
list(APPEND desktop_ui_sources screens/keyboard/keyboard_keys_global.hpp screens/keyboard/keyboard_keys_global.cpp)
list(APPEND desktop_qml_files screens/keyboard/qml/TextEntryOverlay.qml screens/keyboard/qml/KeyboardKey.qml
  screens/keyboard/qml/KeyboardActionKey.qml)
