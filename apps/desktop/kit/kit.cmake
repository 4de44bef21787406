# The kit: what several screens draw. Rows and cards (the content row with its header and menu,
# poster, featured and grid cards on the one C++ card body), the brushes and glows, the page
# states and quiet regions, the filter drop-downs and chips, the message card, the settings-styled
# group page, the icons, badges and shadows, and work left for the next turn of the event loop.

# Rows and cards: card sizes, the strip's follow, a card's key and pointer rules and the featured
# card's preview are in core; the CardLayout singleton hands them to QML, CardBody is every card's
# shared part.
list(APPEND desktop_core_sources kit/core/cards.hpp kit/core/cards.cpp)
list(APPEND desktop_core_tests kit/tests/core/cards_test.cpp)
list(APPEND desktop_ui_sources kit/card_layout.hpp kit/card_layout.cpp kit/card_body.hpp kit/card_body.cpp)
list(APPEND desktop_qml_files
  kit/qml/PillButton.qml
  kit/qml/PaintedFill.qml
  kit/qml/RoundedGlow.qml
  kit/qml/PreviewTileMask.qml
  kit/qml/PageScrollBar.qml
  kit/qml/SettingsTextField.qml
  kit/qml/ChoiceChip.qml
  kit/qml/ContentRow.qml
  kit/qml/GridCard.qml
  kit/qml/RowHeader.qml
  kit/qml/RowMenuButton.qml
  kit/qml/TitleCard.qml
  kit/qml/PosterCard.qml
  kit/qml/CardTitlePlaceholder.qml
  kit/qml/CardArtwork.qml
  kit/qml/CardProgressBar.qml
  kit/qml/CardBadge.qml
  kit/qml/CardMarkerButton.qml
  kit/qml/FeaturedCard.qml
  kit/qml/ImdbBadge.qml
)

# Brushes: the gradients the screens paint (scrims, glows, card and panel fills, badges). What each
# brush is made of and the arithmetic (gradient lines for any angle and size, alpha fractions, HSV
# brighten and darken) are in core; the Brushes singleton hands them to QML with the Theme's
# colours, and BrushFill paints one.
list(APPEND desktop_core_sources kit/core/brushes.hpp kit/core/brushes.cpp kit/core/button_looks.hpp
  kit/core/button_looks.cpp)
list(APPEND desktop_core_tests kit/tests/core/brushes_test.cpp kit/tests/core/button_looks_test.cpp)
list(APPEND desktop_ui_sources kit/brush_global.hpp kit/brush_global.cpp kit/radial_brush_fill.hpp
  kit/radial_brush_fill.cpp)
list(APPEND desktop_qml_files kit/qml/BrushFill.qml kit/qml/AccentFill.qml kit/qml/SoftShadow.qml)

# What a household reads when something fails, from the lower layers' errors (the detail goes to
# the log where the failure is shown).
list(APPEND desktop_core_sources kit/core/failure_texts.hpp kit/core/failure_texts.cpp)
list(APPEND desktop_core_tests kit/tests/core/failure_texts_test.cpp)

# The page's states and small regions: error, loading and skeleton pages, the settings-styled
# header page, the page message, notices and "Load more"; their sizes are plain rules in core,
# handed to QML by the PageStateLayout singleton.
list(APPEND desktop_core_sources kit/core/page_states.hpp kit/core/page_states.cpp)
list(APPEND desktop_core_tests kit/tests/core/page_states_test.cpp)
list(APPEND desktop_ui_sources kit/page_state_layout.hpp kit/page_state_layout.cpp)
list(APPEND desktop_qml_files
  kit/qml/ErrorPage.qml
  kit/qml/LoadingPage.qml
  kit/qml/PlaceholderPage.qml
  kit/qml/PlaceholderBar.qml
  kit/qml/PlaceholderRow.qml
  kit/qml/PlaceholderCard.qml
  kit/qml/SettingsHeaderPage.qml
  kit/qml/MessagePage.qml
  kit/qml/NoticeRegion.qml
  kit/qml/LoadMoreButton.qml
  kit/qml/FilterColumn.qml
  kit/qml/FilterOptionChip.qml
  kit/qml/PreviewTile.qml
  kit/qml/PageNoticeText.qml
  kit/qml/SettingsEntryRow.qml
  kit/qml/SettingsGroupDivider.qml
  kit/qml/SettingsGroupHeader.qml
  kit/qml/SettingsGroupItem.qml
  kit/qml/SettingsGroupSection.qml
  kit/qml/SettingsListRow.qml
)

# The filter drop-downs and the filter chips: their layout rules (core) and the FilterLayout
# singleton.
list(APPEND desktop_core_sources kit/core/filters.hpp kit/core/filters.cpp)
list(APPEND desktop_core_tests kit/tests/core/filters_test.cpp)
list(APPEND desktop_ui_sources kit/filter_layout.hpp kit/filter_layout.cpp)
list(APPEND desktop_qml_files
  kit/qml/FilterBar.qml
  kit/qml/FilterChipsRow.qml
  kit/qml/FilterSelect.qml
  kit/qml/FilterSelectList.qml
  kit/qml/FilterChip.qml
  kit/qml/FilterChipGroup.qml
)

# Shared widgets: the icon glyphs, the message card and its button, the settings group page with
# its tabs, and the shared helpers (a QML singleton).
list(APPEND desktop_qml_files
  kit/qml/Shared.qml kit/qml/IconGlyph.qml kit/qml/MessageCard.qml kit/qml/MessageCardButton.qml
  kit/qml/SettingsGroupPage.qml kit/qml/SettingsGroupSlot.qml kit/qml/SettingsGroupTab.qml)
set_source_files_properties(kit/qml/Shared.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
# Work left for the next turn of the event loop, dropped when the item that asked is gone.
list(APPEND desktop_ui_sources kit/later.hpp kit/later.cpp)

# QR codes as pictures (core, over libqrencode) and the one image://qr store and provider that
# every screen showing a QR code puts its pictures in (the controller owns it).
pkg_check_modules(NORTAVINE_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
list(APPEND desktop_core_sources kit/core/qr_code.hpp kit/core/qr_code.cpp)
list(APPEND desktop_core_libs PkgConfig::NORTAVINE_QRENCODE)
list(APPEND desktop_core_tests kit/tests/core/qr_code_test.cpp)
list(APPEND desktop_scenario_tests kit/tests/masked_field_accessibility_test.cpp)
list(APPEND desktop_ui_sources kit/qr_image_provider.hpp kit/qr_image_provider.cpp)

if(NORTAVINE_BUILD_TESTS)
  # The brush tests again on a real X server with OpenGL (Mesa's software renderer): Qt's hardware
  # path paints Shapes' gradients differently from the software one the other QML tests use. The
  # test application closes its display at exit, which unloads Mesa's driver and makes the driver's
  # own memory look lost; the leak check stays with the software run of the same tests.
  add_test(NAME desktop_qml_tests.brushes_opengl
           COMMAND sh -c "ASAN_OPTIONS=\"\${ASAN_OPTIONS:-}:detect_leaks=0\" exec sh \"$0\" \"$1\" -input \"$2\""
                   ${CMAKE_CURRENT_SOURCE_DIR}/testing/run_with_xvfb.sh $<TARGET_FILE:desktop_qml_tests>
                   ${CMAKE_CURRENT_SOURCE_DIR}/kit/tests/qml/tst_brushes.qml)
  set_tests_properties(desktop_qml_tests.brushes_opengl PROPERTIES TIMEOUT 120)
endif()
