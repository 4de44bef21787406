# The strict JSON reader against nlohmann::json::parse and, when it is installed, simdjson
# On-Demand, on the same catalogue reply.
if(TARGET nortavine_json AND TARGET nortavine_addons)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(simdjson QUIET)
  add_executable(json_bench ${CMAKE_CURRENT_LIST_DIR}/json_bench.cpp)
  nortavine_target_defaults(json_bench)
  target_link_libraries(json_bench PRIVATE nortavine_json nortavine_addons benchmark::benchmark
                        nlohmann_json::nlohmann_json)
  # The simdjson baseline is measured in optimised builds only: its header is heavy, and the
  # unoptimised build (the one CI compiles) gives no figures worth comparing.
  if(simdjson_FOUND AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_link_libraries(json_bench PRIVATE simdjson::simdjson)
    target_compile_definitions(json_bench PRIVATE NORTAVINE_BENCH_SIMDJSON)
    # simdjson On-Demand runs the kernel the compiler targets (without this, its portable
    # fallback), so its baseline is compiled for the machine it runs on, as simdjson advises.
    # The readers under test are in their libraries, built as the product ships. The shared
    # precompiled header is built without it.
    target_compile_options(json_bench PRIVATE -march=native)
    set_property(TARGET json_bench PROPERTY NORTAVINE_PCH OFF)
  elseif(NOT simdjson_FOUND)
    message(STATUS "simdjson not found: json_bench runs without its simdjson baseline")
  endif()
endif()
