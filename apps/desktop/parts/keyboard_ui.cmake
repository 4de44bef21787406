# The on-screen keyboard: the text entry overlay the remote, a game controller or a keyboard types
# with.
list(APPEND desktop_qml_files ui/TextEntryOverlay.qml)
list(APPEND desktop_qml_files ui/KeyboardKey.qml ui/KeyboardActionKey.qml)
# Its key rules, handed to QML by the singleton `KeyboardKeys`.
list(APPEND desktop_ui_sources src/keyboard_keys_global.hpp src/keyboard_keys_global.cpp)
