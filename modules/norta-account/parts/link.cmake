# The website calls, TV-code linking, the connection card and the module itself.
list(APPEND norta_account_sources
  src/api/endpoint.cpp
  src/api/reader.cpp
  src/api/calls.cpp
  src/link/permit.cpp
  src/link/linking.cpp
  src/link/card.cpp
  src/module.cpp)
list(APPEND norta_account_test_sources
  tests/api_reader_test.cpp
  tests/api_calls_test.cpp
  tests/link_test.cpp
  tests/card_test.cpp
  tests/loop_test.cpp)
# The strict JSON reader and the random ids; linked once the library exists.
cmake_language(DEFER CALL target_link_libraries nortavine_module_norta_account PRIVATE nortavine_json nortavine_passwords)
