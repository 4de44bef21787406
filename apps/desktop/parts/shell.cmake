# The root window's own parts: the navigation chrome, the notice and the unavailable view.
list(APPEND desktop_core_sources core/top_bar_layout.hpp core/top_bar_layout.cpp)
list(APPEND desktop_core_tests tests/core/top_bar_layout_test.cpp)
list(APPEND desktop_qml_files
  ui/AccentFill.qml
  ui/SoftShadow.qml
  ui/Sidebar.qml
  ui/SidebarButton.qml
  ui/SidebarNavItem.qml
  ui/TopBar.qml
  ui/TopBarButton.qml
  ui/TopBarNavItem.qml
  ui/NoticeToast.qml
  ui/UnavailableView.qml
  ui/VideoCutoutPanels.qml)
