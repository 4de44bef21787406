# The title menu: the actions of a card or an episode in a dialog over the window.
list(APPEND desktop_qml_files ui/TitleMenuDialog.qml)
