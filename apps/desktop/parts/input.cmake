# Input: key texts, key repeat, the game controller and holding the display awake during playback.
list(APPEND desktop_core_sources core/keys.cpp core/key_repeat.cpp core/gamepad.cpp)
list(APPEND desktop_core_tests tests/core/keys_test.cpp tests/core/key_repeat_test.cpp tests/core/gamepad_test.cpp)
