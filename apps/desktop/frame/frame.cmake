# The frame: the root window (Shell.qml) with its navigation chrome (sidebar and top bar), the
# navigation entries and skins, the UI globals the controller writes, the notice, the unavailable
# view, the update notice, the window's video layer and holding the display awake.
list(APPEND desktop_core_sources frame/core/top_bar_layout.hpp frame/core/top_bar_layout.cpp frame/core/notices.hpp
                                 frame/core/account_label.hpp)
list(APPEND desktop_core_tests frame/tests/core/top_bar_layout_test.cpp)
list(APPEND desktop_ui_sources frame/globals.hpp frame/globals.cpp frame/appearance.hpp frame/appearance.cpp)

# Opening a web address in the desktop's browser: which addresses go there (core); the
# controller hands them to xdg-open off the UI thread.
list(APPEND desktop_core_sources frame/core/web_address.hpp frame/core/web_address.cpp)
list(APPEND desktop_core_tests frame/tests/core/web_address_test.cpp)
list(APPEND desktop_ui_libs nortavine_system)
list(APPEND desktop_scenario_tests frame/tests/browser_scenarios_test.cpp)
list(APPEND desktop_qml_files
  frame/qml/Shell.qml
  frame/qml/Sidebar.qml
  frame/qml/SidebarButton.qml
  frame/qml/SidebarNavItem.qml
  frame/qml/TopBar.qml
  frame/qml/TopBarButton.qml
  frame/qml/TopBarNavItem.qml
  frame/qml/NoticeToast.qml
  frame/qml/UnavailableView.qml
  frame/qml/VideoCutoutPanels.qml
  frame/qml/AccountMenuSlot.qml
  frame/qml/BugReportSlot.qml
  frame/qml/DetailsSlot.qml
  frame/qml/FileChooserSlot.qml
  frame/qml/PhoneInputSlot.qml
  frame/qml/PlayerSlot.qml
  frame/qml/SettingsSlot.qml
  frame/qml/SourcePickerSlot.qml
  frame/qml/TextEntrySlot.qml
  frame/qml/TitleMenuSlot.qml)

# Skins: the built-in skin texts, their reading and choice (core), and writing a chosen skin onto
# the window and the theme, with the navigation entries' model (Qt).
list(APPEND desktop_core_sources frame/core/skins.cpp frame/core/skins_builtin.cpp frame/core/skins.hpp)
list(APPEND desktop_core_tests frame/tests/core/skins_test.cpp)
list(APPEND desktop_ui_sources frame/skin_apply.hpp frame/skin_apply.cpp frame/nav_entry_model.hpp
                               frame/nav_entry_model.cpp)
list(APPEND desktop_ui_libs nortavine_log)

# The update check: when it asks and what an answer shows (core), the controller's task that asks
# Updates@1 (Qt), and its scenario with a fake Updates service.
list(APPEND desktop_core_sources frame/core/update_notice.hpp frame/core/update_notice.cpp)
list(APPEND desktop_core_tests frame/tests/core/update_notice_test.cpp)
list(APPEND desktop_ui_sources frame/update_check.hpp frame/update_check.cpp)
list(APPEND desktop_scenario_tests frame/tests/update_scenarios_test.cpp)

# Holding the display awake while a video loads or plays (org.freedesktop.ScreenSaver).
list(APPEND desktop_ui_sources frame/screen_awake.hpp frame/screen_awake.cpp)
list(APPEND desktop_ui_libs Qt6::DBus)

# The window's video: the item the player's surface (VideoSurface@1) draws into, inside the Qt
# Quick scene on OpenGL, under the player and the previews in a page.
find_package(Qt6 6.4 REQUIRED COMPONENTS OpenGL)
list(APPEND desktop_ui_sources frame/video_view.hpp frame/video_view.cpp)
list(APPEND desktop_ui_libs Qt6::OpenGL nortavine_contracts nortavine_log)

if(NORTAVINE_BUILD_TESTS)
  # The Qt side against a QML root and theme stand-in, without a window (a QCoreApplication only).
  nortavine_add_test(desktop_skin_apply_tests
    SOURCES frame/tests/skin_apply_test.cpp
    LIBS nortavine_desktop_ui nortavine_log Qt6::Core Qt6::Qml)

  # On a real X server with OpenGL (Mesa's software renderer): a surface that paints one colour,
  # and the real player on a clip that ffmpeg makes at test time.
  add_executable(desktop_video_tests testing/qt_app.hpp frame/tests/video_view_test.cpp)
  nortavine_target_defaults(desktop_video_tests)
  target_link_libraries(desktop_video_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_media_player nortavine_log Qt6::Gui Qt6::OpenGL Qt6::Quick nortavine_test_at_end GTest::gtest)
  find_program(NORTAVINE_FFMPEG ffmpeg REQUIRED)
  target_compile_definitions(desktop_video_tests PRIVATE NORTAVINE_FFMPEG="${NORTAVINE_FFMPEG}")
  target_include_directories(desktop_video_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_test(NAME desktop_video_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/testing/run_with_xvfb.sh $<TARGET_FILE:desktop_video_tests>)
  set_tests_properties(desktop_video_tests PROPERTIES TIMEOUT 180)
endif()
