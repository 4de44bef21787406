# The source picker over the window: its rows, the empty state, the link field and "Open file…".
list(APPEND desktop_qml_files ui/SourcePicker.qml)
