# Pictures: the address rules, sizes, keys, cache index and load order (core), the loader over
# the shared HTTP client and the runtime's pools, and the image provider behind
# image://artwork/<key> (Qt). The Qt half is a library of its own so that its tests and the
# benchmark link it without the screens.
list(APPEND desktop_core_sources core/artwork.hpp core/artwork.cpp)
list(APPEND desktop_core_tests tests/core/artwork_test.cpp)

set(desktop_artwork_sources src/artwork_loader.hpp src/artwork_loader.cpp src/artwork_provider.hpp
                            src/artwork_provider.cpp src/artwork_rows.hpp src/artwork_rows.cpp)
add_library(nortavine_desktop_artwork STATIC ${desktop_artwork_sources})
nortavine_target_defaults(nortavine_desktop_artwork)
target_compile_options(nortavine_desktop_artwork PRIVATE -Wno-null-dereference)
target_include_directories(nortavine_desktop_artwork PUBLIC src)
target_link_libraries(nortavine_desktop_artwork PUBLIC nortavine_desktop_core nortavine_runtime Qt6::Gui Qt6::Qml
                      Qt6::Quick PRIVATE nortavine_network nortavine_module_host nortavine_log)
list(APPEND desktop_ui_libs nortavine_desktop_artwork)

if(NORTAVINE_BUILD_TESTS)
  find_package(ZLIB REQUIRED)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  # The loader and its image provider against a local HTTP server, offscreen.
  nortavine_add_test(desktop_artwork_tests
    SOURCES tests/support/qt_app.hpp tests/artwork/artwork_loader_test.cpp tests/artwork/artwork_rows_test.cpp
    LIBS nortavine_desktop_artwork nortavine_test_support nortavine_network nortavine_log Qt6::Gui Qt6::Quick
         Qt6::Test ZLIB::ZLIB
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/tests/support)
endif()
