# The hero banner and hero regions, the filter drop-downs and the filter chips.
list(APPEND desktop_qml_files
  ui/HeroBanner.qml
  ui/HeroRegion.qml
  ui/FilterBar.qml
  ui/FilterChipsRow.qml
)
