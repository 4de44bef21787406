# The hero banner: which focused card is previewed, its delays, the item a hero's buttons act on,
# the hero assembled from its entry and pictures (core), and the controller's hero model (Qt).
list(APPEND desktop_core_sources core/hero.hpp core/hero.cpp)
list(APPEND desktop_core_tests tests/core/hero_test.cpp)
list(APPEND desktop_ui_sources src/controller_hero.cpp)
