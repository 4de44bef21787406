# Rows and cards: the content row with its header and menu, poster, featured and grid cards. Card
# sizes, the strip's follow, a card's key and pointer rules and the featured card's preview are in
# core; the CardLayout singleton hands them to QML.
list(APPEND desktop_core_sources core/cards.hpp core/cards.cpp)
list(APPEND desktop_core_tests tests/core/cards_test.cpp)
list(APPEND desktop_ui_sources src/card_layout.hpp src/card_layout.cpp src/card_body.hpp src/card_body.cpp)
list(APPEND desktop_qml_files
  ui/ContentRow.qml
  ui/GridCard.qml
  ui/RowHeader.qml
  ui/RowMenuButton.qml
  ui/TitleCard.qml
  ui/PosterCard.qml
  ui/CardTitlePlaceholder.qml
  ui/CardArtwork.qml
  ui/CardProgressBar.qml
  ui/CardBadge.qml
  ui/CardMarkerButton.qml
  ui/FeaturedCard.qml
)
