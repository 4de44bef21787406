# Rows and cards: the content row with its header and menu, poster, featured and grid cards.
list(APPEND desktop_qml_files
  ui/ContentRow.qml
  ui/GridCard.qml
)
