# Brushes: the gradients the screens paint (scrims, glows, card and panel fills, badges). What each
# brush is made of and the arithmetic (gradient lines for any angle and size, alpha fractions, HSV
# brighten and darken) are in core; the Brushes singleton hands them to QML with the Theme's
# colours, and BrushFill paints one.
list(APPEND desktop_core_sources core/brushes.hpp core/brushes.cpp)
list(APPEND desktop_core_tests tests/core/brushes_test.cpp)
list(APPEND desktop_ui_sources src/brush_global.hpp src/brush_global.cpp)
list(APPEND desktop_qml_files ui/BrushFill.qml)
