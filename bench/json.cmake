# The strict JSON reader against nlohmann::json::parse on the same catalogue reply.
if(TARGET nortavine_json AND TARGET nortavine_addons)
  find_package(nlohmann_json 3.11 REQUIRED)
  add_executable(json_bench ${CMAKE_CURRENT_LIST_DIR}/json_bench.cpp)
  nortavine_target_defaults(json_bench)
  target_link_libraries(json_bench PRIVATE nortavine_json nortavine_addons benchmark::benchmark
                        nlohmann_json::nlohmann_json)
endif()
