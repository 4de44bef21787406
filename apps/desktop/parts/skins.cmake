# Skins: the built-in skin texts, their reading and choice (core), and writing a chosen skin onto
# the window and the theme (Qt).
list(APPEND desktop_core_sources core/skins.cpp core/skins_builtin.cpp core/skins.hpp)
list(APPEND desktop_core_tests tests/core/skins_test.cpp)
list(APPEND desktop_ui_sources src/skin_apply.hpp src/skin_apply.cpp src/nav_entry_model.hpp src/nav_entry_model.cpp)
list(APPEND desktop_ui_libs nortavine_log)

# The Qt side against a QML root and theme stand-in, without a window (a QCoreApplication only).
nortavine_add_test(desktop_skin_apply_tests
  SOURCES tests/ui/skin_apply_test.cpp
  LIBS nortavine_desktop_ui nortavine_log Qt6::Core Qt6::Qml)
