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

# Warnings that only the optimiser's inlining produces stop the Debug build, the one CI compiles.
# In the optimised build types g++ 12 reports them from deep inside libstdc++'s own headers
# (char_traits.h, new_allocator.h, optional) for code that is sound: there they are silenced
# with g++ 12 and older, so a first build prints no warning; a later g++ reports them without
# stopping the build, so every build type a user may pick compiles.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(nortavine_optimised_warning_flag -Wno-)
else()
  set(nortavine_optimised_warning_flag -Wno-error=)
endif()
foreach(warning restrict maybe-uninitialized null-dereference array-bounds stringop-overflow
        stringop-overread free-nonheap-object dangling-pointer use-after-free)
  list(APPEND NORTAVINE_WARNINGS $<$<NOT:$<CONFIG:Debug>>:${nortavine_optimised_warning_flag}${warning}>)
endforeach()

# The compiler hands its assembly to the assembler through a pipe, not through files in /tmp, so
# a nearly full /tmp cannot fail a build.
add_compile_options(-pipe)

# The sanitizer build also checks bounds and preconditions inside the standard library.
if(NORTAVINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()
# The ThreadSanitizer build (scripts/test-tsan) looks for data races; it is a build of its own,
# since ThreadSanitizer cannot run with AddressSanitizer.
if(NORTAVINE_TSAN)
  if(NORTAVINE_SANITIZE)
    message(FATAL_ERROR "NORTAVINE_TSAN and NORTAVINE_SANITIZE exclude each other")
  endif()
  # g++ warns that ThreadSanitizer does not model the fences inside Asio and the standard
  # library's atomics; they are not ours to change.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# What makes the sanitizer builds (CI's among them) cheaper to build, and changes nothing in what
# they build. The other build types keep the toolchain's defaults.
#
# Every test program there is linked statically with its modules, the platform and GoogleTest,
# the app's with the whole QML module too (about 250 MB each with line tables): lld links them
# in half the CPU time of ld.bfd and a third of the wall time. Without lld the default linker is
# used.
option(NORTAVINE_LLD "Link the sanitizer builds with lld (if it is installed)" ON)
# g++ collects its garbage whenever its heap has grown past 128 MB since the last collection; an
# instrumented batch at -O0 allocates about 1 GB, so g++ spends 8 to 10% of its time collecting.
# With a 1 GB threshold it hardly collects, for about a fifth more memory per compiler. 0 keeps
# g++'s own threshold.
set(NORTAVINE_GCC_HEAP_MB 1024 CACHE STRING "Heap g++ grows to before collecting, in the sanitizer builds (0: its default)")
if(NORTAVINE_SANITIZE OR NORTAVINE_TSAN)
  if(NORTAVINE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld NORTAVINE_HAVE_LLD)
    if(NORTAVINE_HAVE_LLD)
      add_link_options(-fuse-ld=lld)
    else()
      message(STATUS "lld not found: the sanitizer build links with the default linker (scripts/deps installs lld)")
    endif()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NORTAVINE_GCC_HEAP_MB GREATER 0)
    math(EXPR nortavine_gcc_heap_kb "${NORTAVINE_GCC_HEAP_MB} * 1024")
    add_compile_options(--param=ggc-min-heapsize=${nortavine_gcc_heap_kb})
  endif()
  # The compiler allocates a few million small blocks a batch; with jemalloc instead of glibc's
  # allocator (loaded into the compiler alone, before any other launcher such as ccache) it
  # spends less time allocating and faulting pages in, and writes the same objects.
  # scripts/check-includes loads it into its compiles too.
  option(NORTAVINE_COMPILER_JEMALLOC "Run the compiler of the sanitizer builds with jemalloc (if it is installed)" ON)
  if(NORTAVINE_COMPILER_JEMALLOC)
    find_library(NORTAVINE_JEMALLOC NAMES libjemalloc.so.2 jemalloc)
    if(NORTAVINE_JEMALLOC)
      foreach(lang C CXX)
        set(launcher ${CMAKE_${lang}_COMPILER_LAUNCHER})
        if(NOT launcher AND DEFINED ENV{CMAKE_${lang}_COMPILER_LAUNCHER})
          set(launcher $ENV{CMAKE_${lang}_COMPILER_LAUNCHER})
        endif()
        set(CMAKE_${lang}_COMPILER_LAUNCHER env LD_PRELOAD=${NORTAVINE_JEMALLOC} ${launcher})
      endforeach()
    else()
      message(STATUS "jemalloc not found: the sanitizer build's compiler uses glibc's allocator (scripts/deps installs libjemalloc2)")
    endif()
  endif()
