# The source picker over the window: its rows, the empty state, the link field and "Open file…".
list(APPEND desktop_qml_files ui/SourcePicker.qml)
list(APPEND desktop_qml_files
  ui/SourceRow.qml
  ui/SourceRowChip.qml
  ui/SourceRowDownload.qml
  ui/SourcePickerButton.qml
  ui/SourcePickerLinkField.qml
  ui/SourcePickerSpinner.qml
)
# The picker's cursor, focus, scroll and link-field rules, handed to QML.
list(APPEND desktop_ui_sources src/picker_keys_global.hpp src/picker_keys_global.cpp)
