# Pictures: the address rules, sizes, keys, cache index and load order (core), the loader over
# the shared HTTP client and the runtime's pools, the image provider behind
# image://artwork/<key> and the writing of pictures into list rows (Qt). The Qt half is a library
# of its own so that its tests and the benchmark link it without the screens.
list(APPEND desktop_core_sources artwork/core/artwork.hpp artwork/core/artwork.cpp)
list(APPEND desktop_core_tests artwork/tests/core/artwork_test.cpp)

add_library(nortavine_desktop_artwork STATIC artwork/artwork_loader.hpp artwork/artwork_loader.cpp
            artwork/artwork_provider.hpp artwork/artwork_provider.cpp artwork/artwork_rows.hpp artwork/artwork_rows.cpp)
nortavine_target_defaults(nortavine_desktop_artwork)
target_compile_options(nortavine_desktop_artwork PRIVATE -Wno-null-dereference)
target_include_directories(nortavine_desktop_artwork PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(nortavine_desktop_artwork PUBLIC nortavine_desktop_core nortavine_runtime Qt6::Gui Qt6::Qml
                      Qt6::Quick PRIVATE nortavine_network nortavine_module_host nortavine_log)
list(APPEND desktop_ui_libs nortavine_desktop_artwork)

if(NORTAVINE_BUILD_TESTS)
  find_package(ZLIB REQUIRED)
  # The loader and its image provider against a local HTTP server, offscreen.
  nortavine_add_test(desktop_artwork_tests
    SOURCES testing/qt_app.hpp artwork/tests/artwork_loader_test.cpp artwork/tests/artwork_rows_test.cpp
    LIBS nortavine_desktop_artwork nortavine_test_support nortavine_network nortavine_log Qt6::Gui Qt6::Quick
         Qt6::Test ZLIB::ZLIB
    COST 30)
endif()
