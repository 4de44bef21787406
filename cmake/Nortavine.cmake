# Shared build settings and helpers for every Nortavine target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)

# Warnings are errors only in our own targets; third-party headers come in as system includes.
set(NORTAVINE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
    -Wno-missing-field-initializers -Werror)
# g++ 12 pairs asio's coroutine-frame operator new and delete wrongly once a coroutine is
# inlined, and warns about a mismatch that is not there.
list(APPEND NORTAVINE_WARNINGS -Wno-mismatched-new-delete)

if(NORTAVINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Standalone Asio is header-only; coroutines need nothing else from the compiler with C++23.
add_library(nortavine_asio INTERFACE)
target_compile_definitions(nortavine_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(nortavine_asio INTERFACE Threads::Threads)

function(nortavine_target_defaults target)
  target_compile_options(${target} PRIVATE ${NORTAVINE_WARNINGS})
endfunction()

# The in-process HTTP server that protocol tests run on 127.0.0.1.
if(NORTAVINE_BUILD_TESTS)
  pkg_check_modules(NORTAVINE_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  add_library(nortavine_test_httplib INTERFACE)
  target_link_libraries(nortavine_test_httplib INTERFACE PkgConfig::NORTAVINE_HTTPLIB)
endif()

# nortavine_add_test(<name> SOURCES ... LIBS ... [INCLUDES ...] [LABELS ...])
# One GoogleTest executable; each test case becomes its own CTest test. INCLUDES are private
# include folders (a module's src/, to test its internals).
function(nortavine_add_test name)
  if(NOT NORTAVINE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  nortavine_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  set(properties TIMEOUT 120)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
