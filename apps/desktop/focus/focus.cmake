# Focus: where the user is (routes and their history, each with its focus snapshot), the focus map
# of a page, where focus goes after content arrives, what an arrow key does, the focus-chain walk
# of screens without a map, Back (core, without Qt), and the focus engine that carries the core's
# answers out on the window (Qt).
list(APPEND desktop_core_sources
  focus/core/routes.hpp focus/core/routes.cpp
  focus/core/focus.hpp focus/core/focus.cpp focus/core/focus_moves.hpp focus/core/focus_moves.cpp
  focus/core/focus_search.hpp focus/core/focus_search.cpp focus/core/focus_back.hpp focus/core/focus_back.cpp
  focus/core/focus_shapes.hpp focus/core/focus_shapes.cpp focus/core/focus_scroll.hpp focus/core/focus_scroll.cpp
  focus/core/focus_return.hpp focus/core/focus_return.cpp focus/core/focused_card.hpp
  focus/core/focus_follow.hpp focus/core/focus_follow.cpp)
list(APPEND desktop_core_tests
  focus/tests/core/routes_test.cpp focus/tests/core/focus_map_test.cpp focus/tests/core/focus_moves_test.cpp
  focus/tests/core/focus_search_test.cpp focus/tests/core/focus_back_test.cpp focus/tests/core/focus_shapes_test.cpp
  focus/tests/core/focus_return_test.cpp focus/tests/core/focus_follow_test.cpp)
list(APPEND desktop_ui_sources focus/focus_engine.hpp focus/focus_engine.cpp)
list(APPEND desktop_scenario_tests focus/tests/focus_scenarios_test.cpp)
