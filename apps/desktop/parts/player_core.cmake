# The player's rules without Qt: what a key does over playing video (a held key's repeats
# included).
list(APPEND desktop_core_sources core/player_keys.hpp core/player_keys.cpp)
list(APPEND desktop_core_tests tests/core/player_keys_test.cpp)
