# Conversions: service answers into the records the screens show (core), and the list models
# that show a page's regions and cards and update in place when the page is loaded again (Qt).
list(APPEND desktop_core_sources core/page_records.hpp core/convert.hpp core/convert.cpp)
list(APPEND desktop_core_tests tests/core/convert_test.cpp)
list(APPEND desktop_core_libs nortavine_text)
list(APPEND desktop_ui_sources src/page_models.hpp src/page_models.cpp)

if(NORTAVINE_BUILD_TESTS)
  # The models on their own, under a QCoreApplication: row-level signals only, checked by Qt's
  # model tester and signal spies.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  nortavine_add_test(desktop_models_tests
    SOURCES tests/models/page_models_test.cpp
    LIBS nortavine_desktop_ui Qt6::Test)
endif()
