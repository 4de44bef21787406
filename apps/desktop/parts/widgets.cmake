# Shared widgets: the icon glyphs, the message card and its button, the settings group page with its
# tabs, and the shared helpers (a QML singleton). The UI globals themselves are in src/globals.*.
list(APPEND desktop_qml_files
  ui/Shared.qml ui/IconGlyph.qml ui/MessageCard.qml ui/MessageCardButton.qml
  ui/SettingsGroupPage.qml ui/SettingsGroupSlot.qml ui/SettingsGroupTab.qml)
set_source_files_properties(ui/Shared.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
# Work left for the next turn of the event loop, dropped when the item that asked is gone.
list(APPEND desktop_ui_sources src/later.hpp src/later.cpp)