endif()

# Line tables of the test code (the test programs' own files, their fakes and support). A
# sanitizer's report names every frame's file and line from them; without them a test's own
# frames are named by their functions only, while the libraries' and modules' frames keep their
# lines (they are built with the build type's debug flags). scripts/test turns them off: they cost
# the compiler about 6% of each test batch and the linker their size, for frames that the test's
# name and its failure's message already place.
option(NORTAVINE_TEST_LINE_TABLES "Debug line tables in the test code (test programs, fakes, support)" ON)

# Called once every folder is read: the test code in `folder` and below (every target that links
# GoogleTest, and the programs of Qt's QML test runner) compiles without debug information when
# NORTAVINE_TEST_LINE_TABLES is off, and so does the precompiled header only that code uses (a
# header precompiled without it serves no file compiled with it).
function(nortavine_finish_test_programs folder)
  if(NORTAVINE_TEST_LINE_TABLES OR NOT NORTAVINE_BUILD_TESTS)
    return()
  endif()
  if(folder STREQUAL CMAKE_SOURCE_DIR AND TARGET nortavine_pch_test)
    target_compile_options(nortavine_pch_test PRIVATE -g0)
  endif()
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    _nortavine_links_prefix(${target} "GTest::" uses_gtest)
    _nortavine_links_prefix(${target} "Qt6::QuickTest" uses_quick_test)
    if(uses_gtest OR uses_quick_test)
      target_compile_options(${target} PRIVATE -g0)
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    nortavine_finish_test_programs(${subfolder})
  endforeach()
endfunction()

# ---------------------------------------------------------------------------------------
# Precompiled headers. The heavy third-party headers (Asio's coroutine family, fmt, the common
# standard headers, and for tests GoogleTest/GMock) are compiled once per build folder into two
# shared headers: nortavine_pch_lib for libraries, modules, benchmarks and tools,
# nortavine_pch_test for test executables (everything that links GTest). Every target set up
# with nortavine_target_defaults reuses one of them. g++ only takes a precompiled header whose
# macros match the ones the user is compiled with, so every target of ours gets the same
# definitions and -pthread; a mismatch is reported (-Winvalid-pch) and fails the build.
# Targets that reach Qt are built position-independent and skip the shared headers.
# A target opts out with set_property(TARGET <t> PROPERTY NORTAVINE_PCH OFF).
# A header belongs here only when most files include it anyway: what a precompiled header holds
# is compiled into every file that uses it (nlohmann/json.hpp alone adds about 2 s to each file
# at -O0, so it stays out; the few files that read JSON include it themselves).
option(NORTAVINE_PCH "Precompile the heavy third-party headers once per build folder" ON)

get_target_property(nortavine_fmt_definitions fmt::fmt INTERFACE_COMPILE_DEFINITIONS)
if(NOT nortavine_fmt_definitions)
  set(nortavine_fmt_definitions)
endif()
set(NORTAVINE_COMMON_DEFINITIONS ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_SEPARATE_COMPILATION ${nortavine_fmt_definitions})

