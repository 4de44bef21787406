# The strict JSON reader against nlohmann::json::parse and, when it is installed, simdjson
# On-Demand, on the same catalogue reply.
if(TARGET nortavine_json AND TARGET nortavine_addons)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(simdjson QUIET)
  add_executable(json_bench ${CMAKE_CURRENT_LIST_DIR}/json_bench.cpp)
  nortavine_target_defaults(json_bench)
  target_link_libraries(json_bench PRIVATE nortavine_heap_count nortavine_json nortavine_addons benchmark::benchmark
                        nlohmann_json::nlohmann_json)
  # The simdjson baseline's figures are worth comparing in optimised builds only; the unoptimised
  # build (the one CI compiles) has it too, so that CI's one pass checks that both readers still
  # read the same records (about 4 s more of compiling there).
  if(simdjson_FOUND)
    target_link_libraries(json_bench PRIVATE simdjson::simdjson)
    target_compile_definitions(json_bench PRIVATE NORTAVINE_BENCH_SIMDJSON)
    # simdjson On-Demand runs the kernel the compiler targets (without this, its portable
    # fallback), so its baseline is compiled for the machine it runs on, as simdjson advises.
    # The readers under test are in their libraries, built as the product ships. The shared
    # precompiled header is built without it.
    target_compile_options(json_bench PRIVATE -march=native)
    set_property(TARGET json_bench PROPERTY NORTAVINE_PCH OFF)
  else()
    message(STATUS "simdjson not found: json_bench runs without its simdjson baseline")
  endif()
  nortavine_bench_pass(json_bench)
endif()
