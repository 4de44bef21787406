# Conversions: service answers into the records the screens show (core), and the list models
# that show a page's regions and cards and update in place when the page is loaded again (Qt).
list(APPEND desktop_core_sources core/page_records.hpp core/convert.hpp core/convert.cpp)
list(APPEND desktop_core_tests tests/core/convert_test.cpp)
list(APPEND desktop_core_libs nortavine_text)
#list(APPEND desktop_ui_sources src/page_models.hpp src/page_models.cpp)
