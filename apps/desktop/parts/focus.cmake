# Focus: the focus map of a page, where focus goes after content arrives, what an arrow key does,
# the focus-chain walk of screens without a map, and Back (core, without Qt).
list(APPEND desktop_core_sources
  core/focus.hpp core/focus.cpp core/focus_moves.hpp core/focus_moves.cpp
  core/focus_search.hpp core/focus_search.cpp core/focus_back.hpp core/focus_back.cpp)
list(APPEND desktop_core_tests
  tests/core/focus_map_test.cpp tests/core/focus_moves_test.cpp tests/core/focus_search_test.cpp
  tests/core/focus_back_test.cpp)
# The focus engine's view of the records shown (core), and the controller's focus operations
# that carry its answers out on the window (Qt).
list(APPEND desktop_core_sources core/focus_shapes.hpp core/focus_shapes.cpp)
list(APPEND desktop_core_tests tests/core/focus_shapes_test.cpp)
list(APPEND desktop_ui_sources src/controller_focus.cpp)
