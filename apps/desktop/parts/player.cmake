# The player's video in the window: the item the player's surface (VideoSurface@1) draws into,
# inside the Qt Quick scene on OpenGL.
find_package(Qt6 6.4 REQUIRED COMPONENTS OpenGL)
list(APPEND desktop_ui_sources src/video_view.hpp src/video_view.cpp)
list(APPEND desktop_ui_libs Qt6::OpenGL nortavine_contracts nortavine_log)

if(NORTAVINE_BUILD_TESTS)
  # On a real X server with OpenGL (Mesa's software renderer): a surface that paints one colour,
  # and the real player on a clip that ffmpeg makes at test time.
  add_executable(desktop_video_tests tests/support/qt_app.hpp tests/video/video_view_test.cpp)
  nortavine_target_defaults(desktop_video_tests)
  target_include_directories(desktop_video_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
  target_link_libraries(desktop_video_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_media_player nortavine_log Qt6::Gui Qt6::OpenGL Qt6::Quick GTest::gtest)
  find_program(NORTAVINE_FFMPEG ffmpeg REQUIRED)
  target_compile_definitions(desktop_video_tests PRIVATE NORTAVINE_FFMPEG="${NORTAVINE_FFMPEG}")
  add_test(NAME desktop_video_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/video/run_with_xvfb.sh $<TARGET_FILE:desktop_video_tests>)
  set_tests_properties(desktop_video_tests PROPERTIES TIMEOUT 180)
endif()
