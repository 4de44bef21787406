# The player's rules without Qt: what a key does over playing video (a held key's repeats
# included).
list(APPEND desktop_core_sources core/player_keys.hpp core/player_keys.cpp)
list(APPEND desktop_core_tests tests/core/player_keys_test.cpp)
# The overlay's record from the player's status: time texts, the skip segment under the play head,
# the state word, and the controls hiding by themselves.
list(APPEND desktop_core_sources core/player_view.hpp core/player_view.cpp)
list(APPEND desktop_core_tests tests/core/player_view_test.cpp)
# Opening the source picker and what its answer starts (autoplay, a channel, no sources, a stale
# answer).
list(APPEND desktop_core_sources core/source_list.hpp core/source_list.cpp)
list(APPEND desktop_core_tests tests/core/source_list_test.cpp)
# The source picker's keyboard cursor, the cell that takes the focus, its list's scrolling and
# the link field's keyboard answer.
list(APPEND desktop_core_sources core/picker_cursor.hpp core/picker_cursor.cpp)
list(APPEND desktop_core_tests tests/core/picker_cursor_test.cpp)
# The on-screen keyboard's layers, highlight moves and presses, and the keys it lets through.
list(APPEND desktop_core_sources core/text_entry_keys.hpp core/text_entry_keys.cpp)
list(APPEND desktop_core_tests tests/core/text_entry_keys_test.cpp)
