# Brushes: the gradients the screens paint (scrims, glows, card and panel fills, badges). What each
# brush is made of and the arithmetic (gradient lines for any angle and size, alpha fractions, HSV
# brighten and darken) are in core; the Brushes singleton hands them to QML with the Theme's
# colours, and BrushFill paints one.
list(APPEND desktop_core_sources core/brushes.hpp core/brushes.cpp)
list(APPEND desktop_core_tests tests/core/brushes_test.cpp)
list(APPEND desktop_ui_sources src/brush_global.hpp src/brush_global.cpp src/radial_brush_fill.hpp
  src/radial_brush_fill.cpp)
list(APPEND desktop_qml_files ui/BrushFill.qml)

if(NORTAVINE_BUILD_TESTS)
  # The brush tests again on a real X server with OpenGL (Mesa's software renderer): Qt's hardware
  # path paints Shapes' gradients differently from the software one the other QML tests use. The
  # test application closes its display at exit, which unloads Mesa's driver and makes the driver's
  # own memory look lost; the leak check stays with the software run of the same tests.
  add_test(NAME desktop_qml_tests.brushes_opengl
           COMMAND sh -c "ASAN_OPTIONS=\"\${ASAN_OPTIONS:-}:detect_leaks=0\" exec sh \"$0\" \"$1\" -input \"$2\""
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/video/run_with_xvfb.sh $<TARGET_FILE:desktop_qml_tests>
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/qml/tst_brushes.qml)
  set_tests_properties(desktop_qml_tests.brushes_opengl PROPERTIES TIMEOUT 120)
endif()
