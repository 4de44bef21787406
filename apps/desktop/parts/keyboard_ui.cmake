# The on-screen keyboard: the text entry overlay the remote, a game controller or a keyboard types
# with.
list(APPEND desktop_qml_files ui/TextEntryOverlay.qml)
