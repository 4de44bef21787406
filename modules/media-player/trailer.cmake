# Trailer pages resolved to stream addresses by the outside tool.
target_sources(nortavine_module_media_player PRIVATE src/trailer.cpp)

nortavine_add_test(media_player_trailer_tests
  SOURCES tests/trailer_test.cpp
  LIBS nortavine_module_media_player nortavine_system
  INCLUDES src)
