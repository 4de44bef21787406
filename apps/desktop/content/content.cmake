# Content: the records the screens show (a page's regions and cards, heroes, the details record,
# episode, cast and source rows, calendar marks), the conversions of service answers into them
# (core), and the list models that carry them to QML and update row by row (Qt).
list(APPEND desktop_core_sources content/core/page_records.hpp content/core/convert.hpp content/core/convert.cpp
  content/core/guide_cells.hpp content/core/guide_cells.cpp
  content/core/playback_request.hpp content/core/playback_request.cpp)
list(APPEND desktop_core_tests content/tests/core/convert_test.cpp)
list(APPEND desktop_core_libs nortavine_text)
list(APPEND desktop_ui_sources content/page_models.hpp content/page_models.cpp)
list(APPEND desktop_model_tests content/tests/page_models_test.cpp)
