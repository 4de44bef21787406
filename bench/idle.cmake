# Idle on For you: the app's CPU and wakes over a quiet minute, per thread, with its built-in
# catalogue served on 127.0.0.1 by the bench. Needs a display (Xvfb) and the local HTTP server
# library of the tests.
if(TARGET nortavine_test_httplib)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)
  add_executable(idle_bench idle_bench.cpp bench_figures.hpp)
  nortavine_target_defaults(idle_bench)
  target_link_libraries(idle_bench PRIVATE nortavine_test_httplib benchmark::benchmark fmt::fmt Qt6::Gui)
  target_compile_definitions(idle_bench PRIVATE NORTAVINE_APP_PATH="$<TARGET_FILE:nortavine>")
endif()
