# The idle app's memory (on For you, settled, the seeded household of scripts/try-browse) against a
# bare Qt Quick window that loads the same fonts and QML modules. Needs a display (Xvfb), the
# add-on SDK (scripts/deps --tests) and seed_library. How to run it: the head of memory_bench.cpp.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Qml Quick)
add_executable(memory_bare_window memory_bare_window.cpp)
target_link_libraries(memory_bare_window PRIVATE Qt6::Gui Qt6::Qml Qt6::Quick)
add_executable(memory_bench memory_bench.cpp)
nortavine_target_defaults(memory_bench)
target_include_directories(memory_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(memory_bench PRIVATE benchmark::benchmark fmt::fmt)
target_compile_definitions(memory_bench PRIVATE
  NORTAVINE_BARE_MEMORY_PATH="$<TARGET_FILE:memory_bare_window>" NORTAVINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  NORTAVINE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(memory_bench memory_bare_window nortavine)
if(TARGET seed_library)
  add_dependencies(memory_bench seed_library)
endif()
