# The page host: slot choice, geometry and focus-follow scrolling, the page's sections with grids
# split into lines, and the controller's part in them.
list(APPEND desktop_qml_files
  ui/PageHost.qml
)
