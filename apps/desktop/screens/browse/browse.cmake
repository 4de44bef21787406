# Browse: the pages (For you, Discover, Library, Anime, Search ...) in the page host, with its
# slot choice, geometry and focus-follow scrolling, the page's sections with grids split into
# lines, rows, grids, filters and "Load more"; the hero banner and hero regions; what each page
# remembers between loads and what activating a card does (core); the controller's part in all
# of it (Qt).
list(APPEND desktop_core_sources screens/browse/core/page_layout.hpp screens/browse/core/page_layout.cpp
  screens/browse/core/page_state.hpp screens/browse/core/page_state.cpp screens/browse/core/card_activation.hpp
  screens/browse/core/card_activation.cpp)
list(APPEND desktop_core_tests screens/browse/tests/core/page_layout_test.cpp screens/browse/tests/core/page_state_test.cpp
  screens/browse/tests/core/card_activation_test.cpp)
list(APPEND desktop_ui_sources screens/browse/page_sections.hpp screens/browse/page_sections.cpp
  screens/browse/page_layout_global.hpp screens/browse/page_layout_global.cpp screens/browse/browse_screen.hpp
  screens/browse/browse_screen.cpp screens/browse/browse_lists.cpp)
list(APPEND desktop_qml_files
  screens/browse/qml/PageHost.qml
  screens/browse/qml/PageSection.qml
  screens/browse/qml/HomeSlot.qml
  screens/browse/qml/GridHeader.qml
  screens/browse/qml/GridLine.qml
  screens/browse/qml/PageRehearsal.qml
)

# The hero banner: which focused card is previewed, its delays, the item a hero's buttons act on,
# the hero assembled from its entry and pictures, the banner's layout (core), the controller's hero
# model and the HeroLayout singleton (Qt).
list(APPEND desktop_core_sources screens/browse/core/hero.hpp screens/browse/core/hero.cpp
  screens/browse/core/hero_banner.hpp screens/browse/core/hero_banner.cpp)
list(APPEND desktop_core_tests screens/browse/tests/core/hero_test.cpp screens/browse/tests/core/hero_banner_test.cpp)
list(APPEND desktop_ui_sources screens/browse/browse_hero.cpp screens/browse/hero_layout.hpp
  screens/browse/hero_layout.cpp)
list(APPEND desktop_qml_files
  screens/browse/qml/HeroBanner.qml
  screens/browse/qml/HeroRegion.qml
  screens/browse/qml/HeroButton.qml
  screens/browse/qml/HeroKindBadge.qml
  screens/browse/qml/HeroLogo.qml
)

# Scenarios on the shown root window: pages loading and applying, a long grid, "Load more", Back
# to a deep card, pictures asked as cards are made, the hero; the page's sections model.
list(APPEND desktop_scenario_tests screens/browse/tests/page_scenarios_test.cpp
  screens/browse/tests/browse_scenarios_test.cpp screens/browse/tests/hero_scenarios_test.cpp)
list(APPEND desktop_model_tests screens/browse/tests/page_sections_test.cpp)

# For you, Discover and Library end to end: a catalogue add-on made with the official add-on SDK
# (Node.js on 127.0.0.1) behind the real modules in one host, shown by the controller in the real
# root window. Its node_modules live outside the sources (modules/catalogs/tests/addon-server).
set(desktop_addon_page_modules catalogs discover for_you library media_details profiles search settings tmdb trakt
  watch_progress)
set(desktop_addon_page_libs)
set(desktop_addon_pages_built ${NORTAVINE_BUILD_TESTS})
foreach(module ${desktop_addon_page_modules})
  if(NOT TARGET nortavine_module_${module})
    set(desktop_addon_pages_built OFF)
  endif()
  list(APPEND desktop_addon_page_libs nortavine_module_${module})
endforeach()
if(desktop_addon_pages_built)
  add_executable(desktop_addon_pages_tests testing/qt_app.hpp testing/qt_scene.hpp
                                           screens/browse/tests/addon_pages_test.cpp)
  nortavine_target_defaults(desktop_addon_pages_tests)
  target_include_directories(desktop_addon_pages_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(desktop_addon_pages_tests PRIVATE
    NORTAVINE_ADDON_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/modules/catalogs/tests/addon-server/addon.js")
  target_link_libraries(desktop_addon_pages_tests PRIVATE nortavine_desktop_ui nortavine_desktop_uiplugin
                        nortavine_module_host nortavine_runtime nortavine_log Qt6::Quick ${desktop_addon_page_libs}
                        nortavine_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(desktop_addon_pages_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "integration" TIMEOUT 120
               ENVIRONMENT "NORTAVINE_ADDON_SDK_DIR=${NORTAVINE_ADDON_SDK_DIR}")
endif()

# ---- search-keys
# The navigation row: a "navigation" region's tiles that open other pages, their sizes, places
# and icons (core), the TileStripRules singleton, and the strip and its tiles.
list(APPEND desktop_core_sources screens/browse/core/tile_strip.hpp screens/browse/core/tile_strip.cpp)
list(APPEND desktop_core_tests screens/browse/tests/core/tile_strip_test.cpp)
list(APPEND desktop_ui_sources screens/browse/tile_strip_rules.hpp screens/browse/tile_strip_rules.cpp)
list(APPEND desktop_qml_files screens/browse/qml/BrowseTileStrip.qml screens/browse/qml/BrowseTile.qml)
