# Start-up: process start to the first rendered frame of the app's window, against a bare
# Qt Quick window with one rectangle started the same way. Needs a display (Xvfb).
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Quick)
add_executable(bare_window startup_bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Gui Qt6::Quick)
add_executable(startup_bench startup_bench.cpp)
nortavine_target_defaults(startup_bench)
target_link_libraries(startup_bench PRIVATE benchmark::benchmark fmt::fmt)
target_compile_definitions(startup_bench PRIVATE
  NORTAVINE_APP_PATH="$<TARGET_FILE:nortavine>" NORTAVINE_BARE_PATH="$<TARGET_FILE:bare_window>")
