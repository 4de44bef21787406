# The hero banner and hero regions, the filter drop-downs and the filter chips: their layout rules
# (core), the singletons that hand those to QML, and the screens.
list(APPEND desktop_core_sources core/hero_banner.hpp core/hero_banner.cpp core/filters.hpp core/filters.cpp)
list(APPEND desktop_core_tests tests/core/hero_banner_test.cpp tests/core/filters_test.cpp)
list(APPEND desktop_ui_sources src/hero_layout.hpp src/hero_layout.cpp)
list(APPEND desktop_qml_files
  ui/HeroBanner.qml
  ui/HeroRegion.qml
  ui/FilterBar.qml
  ui/FilterChipsRow.qml
  ui/HeroButton.qml
  ui/HeroKindBadge.qml
  ui/HeroLogo.qml
  ui/ImdbBadge.qml
  ui/FilterSelect.qml
  ui/FilterChip.qml
  ui/FilterChipGroup.qml
)
