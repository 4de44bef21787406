# The Live TV guide: its programme cells on the four-hour minute axis, the time labels, the
# ticks and now line, and the fitting of the preview's video into its box (core).
list(APPEND desktop_core_sources screens/guide/core/guide_records.hpp screens/guide/core/guide_records.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_records_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_layout_global.hpp screens/guide/guide_layout_global.cpp)
list(APPEND desktop_qml_files
  screens/guide/qml/GuidePage.qml
  screens/guide/qml/GuidePreviewPane.qml
  screens/guide/qml/GuidePillButton.qml
  screens/guide/qml/GuideButtonIcon.qml
  screens/guide/qml/GuideTimeBar.qml
  screens/guide/qml/GuideChannelList.qml
  screens/guide/qml/GuideChannelRow.qml
  screens/guide/qml/GuideProgrammeCell.qml
  screens/guide/qml/GuideCategoryColumn.qml
  screens/guide/qml/GuideCategoryChooser.qml
  screens/guide/qml/GuideSearchField.qml
  screens/guide/qml/GuideMoreChannelsButton.qml
  screens/guide/qml/GuideNoticeLine.qml
)
# ---- grid
# The guide grid's looks and the row the channel list brings in for the focus position (core).
list(APPEND desktop_core_sources screens/guide/core/guide_grid.hpp screens/guide/core/guide_grid.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_grid_test.cpp)
list(APPEND desktop_qml_files screens/guide/qml/GuideChannelTile.qml)
# ---- frame
# The page's frame: where its areas sit, the lists' content heights, scrolling to the focus (core).
list(APPEND desktop_core_sources screens/guide/core/guide_layout.hpp screens/guide/core/guide_layout.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_layout_test.cpp)
# ---- side
# The left column (the channel search field, CATEGORIES and the category rows), More channels and
# the notice line: their rules (core) and the GuideSideRules singleton.
list(APPEND desktop_core_sources screens/guide/core/guide_side.hpp screens/guide/core/guide_side.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_side_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_side_rules.hpp screens/guide/guide_side_rules.cpp)
list(APPEND desktop_qml_files screens/guide/qml/GuideCategoryRow.qml)
# ---- preview
# The preview pane's texts and sizes (core), and their singleton for QML.
list(APPEND desktop_core_sources screens/guide/core/guide_preview.hpp screens/guide/core/guide_preview.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/guide_preview_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_preview_rules.hpp screens/guide/guide_preview_rules.cpp)
list(APPEND desktop_qml_files
  screens/guide/qml/GuidePreviewBox.qml
  screens/guide/qml/GuidePreviewPlaceholder.qml
  screens/guide/qml/GuidePreviewStatus.qml
  screens/guide/qml/GuidePreviewMessage.qml
  screens/guide/qml/GuideProgrammeInfo.qml
  screens/guide/qml/GuideLiveBadge.qml
  screens/guide/qml/GuideLiveProgressBar.qml
  screens/guide/qml/GuidePreviewActions.qml
)

# ---- tryout
# Live TV end to end, on a real X server with OpenGL (Mesa's software renderer): the real live-tv
# and media-player modules (libmpv) in one host, a provider's M3U playlist and XMLTV guide on
# 127.0.0.1, and the channels' clips that ffmpeg makes at test time (kept in the build folder).
set(desktop_live_e2e_modules live_tv media_player profiles settings sources watch_progress)
set(desktop_live_e2e_built ${NORTAVINE_BUILD_TESTS})
set(desktop_live_e2e_libs)
foreach(module ${desktop_live_e2e_modules})
  if(NOT TARGET nortavine_module_${module})
    set(desktop_live_e2e_built OFF)
  endif()
  list(APPEND desktop_live_e2e_libs nortavine_module_${module})
endforeach()
if(desktop_live_e2e_built)
  find_program(NORTAVINE_FFMPEG ffmpeg REQUIRED)
  add_executable(desktop_live_e2e_tests screens/guide/tests/e2e/live_e2e_test.cpp
                                        screens/guide/tests/e2e/live_world.hpp screens/guide/tests/e2e/live_world.cpp)
  nortavine_target_defaults(desktop_live_e2e_tests)
  target_include_directories(desktop_live_e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(desktop_live_e2e_tests PRIVATE
    NORTAVINE_FFMPEG="${NORTAVINE_FFMPEG}"
    NORTAVINE_E2E_CLIP_DIR="${CMAKE_CURRENT_BINARY_DIR}/e2e-clips")
  target_link_libraries(desktop_live_e2e_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_log nortavine_system nortavine_test_support
                        nortavine_test_httplib Qt6::Quick ${desktop_live_e2e_libs} nortavine_test_at_end GTest::gtest)
  # Like the player's end-to-end test: one window, three scenes of about 20 s each.
  add_test(NAME desktop_live_e2e_tests
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/testing/run_with_xvfb.sh $<TARGET_FILE:desktop_live_e2e_tests>)
  set_tests_properties(desktop_live_e2e_tests PROPERTIES LABELS "integration" TIMEOUT 180 COST 40)
endif()

# ---- live
# Live TV playback: the channels of the guide in the preview box and in the player, Watch and
# From start, favourites, channel steps with the banner and the player's channel list, and the
# inline video's box; its decisions (core) and the controller's part.
list(APPEND desktop_core_sources screens/guide/core/live_playback.hpp screens/guide/core/live_playback.cpp)
list(APPEND desktop_core_tests screens/guide/tests/core/live_playback_test.cpp)
list(APPEND desktop_ui_sources screens/guide/guide_screen.hpp screens/guide/guide_screen.cpp)
list(APPEND desktop_scenario_tests screens/guide/tests/guide_scenarios_test.cpp)