set(NORTAVINE_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <exception> <expected> <filesystem>
  <functional> <future> <map> <memory> <mutex> <optional> <span> <stdexcept> <string>
  <string_view> <thread> <tuple> <type_traits> <utility> <variant> <vector>
  <asio/any_io_executor.hpp> <asio/associated_cancellation_slot.hpp> <asio/async_result.hpp>
  <asio/awaitable.hpp> <asio/cancellation_signal.hpp> <asio/co_spawn.hpp> <asio/detached.hpp>
  <asio/io_context.hpp> <asio/post.hpp> <asio/steady_timer.hpp> <asio/this_coro.hpp>
  <asio/use_awaitable.hpp>
  <fmt/core.h> <fmt/format.h>)
set(NORTAVINE_TEST_PCH_HEADERS ${NORTAVINE_PCH_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)

function(nortavine_make_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/nortavine_pch/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiled only to produce the precompiled header of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_compile_options(${name} PRIVATE ${NORTAVINE_WARNINGS} -pthread)
  target_compile_definitions(${name} PRIVATE ${NORTAVINE_COMMON_DEFINITIONS})
  target_link_libraries(${name} PRIVATE nortavine_asio fmt::fmt ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

if(NORTAVINE_PCH)
  nortavine_make_pch(nortavine_pch_lib HEADERS ${NORTAVINE_PCH_HEADERS})
  if(NORTAVINE_BUILD_TESTS)
    find_package(GTest REQUIRED)
    nortavine_make_pch(nortavine_pch_test HEADERS ${NORTAVINE_TEST_PCH_HEADERS} LIBS GTest::gmock GTest::gtest)
  endif()
endif()

# Whether `target` links `prefix`* directly or through the targets it links.
function(_nortavine_links_prefix target prefix out)
  set(pending ${target})
  set(seen)
  set(found OFF)
  while(pending AND NOT found)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND property STREQUAL "LINK_LIBRARIES")
        continue()
      endif()
      get_target_property(value ${current} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      string(FIND "${link}" "${prefix}" at)
      if(at EQUAL 0)
        set(found ON)
      elseif(TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called at the end of the folder that defined `target`, once its libraries are all linked.
function(_nortavine_use_pch target)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(wanted ${target} NORTAVINE_PCH)
  if(own OR reused OR (NOT wanted AND NOT wanted STREQUAL "wanted-NOTFOUND"))
    return()
  endif()
  _nortavine_links_prefix(${target} "Qt6::" uses_qt)
  if(uses_qt)
    return()
  endif()
  _nortavine_links_prefix(${target} "GTest::" uses_gtest)
  if(uses_gtest AND TARGET nortavine_pch_test)
    target_precompile_headers(${target} REUSE_FROM nortavine_pch_test)
  elseif(NOT uses_gtest)
    target_precompile_headers(${target} REUSE_FROM nortavine_pch_lib)
  endif()
endfunction()

# ---------------------------------------------------------------------------------------
# Unity builds. With NORTAVINE_UNITY on (CI's build turns it on), each target's sources are
# compiled in batches, one translation unit per batch: what every file of a target instantiates
# anyway (GoogleTest, Asio's coroutine machinery, fmt, nlohmann-json, our own Task types) is
# compiled once per batch instead of once per file. Files of one target then share a
# translation unit: file-local names (anonymous namespaces, static functions) must differ
# between the files of a target. A file that cannot share one is marked in its folder's
# CMakeLists.txt with set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
# Building one's own folder without it keeps a change to one file from recompiling its batch.
option(NORTAVINE_UNITY "Compile each target's sources in batches (unity build)" OFF)
set(NORTAVINE_UNITY_BATCH_SIZE 8 CACHE STRING "Most source files in one batch of a unity build")

function(nortavine_target_defaults target)
  target_compile_options(${target} PRIVATE ${NORTAVINE_WARNINGS} -pthread)
  target_compile_definitions(${target} PRIVATE ${NORTAVINE_COMMON_DEFINITIONS})
  # The precompiled headers bring Asio's headers into every file, and with them references to
  # Asio's functions, which are compiled once in nortavine_asio.
  if(NOT target STREQUAL "nortavine_asio")
    target_link_libraries(${target} PRIVATE nortavine_asio)
  endif()
  if(NORTAVINE_PCH)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _nortavine_use_pch [[${target}]])")
  endif()
  if(NORTAVINE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NORTAVINE_UNITY_BATCH_SIZE})
    # In a batch every source is an included file, so g++ takes each coroutine frame or lambda
    # that holds a file-local type for a header type doing so; the builds without batches keep
    # the warning for real headers.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# nortavine_unity_groups(<target> GROUP <name> <file>... [GROUP <name> <file>...]...)
# For a target whose files cannot all share batches: each GROUP is compiled as one translation
# unit in the unity build; a file in no group is compiled on its own. Without NORTAVINE_UNITY
# it does nothing.
function(nortavine_unity_groups target)
  if(NOT NORTAVINE_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(group)
  set(expect_name OFF)
  foreach(arg ${ARGN})
    if(arg STREQUAL "GROUP")
      set(expect_name ON)
    elseif(expect_name)
      set(group ${target}_${arg})
      set(expect_name OFF)
    else()
      set_source_files_properties(${arg} PROPERTIES UNITY_GROUP ${group})
    endif()
  endforeach()
endfunction()

# nortavine_unity_rename(<target> <name>...)
# In the unity build, each file of the target spells the names listed in a way of its own (a
# macro built on the file's unique id in its batch), so several files may each keep a file-local
# helper or logger of that name. Only for names that no header of the target's files uses.
function(nortavine_unity_rename target)
  # A target left out of this build (a test target while tests are off) has nothing to rename.
  if(NOT NORTAVINE_UNITY OR NOT TARGET ${target})
    return()
  endif()
  set(code "#define NORTAVINE_UNITY_JOIN2(a, b) a##b\n#define NORTAVINE_UNITY_JOIN(a, b) NORTAVINE_UNITY_JOIN2(a, b)\n")
  foreach(name ${ARGN})
    string(APPEND code "#define ${name} NORTAVINE_UNITY_JOIN(${name}_, NORTAVINE_UNITY_ID)\n")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_UNIQUE_ID NORTAVINE_UNITY_ID
                                             UNITY_BUILD_CODE_BEFORE_INCLUDE "${code}")
endfunction()

# The in-process HTTP server that protocol tests run on 127.0.0.1.
if(NORTAVINE_BUILD_TESTS)
  pkg_check_modules(NORTAVINE_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  add_library(nortavine_test_httplib INTERFACE)
  target_link_libraries(nortavine_test_httplib INTERFACE PkgConfig::NORTAVINE_HTTPLIB)
endif()

# nortavine_add_test(<name> SOURCES ... LIBS ... [INCLUDES ...] [PROCESSORS <n>] [COST <s>] [LABELS ...])
# One GoogleTest executable; its cases run in CTest in batches of one suite each. INCLUDES are private
# include folders (a module's src/, to test its internals). PROCESSORS: for a program whose cases
# keep several processors busy at once (a flood of connections), the parallel places of CTest's
# that each batch takes. COST: about how many seconds a batch takes, for a program whose batches
# are among the longest (CTest starts them first).
function(nortavine_add_test name)
  if(NOT NORTAVINE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROCESSORS;COST" "SOURCES;LIBS;INCLUDES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  nortavine_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} nortavine_test_at_end GTest::gmock GTest::gtest GTest::gtest_main)
  nortavine_add_gtest_batches(${name} PROCESSORS "${ARG_PROCESSORS}" COST "${ARG_COST}" LABELS "${ARG_LABELS}")
endfunction()

# nortavine_add_gtest_batches(<target> [LABELS ...]): the cases of a GoogleTest program in CTest,
# in batches of one suite (cmake/GTestBatches.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/GTestBatches.cmake)
